/*
 * Tests the start-up splash: ComputeSplashLayout turns a picture size into a window, a check box
 * and four frame lines in layout units, with pixel forms of each. SplashShow picks the first
 * visible picture in the program folder's Splash folder, shows it for a given number of seconds
 * unless ShowAgain is 1, hides it afterwards, and the check box writes ShowAgain. SplashShow
 * blocks while it waits, so checks on the live window are queued with WhileShown before the call
 * and run from inside the wait. LastSplashWindow gives the latest splash window, which stays
 * alive, hidden, after SplashShow returns.
 */
#include "presentation/splash.h"

#include "fakes/dark_palette.h"
#include "fakes/memory_settings_store.h"
#include "settings/options.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <functional>

using namespace hm;

namespace {

constexpr double kShort = 0.05;  // display time where the time itself isn't under test

void WritePicture(const QString& path, QSize size, QColor colour)
{
    // RGB32 has no alpha, so the saved picture is one opaque colour and any sampled pixel
    // identifies it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "PNG"));
}

// A program folder with a Splash folder holding one 400 x 300 picture.
struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder()
    {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Splash")));
    }
    // Path of a file inside the Splash folder.
    QString Splash(const QString& name) const { return dir.filePath(QStringLiteral("Splash/") + name); }
};

// Runs check while the splash window shows, from inside the wait.
void WhileShown(std::function<void(QWidget*)> check)
{
    // A zero-delay single shot runs on the first event-loop pass, which happens inside
    // SplashShow's wait, so check sees the window while it is shown; it must be queued before
    // SplashShow is called.
    QTimer::singleShot(0, [check] { check(LastSplashWindow()); });
}

QColor PictureColour(QWidget* splash)
{
    // Image1 is the label holding the picture; without it an invalid colour comes back, which
    // fails any comparison.
    auto* image = splash->findChild<QLabel*>(QStringLiteral("Image1"));
    if (image == nullptr)
        return {};
    // Samples a pixel away from the frame lines along the edges.
    return image->pixmap().toImage().pixelColor(5, 5);
}

} // namespace

class SplashTest : public QObject {
    Q_OBJECT

private slots:
    void layoutOfA400By300Picture()
    {
        // Layout units are fifteen to a pixel at these sizes: 400 x 300 becomes 6000 x 4500, and
        // the window adds 300 units, 20 pixels, below the picture for the check box.
        const SplashLayout l = ComputeSplashLayout(QSize(400, 300));
        QCOMPARE(l.picture, QSize(6000, 4500));
        QCOMPARE(l.window, QSize(6000, 4800));
        QCOMPARE(l.image, QSize(6000, 4800));
        QCOMPARE(l.check, QRect(120, 4405, 4215, 375));
        // The four lines are left, top, right and bottom; each is 10000 units long whatever the
        // window size, and the right and bottom ones sit 10 units inside the edge, at 5990 and
        // 4790.
        QCOMPARE(l.lines[0], QLine(0, 0, 0, 10000));
        QCOMPARE(l.lines[1], QLine(0, 0, 10000, 0));
        QCOMPARE(l.lines[2], QLine(5990, 0, 5990, 10000));
        QCOMPARE(l.lines[3], QLine(0, 4790, 10000, 4790));

        // In pixels, 4800 units are 320 rows, the check box's top of 4405 units comes out as 293,
        // and a 10000-unit line as a 667-pixel run.
        QCOMPARE(l.WindowPixels(), QSize(400, 320));
        QCOMPARE(l.CheckPixels(), QRect(8, 293, 281, 25));
        QCOMPARE(l.LinePixels(2), QRect(399, 0, 1, 667));   // last column
        QCOMPARE(l.LinePixels(3), QRect(0, 319, 667, 1));   // last row
        // The check box's bottom row, 317, lies inside the 320-pixel height.
        QVERIFY(l.CheckPixels().bottom() < l.WindowPixels().height());
    }

