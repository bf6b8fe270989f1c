/*
 * Tests the skin support: ApplySkin looks for a sheet at x/o.cjs under the program folder and,
 * when that is a visible regular file, sets up a SkinFramework child named SkinFramework1 that
 * styles the window. MainLike gives the window the object name Form1, a white background and a
 * button face colour far from white, so a grabbed background pixel shows which palette role
 * painted it. The later tests drive SkinFramework directly: LoadSkin comes first, the options set
 * afterwards decide how PreparedSheet rewrites fonts and relative urls, and ApplyWindow puts the
 * result on a window.
 */
#include "presentation/skin.h"
#include "presentation/program_files.h"
#include "presentation/window_skin.h"

#include "write_file.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace hm;
using hm::testing::WriteFile;

namespace {


// A main window with the designed white background and a face colour that
// can't be mistaken for it.
struct MainLike {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Settings"), &window);
    QTreeView* list = new QTreeView(&window);

    MainLike()
    {
        // Form1 is the name an #Form1 selector in a sheet matches, as the hidden file in a later
        // test uses.
        window.setObjectName(QStringLiteral("Form1"));
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        palette.setColor(QPalette::Button, QColor(0xc0, 0x40, 0x20));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.setFixedSize(300, 200);
        button->setGeometry(10, 10, 200, 27);
        list->setGeometry(10, 50, 200, 100);
    }

    // Samples near the bottom-right corner of the 300 x 200 window, clear of the button and the
    // list, so the pixel belongs to the window background.
    QColor Background() { return window.grab().toImage().pixelColor(290, 190); }
};

SkinFramework* SkinOf(QWidget& window)
{
    // Finds the engine by the object name ApplySkin gives it; null means no skin was set up.
    return window.findChild<SkinFramework*>(QStringLiteral("SkinFramework1"));
}

} // namespace

class SkinTest : public QObject {
    Q_OBJECT

private slots:
    void withoutSkinFileTheWindowStaysWhite()
    {
        QTemporaryDir dir;
        MainLike m;
        // With no x/o.cjs nothing changes: no sheet, no engine, and the background role stays
        // Window, which is white.
        ApplySkin(&m.window, dir.path());
        QVERIFY(m.window.styleSheet().isEmpty());
        QVERIFY(SkinOf(m.window) == nullptr);
        QCOMPARE(m.window.backgroundRole(), QPalette::Window);
        QCOMPARE(m.Background(), QColor(Qt::white));
    }

    void aFolderOrHiddenFileIsNoSkin()
    {
        QTemporaryDir dir;
        // mkpath makes o.cjs a folder, so the name exists but is not a regular file; the hidden
        // .o.cjs beside it is ignored too, even though its sheet would paint Form1 black.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("x/o.cjs")));  // a folder by that name
        WriteFile(dir.filePath(QStringLiteral("x/.o.cjs")), "#Form1 { background-color: #000000; }");
        MainLike m;
        ApplySkin(&m.window, dir.path());
        QVERIFY(m.window.styleSheet().isEmpty());
        QCOMPARE(m.Background(), QColor(Qt::white));
        QVERIFY(!IsVisibleRegularFile(dir.filePath(QStringLiteral("x/.o.cjs"))));
    }

    void skinFileIsAppliedAfterTheButtonFace()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x")));
        WriteFile(dir.filePath(QStringLiteral("x/o.cjs")),
                  "QPushButton { color: #123456; font-size: 30pt; }\n"
                  "QTreeView { background-color: url(pics/bg.png); }\n");
        MainLike m;
        ApplySkin(&m.window, dir.path());
        // The sheet says nothing about the window: the button face shows.
        QCOMPARE(m.window.backgroundRole(), QPalette::Button);
        // With the role switched to Button, the grabbed pixel is the face colour c0 40 20 instead
        // of white.
        QCOMPARE(m.Background(), QColor(0xc0, 0x40, 0x20));

        SkinFramework* skin = SkinOf(m.window);
        QVERIFY(skin != nullptr);
        QVERIFY(skin->IsLoaded());
        // ApplySkin turns on relative url resolution, keeping of window fonts and tracking of the
        // system palette.
        QVERIFY(skin->Options() & SkinFramework::ResolveRelativeUrls);
        QVERIFY(skin->KeepWindowFonts());
        QVERIFY(skin->TrackSystemPalette());
        const QString sheet = m.window.styleSheet();
        QVERIFY(sheet.contains(QStringLiteral("color: #123456")));
        // The font size is dropped because the window's fonts are kept, and the relative
        // pics/bg.png becomes a path under the sheet's own folder x.
        QVERIFY(!sheet.contains(QStringLiteral("30pt")));
        QVERIFY(sheet.contains(QDir(dir.path()).filePath(QStringLiteral("x/pics/bg.png"))));