    void linesStopShortOfWideWindows()
    {
        // For 800 x 700 the window is 800 x 720 pixels, but the 10000-unit lines still end at
        // pixel 666, so the top and bottom lines cover only part of the width; the right and
        // bottom lines move to column 799 and row 719.
        const SplashLayout l = ComputeSplashLayout(QSize(800, 700));
        QCOMPARE(l.LinePixels(1).right(), 666);
        QCOMPARE(l.LinePixels(3).right(), 666);
        QCOMPARE(l.LinePixels(2).left(), 799);
        QCOMPARE(l.LinePixels(3).top(), 719);
    }

    void shownWhenShowAgainIsMissing()
    {
        ProgramFolder folder;
        WritePicture(folder.Splash(QStringLiteral("splash.png")), QSize(400, 300), Qt::darkCyan);
        MemorySettingsStore settings;
        bool visible = false;
        QString title;
        QSize size;
        QRect check;
        QImage shot;
        // Everything is copied out inside the callback, since the window is hidden once SplashShow
        // returns.
        WhileShown([&](QWidget* splash) {
            QVERIFY(splash != nullptr);
            visible = splash->isVisible();
            title = splash->windowTitle();
            size = splash->size();
            check = splash->findChild<QCheckBox*>(QStringLiteral("Check1"))->geometry();
            shot = splash->grab().toImage();
        });
        // kShort keeps the wait brief; the default display time is tested on its own.
        SplashShow(settings, folder.dir.path(), kShort);
        QVERIFY(visible);
        QCOMPARE(title, QStringLiteral("Hollowmere"));
        QCOMPARE(size, QSize(400, 320));
        // The check box geometry matches CheckPixels of the layout for the same picture size.
        QCOMPARE(check, QRect(8, 293, 281, 25));
        // Frame lines over the picture, the picture at 0,0, white strip below it.
        const QColor text = LastSplashWindow()->palette().color(QPalette::WindowText);
        // Pixels in the first and last columns and rows are frame lines in the window text colour;
        // the centre shows the picture and the strip below it is white.
        QCOMPARE(shot.pixelColor(0, 100), text);
        QCOMPARE(shot.pixelColor(200, 0), text);
        QCOMPARE(shot.pixelColor(399, 100), text);
        QCOMPARE(shot.pixelColor(200, 319), text);
        QCOMPARE(shot.pixelColor(200, 150), QColor(Qt::darkCyan));
        QCOMPARE(shot.pixelColor(350, 310), QColor(Qt::white));

        QPointer<QWidget> splash = LastSplashWindow();
        QVERIFY(!splash.isNull());  // hidden, not closed
        QVERIFY(splash->isHidden());
        // Only showing, with no click, writes nothing to ShowAgain.
        QVERIFY(!settings.Stored(keys::ShowAgain).has_value());
    }

    void hideCheckReadableUnderADarkTheme()
    {
        const QPalette saved = QApplication::palette();
        // Under a dark desktop palette the check box must still have a white background and text
        // darker than lightness 80.
        QApplication::setPalette(fakes::DarkDesktopPalette());
        ProgramFolder folder;
        WritePicture(folder.Splash(QStringLiteral("splash.png")), QSize(400, 300), Qt::darkCyan);
        MemorySettingsStore settings;
        QColor text;
        QColor back;
        WhileShown([&](QWidget* splash) {
            const auto* check = splash->findChild<QCheckBox*>(QStringLiteral("Check1"));
            text = check->palette().color(check->foregroundRole());
            back = check->palette().color(check->backgroundRole());
        });
        SplashShow(settings, folder.dir.path(), kShort);
        // The palette is restored before the comparisons, so a failed check doesn't leave it dark
        // for later tests.
        QApplication::setPalette(saved);
        QCOMPARE(back, QColor(Qt::white));
        QVERIFY2(text.lightness() < 80, qPrintable(text.name()));
    }

    void notShownWhenTurnedOff()
    {
        ProgramFolder folder;
        WritePicture(folder.Splash(QStringLiteral("splash.png")), QSize(40, 30), Qt::red);
        MemorySettingsStore settings;
        // ShowAgain set to 1 turns the splash off.
        SaveSetting(settings, keys::ShowAgain, "1");
        // Watched, not compared by address: a new window may well be made
        // where the one it replaced was (Windows' heap does so).
        const QPointer<QWidget> before = LastSplashWindow();
        QWidget* const beforeAddress = before.data();
        SplashShow(settings, folder.dir.path(), kShort);
        // No new window was made: the last one is the same pointer and is still alive.
        QCOMPARE(LastSplashWindow(), beforeAddress);
        QCOMPARE(before.data(), beforeAddress); // not replaced

        SaveSetting(settings, keys::ShowAgain, "0");
        SplashShow(settings, folder.dir.path(), kShort);
        QVERIFY(LastSplashWindow() != nullptr);
        // With 0 a new window is made, and the one before, if any, was deleted, which the QPointer
        // shows by going null.
        QVERIFY(before.isNull()); // the one before, if any, was replaced
    }

    void nothingToShow()
    {
        MemorySettingsStore settings;
        QWidget* before = LastSplashWindow();
        QTemporaryDir noSplashFolder;
        // A folder with no Splash folder shows nothing.
        SplashShow(settings, noSplashFolder.path(), kShort);
        QCOMPARE(LastSplashWindow(), before);

        ProgramFolder empty;
        QVERIFY(QDir(empty.dir.path()).mkdir(QStringLiteral("Splash/a-folder")));
        WritePicture(empty.Splash(QStringLiteral(".hidden.png")), QSize(40, 30), Qt::red);
        // A Splash folder holding only a subfolder and a hidden picture has no first picture.
        QCOMPARE(FirstSplashPicture(empty.dir.path()), QString());
        SplashShow(settings, empty.dir.path(), kShort);
        QCOMPARE(LastSplashWindow(), before);

        // The first file is not a picture: start-up goes on without a splash.
        ProgramFolder text;
        QFile notes(text.Splash(QStringLiteral("a-readme.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("hello");
        notes.close();
        WritePicture(text.Splash(QStringLiteral("b.png")), QSize(40, 30), Qt::red);
        // Only the first visible file by name is tried: a-readme.txt comes before b.png and can't
        // be read as a picture, so no window appears even though b.png would load.
        SplashShow(settings, text.dir.path(), kShort);
        QCOMPARE(LastSplashWindow(), before);
    }

    void theFirstPictureByNameIsShown()
    {
        ProgramFolder folder;
        WritePicture(folder.Splash(QStringLiteral("b.png")), QSize(40, 30), Qt::red);
        WritePicture(folder.Splash(QStringLiteral("A.png")), QSize(40, 30), Qt::blue);
        WritePicture(folder.Splash(QStringLiteral(".0.png")), QSize(40, 30), Qt::green);
        QVERIFY(QDir(folder.dir.path()).mkdir(QStringLiteral("Splash/0folder")));
        // The hidden .0.png and the folder 0folder are skipped, leaving A.png ahead of b.png.
        QCOMPARE(FirstSplashPicture(folder.dir.path()), folder.Splash(QStringLiteral("A.png")));

        MemorySettingsStore settings;
        // Two starts in a row with the same settings both show A.png.
        for (int start = 0; start < 2; ++start) {
            QColor shown;
            WhileShown([&](QWidget* splash) { shown = PictureColour(splash); });
            SplashShow(settings, folder.dir.path(), kShort);
            QCOMPARE(shown, QColor(Qt::blue));
        }
    }

    // Run once more at QT_SCALE_FACTOR=2: there the picture drawn at twice
    // the size is shown, in a window of the same size.
    void denseScreensGetThePictureDrawnAtTwiceTheSize()
    {
        ProgramFolder folder;
        WritePicture(folder.Splash(QStringLiteral("A.png")), QSize(40, 30), Qt::blue);
        WritePicture(folder.Splash(QStringLiteral("A@2x.png")), QSize(80, 60), Qt::red);
        QCOMPARE(FirstSplashPicture(folder.dir.path()), folder.Splash(QStringLiteral("A.png")));
        MemorySettingsStore settings;
        QColor shown;
        QSize window;
        WhileShown([&](QWidget* splash) {
            shown = PictureColour(splash);
            window = splash->size();
        });
        SplashShow(settings, folder.dir.path(), kShort);
        // The colour seen depends on the device pixel ratio, while the window size stays the
        // layout of the 40 x 30 picture.
        QCOMPARE(shown, qApp->devicePixelRatio() > 1.0 ? QColor(Qt::red) : QColor(Qt::blue));
        QCOMPARE(window, ComputeSplashLayout(QSize(40, 30)).WindowPixels());
    }

    void tickingWritesShowAgainAtOnce()
    {
        ProgramFolder folder;
        WritePicture(folder.Splash(QStringLiteral("s.png")), QSize(400, 300), Qt::gray);
        MemorySettingsStore settings;
        std::optional<std::string> afterTick;
        WhileShown([&](QWidget* splash) {
            splash->findChild<QCheckBox*>(QStringLiteral("Check1"))->click();
            // ShowAgain is read inside the callback, while the splash still shows, so the write is
            // proven to happen on the click.
            afterTick = settings.Stored(keys::ShowAgain);
        });
        SplashShow(settings, folder.dir.path(), kShort);
        QCOMPARE(afterTick, std::optional<std::string>("1"));
        QCOMPARE(settings.Stored(keys::ShowAgain), std::optional<std::string>("1"));

        // The next start shows nothing.
        QWidget* before = LastSplashWindow();
        SplashShow(settings, folder.dir.path(), kShort);
        // With ShowAgain now 1, the next start makes no window.
        QCOMPARE(LastSplashWindow(), before);
    }

    void tickingTwiceLeavesZeroAndTheHiddenBoxWritesNothing()
    {
        ProgramFolder folder;
        WritePicture(folder.Splash(QStringLiteral("s.png")), QSize(400, 300), Qt::gray);
        MemorySettingsStore settings;
        WhileShown([&](QWidget* splash) {
            auto* check = splash->findChild<QCheckBox*>(QStringLiteral("Check1"));
            check->click();
            check->click();
        });
        SplashShow(settings, folder.dir.path(), kShort);
        // Two clicks write 1 and then 0, two writes in all.
        QCOMPARE(settings.Stored(keys::ShowAgain), std::optional<std::string>("0"));
        QCOMPARE(settings.WriteCount(), std::size_t(2));

        // A click on the box after the splash has been hidden writes nothing.
        LastSplashWindow()->findChild<QCheckBox*>(QStringLiteral("Check1"))->click();
        QCOMPARE(settings.WriteCount(), std::size_t(2));
    }

    void waitHandsOutEventsForAtLeastTheTime()
    {
        bool ran = false;
        // A queued call can only run if the wait hands out events.
        QMetaObject::invokeMethod(
            this, [&ran] { ran = true; }, Qt::QueuedConnection);
        const auto start = std::chrono::steady_clock::now();
        WaitWithEvents(0.4);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        QVERIFY(ran);
        // The wait returns only after at least the time asked for.
        QVERIFY(took.count() >= 0.4);
    }

    void waitWithNothingToWaitFor()
    {
        bool ran = false;
        QMetaObject::invokeMethod(
            this, [&ran] { ran = true; }, Qt::QueuedConnection);
        // Zero still hands out pending events; negative and NaN times must return without hanging.
        WaitWithEvents(0);
        QVERIFY(ran);
        WaitWithEvents(-1);
        WaitWithEvents(std::nan(""));
    }

    void defaultDisplayTime()
    {
        ProgramFolder folder;
        WritePicture(folder.Splash(QStringLiteral("s.png")), QSize(40, 30), Qt::gray);
        MemorySettingsStore settings;
        const auto start = std::chrono::steady_clock::now();
        // With no time given, the splash stays up at least 0.4 seconds and is hidden when
        // SplashShow returns.
        SplashShow(settings, folder.dir.path());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        QVERIFY(took.count() >= 0.4);
        QVERIFY(LastSplashWindow()->isHidden());
    }
};

QTEST_MAIN(SplashTest)
#include "splash_test.moc"