        // Applying again (a second start-up) keeps one engine.
        ApplySkin(&m.window, dir.path());
        // findChildren counts the engines, so a second ApplySkin leaves one engine rather than
        // adding another.
        QCOMPARE(m.window.findChildren<SkinFramework*>().size(), 1);
    }

    void shippedSkinKeepsTheWindowWhiteAndStylesButtons()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x")));
        QVERIFY(QFile::copy(QStringLiteral(HM_RESOURCES_DIR "/x/o.cjs"), dir.filePath(QStringLiteral("x/o.cjs"))));
        MainLike m;
        // A bold 11.25 pt Arial font set before the skin must survive it.
        QFont buttonFont(QStringLiteral("Arial"));
        buttonFont.setPointSizeF(11.25);
        buttonFont.setBold(true);
        m.button->setFont(buttonFont);
        const QImage before = m.button->grab().toImage();
        ApplySkin(&m.window, dir.path());
        m.window.show();
        QVERIFY(!m.window.styleSheet().isEmpty());
        QCOMPARE(m.Background(), QColor(Qt::white));
        // The shipped sheet changes how the button looks while the window background stays white.
        QVERIFY(m.button->grab().toImage() != before);
        // The window's fonts stand.
        QCOMPARE(m.button->font().pointSizeF(), 11.25);
        QVERIFY(m.button->font().bold());
    }

    void loadFailsCleanly()
    {
        SkinFramework skin;
        // A missing file fails to load and leaves the engine unloaded; ApplyWindow then refuses
        // and keeps the window's existing sheet.
        QVERIFY(!skin.LoadSkin(QStringLiteral("/nonexistent/o.cjs"), QString()));
        QVERIFY(!skin.IsLoaded());
        QWidget window;
        window.setStyleSheet(QStringLiteral("QWidget { color: red; }"));
        QVERIFY(!skin.ApplyWindow(&window));
        QCOMPARE(window.styleSheet(), QStringLiteral("QWidget { color: red; }"));

        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("o.cjs")), "QWidget {}");
        // A readable sheet is refused when the second argument is Normal.ini and loads when it is
        // empty.
        QVERIFY(!skin.LoadSkin(dir.filePath(QStringLiteral("o.cjs")), QStringLiteral("Normal.ini")));
        QVERIFY(skin.LoadSkin(dir.filePath(QStringLiteral("o.cjs")), QString()));
        // A loaded engine still refuses a null window.
        QVERIFY(!skin.ApplyWindow(nullptr));
    }

    void sheetPreparationFollowsTheOptions()
    {
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("o.cjs")),
                  "QLabel { font: bold 12px Arial; color: #010203; }\n"
                  "QPushButton { font-weight: normal; image: url('a b.png'); }\n"
                  "QCheckBox { image: url(:/res/c.png); border-image: url(/abs/d.png); }\n");
        SkinFramework skin;
        QVERIFY(skin.LoadSkin(dir.filePath(QStringLiteral("o.cjs")), QString()));
        // With default options the sheet comes back with its fonts and urls as written.
        QString sheet = skin.PreparedSheet();
        QVERIFY(sheet.contains(QStringLiteral("font: bold 12px Arial")));
        QVERIFY(sheet.contains(QStringLiteral("url('a b.png')")));

        skin.SetKeepWindowFonts(true);
        skin.SetOptions(skin.Options() | SkinFramework::ResolveRelativeUrls);
        sheet = skin.PreparedSheet();
        // With fonts kept, every font declaration, the shorthand and font-weight alike, is removed
        // while the other properties stay.
        QVERIFY(!sheet.contains(QStringLiteral("font")));
        QVERIFY(sheet.contains(QStringLiteral("color: #010203;")));
        // Relative urls become quoted absolute paths under the sheet's folder; resource paths
        // starting with :/ and absolute paths are left as written.
        QVERIFY(sheet.contains(QStringLiteral("url(\"%1\")").arg(dir.filePath(QStringLiteral("a b.png")))));
        QVERIFY(sheet.contains(QStringLiteral("url(:/res/c.png)")));
        QVERIFY(sheet.contains(QStringLiteral("url(/abs/d.png)")));
    }

    void trackedPaletteReachesTheSheet()
    {
        QTemporaryDir dir;
        // palette(highlight) makes the window's colour depend on the application palette, which
        // the test changes after the sheet has been applied.
        WriteFile(dir.filePath(QStringLiteral("o.cjs")), "#w { background-color: palette(highlight); }");
        QWidget window;
        window.setObjectName(QStringLiteral("w"));
        window.setFixedSize(50, 50);
        SkinFramework skin(&window);
        QVERIFY(skin.LoadSkin(dir.filePath(QStringLiteral("o.cjs")), QString()));
        // Palette tracking is turned on before the sheet is applied.
        skin.SetTrackSystemPalette(true);
        QVERIFY(skin.ApplyWindow(&window));
        window.show();

        const QPalette original = QApplication::palette();
        QPalette changed = original;
        const QColor highlight(0x11, 0x99, 0x55);
        changed.setColor(QPalette::Highlight, highlight);
        QApplication::setPalette(changed);
        // Lets the palette change be handled before the window is grabbed.
        QCoreApplication::processEvents();
        const QColor seen = window.grab().toImage().pixelColor(25, 25);
        // The original palette is put back before the comparison, so a failure doesn't leave it
        // changed for later tests.
        QApplication::setPalette(original);
        QCOMPARE(seen, highlight);
    }
};

QTEST_MAIN(SkinTest)
#include "skin_test.moc"
