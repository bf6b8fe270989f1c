/*
 * Tests the window helpers: file checks, centring a window on the primary screen, button-face
 * colours, loading the hand cursor from a cursor file, the window pointer states, pointer feedback
 * as the mouse moves, Enter clicking a focused button, and keeping the palette light. Several
 * tests share SampleWindow, a shown 400x400 window whose children sit at fixed places. The
 * MoveOver and Middle helpers feed mouse moves to those children. Each test builds its own widgets
 * and temporary folders, so no state carries over between tests except the application palette,
 * which the palette test restores.
 */
#include "presentation/center_form.h"
#include "presentation/click_on_enter.h"
#include "presentation/light_palette.h"
#include "presentation/pointer.h"
#include "presentation/program_files.h"

#include "fakes/dark_palette.h"
#include "presentation/app_icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QHeaderView>
#include <QTreeView>

using namespace hm;

namespace {

// A failing QVERIFY or QCOMPARE here returns only from this helper: the failure is recorded, but
// the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Delivers a move with no buttons held straight to the widget, at once and without the window
// system, so any handler sees it before the next line runs; an ignored move goes on to the
// parents.
void MoveOver(QWidget* widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// Local coordinates. QRect::center rounds toward the top-left: for a 150x27 button it gives (74,
// 13).
QPoint Middle(const QWidget* w)
{
    return w->rect().center();
}

// A window like the main one: buttons, a list, a frame with a button and a
// check box in it, a label and an edit box.
struct SampleWindow {
    // Declared first because members are built in order and every child below takes &window as its
    // parent; the window then deletes them.
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Add One Folder"), &window);
    QTreeView* list = new QTreeView(&window);
    QGroupBox* frame = new QGroupBox(QStringLiteral("Options"), &window);
    // The frame's children use coordinates inside the frame, so this button lies at window (20,
    // 190).
    QPushButton* frameButton = new QPushButton(QStringLiteral("OK"), frame);
    QCheckBox* frameCheck = new QCheckBox(QStringLiteral("Check"), frame);
    QLabel* label = new QLabel(QStringLiteral("Label"), &window);
    QLineEdit* edit = new QLineEdit(&window);

    SampleWindow()
    {
        window.setFixedSize(400, 400);
        button->setGeometry(10, 10, 150, 27);
        list->setGeometry(10, 50, 380, 100);
        frame->setGeometry(10, 160, 200, 150);
        frameButton->setGeometry(10, 30, 80, 27);
        frameCheck->setGeometry(10, 70, 120, 25);
        label->setGeometry(220, 160, 100, 25);
        edit->setGeometry(220, 200, 100, 25);
        // Shown so that mapToGlobal, cursors, grabs and key clicks act on a real on-screen window.
        window.show();
    }
};

} // namespace

class WindowHelpersTest : public QObject {
    Q_OBJECT

private slots:
    // FileExists must be true for a written file and false for a missing path, an empty string and
    // a path holding a NUL character.
    void fileExistsNeedsAReadableTime()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("a.txt"));
        WriteFile(file, "x");
        QVERIFY(FileExists(file));
        QVERIFY(!FileExists(dir.filePath(QStringLiteral("missing.txt"))));
        QVERIFY(!FileExists(QString()));
        QVERIFY(!FileExists(QString(QChar(0)) + QStringLiteral("bad")));
    }

    // Only the plain file passes; a dot-prefixed name, a folder, a missing name and an empty
    // string all fail.
    void onlyVisibleRegularFilesCount()
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("o.cjs"));
        const QString hidden = dir.filePath(QStringLiteral(".o.cjs"));
        WriteFile(plain, "a");
        WriteFile(hidden, "a");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(IsVisibleRegularFile(plain));
        QVERIFY(!IsVisibleRegularFile(hidden));
        QVERIFY(!IsVisibleRegularFile(dir.filePath(QStringLiteral("folder"))));
        QVERIFY(!IsVisibleRegularFile(dir.filePath(QStringLiteral("none"))));
        QVERIFY(!IsVisibleRegularFile(QString()));
    }

    void centredPositionExamples()
    {
        // In twips: a 9000-wide window on a 19200-wide screen sits at 5100.
        QCOMPARE(CenteredPosition(QSize(19200, 14400), QSize(9000, 7920)), QPoint(5100, 3240));
        // A window larger than the screen goes negative; halves round down.
        QCOMPARE(CenteredPosition(QSize(100, 100), QSize(131, 100)), QPoint(-16, 0));
        // The spare width is 1 and 1/2 rounds down to 0. In the line above it is -31, and -15.5
        // rounds down to -16.
        QCOMPARE(CenteredPosition(QSize(101, 100), QSize(100, 100)), QPoint(0, 0));
    }

    // On a 1920x1080 primary screen the frame's top-left would land at (860, 490), that is
    // (1920-200)/2 and (1080-100)/2.
    void centerFormUsesThePrimaryScreen()
    {
        QWidget window;
        window.setFixedSize(200, 100);
        CenterForm(&window);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(window.frameGeometry().topLeft(),
                 screen.topLeft() + QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
        // A null window must be tolerated; the test only needs this call not to crash.
        CenterForm(nullptr);
    }

    void centredByTheOuterSizeOnceTheFrameIsKnown()
    {
        // Centred before it is shown, as at start-up: the frame comes later.
        QWidget window;
        window.setFixedSize(200, 100);
        CenterForm(&window);
        window.show();
        // Waits until the window manager has added decorations, so the outer size differs from the
        // client size and the check below tests centring by the outer size.
        QTRY_VERIFY(window.frameGeometry().size() != window.geometry().size());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect outer = window.frameGeometry();
        QTRY_COMPARE(window.frameGeometry().topLeft(),
                     screen.topLeft() + CenteredPosition(screen.size(), outer.size()));
    }

    void buttonFaceGoesToFramesLabelsAndChoicesOnly()
    {
        QWidget dialog;
        QPalette palette = dialog.palette();
        const QColor face(0xc0, 0x40, 0x20);
        palette.setColor(QPalette::Button, face);
        palette.setColor(QPalette::Window, QColor(0x20, 0xc0, 0x40));
        palette.setColor(QPalette::Base, Qt::white);
        dialog.setPalette(palette);
        dialog.setFixedSize(300, 300);
        auto* frame = new QGroupBox(&dialog);
        frame->setGeometry(0, 0, 150, 150);
        auto* label = new QLabel(frame);  // inside a frame still counts
        label->setGeometry(20, 20, 100, 40);
        auto* check = new QCheckBox(&dialog);
        check->setGeometry(160, 0, 100, 30);
        auto* radio = new QRadioButton(&dialog);
        radio->setGeometry(160, 40, 100, 30);
        auto* edit = new QLineEdit(&dialog);
        edit->setGeometry(160, 100, 100, 30);
        auto* button = new QPushButton(&dialog);
        button->setGeometry(160, 150, 100, 30);
        // Saved so the check after UseButtonFaceColors can show that push buttons are left as they
        // were.
        const bool buttonFilled = button->autoFillBackground();

        UseButtonFaceColors(&dialog);

        // The dialog, frame, label, check box and radio button take the Button role. Each fills
        // its own background except the label, which sits inside the frame.
        for (QWidget* w : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(frame),
                           static_cast<QWidget*>(label), static_cast<QWidget*>(check),
                           static_cast<QWidget*>(radio)}) {
            QCOMPARE(w->backgroundRole(), QPalette::Button);
            // A control inside a frame shows the frame's face instead of
            // painting a box of its own over the frame's panel.
            QCOMPARE(w->autoFillBackground(), w != label);
        }
        QCOMPARE(edit->backgroundRole(), QPalette::Base);
        QCOMPARE(button->autoFillBackground(), buttonFilled);

        const QImage picture = dialog.grab().toImage();
        // (280, 280) lies inside the dialog but outside every child, so it shows the dialog's own
        // fill.
        QCOMPARE(picture.pixelColor(280, 280), face);                      // the window itself
        // The label shows its frame's panel, which the frame fills with the face
        // (the style may tint a panel slightly; label and panel must agree).
        const QColor panel = picture.pixelColor(frame->mapTo(&dialog, QPoint(75, 120)));
        // Allows up to 8 levels of difference in red and green for a style tint; blue is not
        // checked.
        QVERIFY(qAbs(panel.red() - face.red()) <= 8 && qAbs(panel.green() - face.green()) <= 8);
        QCOMPARE(picture.pixelColor(label->mapTo(&dialog, QPoint(95, 35))), panel);
        // The edit box keeps the Base role, so it paints the palette's white and not the face
        // colour.
        QCOMPARE(picture.pixelColor(edit->geometry().center()), QColor(Qt::white));

        // The face follows the palette when it changes later.
        const QColor later(0x30, 0x30, 0xa0);
        palette.setColor(QPalette::Button, later);
        dialog.setPalette(palette);
        // Grabbing again after setPalette shows the new colour. The widgets follow the palette
        // role and did not keep the old colour.
        QCOMPARE(dialog.grab().toImage().pixelColor(280, 280), later);
    }

    void handCursorFromTheShippedFile()
    {
        // Without an image plugin that reads .cur files, the loads below would fail for reasons
        // unrelated to the helpers.
        QVERIFY(QImageReader::supportedImageFormats().contains("cur"));
        QTemporaryDir dir;
        // Copied into an empty folder so that LoadHandCursor finds only this file in the folder it
        // is given.
        QVERIFY(QFile::copy(QStringLiteral(HM_RESOURCES_DIR "/HAND-M.CUR"), dir.filePath(QStringLiteral("HAND-M.CUR"))));
        QFile raw(dir.filePath(QStringLiteral("HAND-M.CUR")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(bytes.size() > 14);
        // Reads bytes 10-11 and 12-13 as little-endian 16-bit x and y; these are the values the
        // loaded cursor and ReadCursorHotspot must both report.
        const QPoint written(quint8(bytes[10]) | quint8(bytes[11]) << 8, quint8(bytes[12]) | quint8(bytes[13]) << 8);

        QWidget window;
        QVERIFY(LoadHandCursor(&window, dir.path()));
        const auto hand = CustomPointer(&window);
        QVERIFY(hand.has_value());
        QCOMPARE(hand->hotSpot(), written);
        QCOMPARE(ReadCursorHotspot(raw.fileName()), std::optional<QPoint>(written));
        const QImage picture = hand->pixmap().toImage();
        QCOMPARE(picture.size(), QSize(32, 32));
        QCOMPARE(picture.pixelColor(written).alpha(), 255);  // the hotspot is on the fingertip
        QCOMPARE(picture.pixelColor(0, 31).alpha(), 0);      // the corner shows through

        // The Custom state shows the loaded picture as a bitmap cursor with the same hotspot.
        SetPointer(&window, PointerState::Custom);
        QCOMPARE(window.cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(window.cursor().hotSpot(), written);
    }

    void handCursorMissingOrBroken()
    {
        QTemporaryDir dir;
        QWidget window;
        // An empty folder has no cursor file. Loading fails, no custom pointer is kept, and Custom
        // falls back to the arrow.
        QVERIFY(!LoadHandCursor(&window, dir.path()));
        QVERIFY(!CustomPointer(&window).has_value());
        SetPointer(&window, PointerState::Custom);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

        WriteFile(dir.filePath(QStringLiteral("HAND-M.CUR")), QByteArray("not a cursor at all, just text"));
        QVERIFY(!LoadHandCursor(&window, dir.path()));
        QVERIFY(!CustomPointer(&window).has_value());
        // A cursor header with nothing behind it.
        WriteFile(dir.filePath(QStringLiteral("HAND-M.CUR")), QByteArray("\0\0\2\0\1\0\40\40\0\0\5\0\6\0", 14));
        QVERIFY(!LoadHandCursor(&window, dir.path()));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }

    void applicationIconIsBuiltIn()
    {
        // The icon is built in, so it needs no file. It must offer 256 and 64 pixel sizes, with a
        // transparent corner and an opaque middle.
        const QIcon icon = ApplicationIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
        QVERIFY(icon.availableSizes().contains(QSize(64, 64)));
        const QImage small = icon.pixmap(64).toImage();
        QCOMPARE(small.pixelColor(0, 0).alpha(), 0);      // rounded corner
        QCOMPARE(small.pixelColor(32, 32).alpha(), 255);  // the tile itself
    }

    void pointerStatesMapToCursors()
    {
        QWidget window;
        // A new window starts in the Arrow state. Hourglass maps to Qt's wait cursor and Arrow
        // back to the arrow.
        QCOMPARE(Pointer(&window), PointerState::Arrow);
        SetPointer(&window, PointerState::Hourglass);
        QCOMPARE(Pointer(&window), PointerState::Hourglass);
        QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
        SetPointer(&window, PointerState::Arrow);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }

    void anyControlNamesItsWindowsPointer()
    {
        QWidget window;
        auto* button = new QPushButton(&window);
        // Setting the state through a child sets it on the top-level window; the child gets no
        // cursor of its own (WA_SetCursor stays false).
        SetPointer(button, PointerState::Hourglass);
        QCOMPARE(Pointer(&window), PointerState::Hourglass);
        QCOMPARE(Pointer(button), PointerState::Hourglass);
        QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
        QVERIFY(!button->testAttribute(Qt::WA_SetCursor));
    }

    void childrenDoNotOverrideTheWindowPointer()
    {
        SampleWindow s;
        QVERIFY(s.edit->testAttribute(Qt::WA_SetCursor));  // the edit box brings its own
        // Setting the window's pointer clears the edit box's own cursor, so it and the list's
        // viewport inherit the wait cursor.
        SetPointer(&s.window, PointerState::Hourglass);
        QVERIFY(!s.edit->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(s.edit->cursor().shape(), Qt::WaitCursor);
        QCOMPARE(s.list->viewport()->cursor().shape(), Qt::WaitCursor);
    }

    void feedbackSetsHandOverButtonsAndArrowElsewhere()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QStringLiteral(HM_RESOURCES_DIR "/HAND-M.CUR"), dir.filePath(QStringLiteral("HAND-M.CUR"))));
        SampleWindow s;
        QVERIFY(LoadHandCursor(&s.window, dir.path()));
        // The list and the frame are the areas that bring the arrow back; moving over a push
        // button sets Custom.
        InstallPointerFeedback(&s.window, {s.list, s.frame});

        MoveOver(s.button, Middle(s.button));
        QCOMPARE(Pointer(&s.window), PointerState::Custom);
        QCOMPARE(s.window.cursor().shape(), Qt::BitmapCursor);

        MoveOver(s.list->viewport(), Middle(s.list->viewport()));
        QCOMPARE(Pointer(&s.window), PointerState::Arrow);
        QCOMPARE(s.window.cursor().shape(), Qt::ArrowCursor);

        // The button ignores the move and it travels on to the frame and the
        // window: neither may take the hand away.
        MoveOver(s.frameButton, Middle(s.frameButton));
        QCOMPARE(Pointer(&s.window), PointerState::Custom);

        // (150, 120) in the frame misses both children (the button spans x 10-89, the check box y
        // 70-94), so the frame itself gets the move.
        MoveOver(s.frame, QPoint(150, 120));  // the frame's own area
        QCOMPARE(Pointer(&s.window), PointerState::Arrow);

        MoveOver(s.button, Middle(s.button));
        // The header is a child of the list, not of its viewport, yet it must still count as the
        // list.
        MoveOver(s.list->header(), QPoint(5, 5));  // the list's header is the list
        QCOMPARE(Pointer(&s.window), PointerState::Arrow);

        MoveOver(s.button, Middle(s.button));
        // (395, 395) lies below and beside every child, so only the window receives this move.
        MoveOver(&s.window, QPoint(395, 395));  // window background
        QCOMPARE(Pointer(&s.window), PointerState::Arrow);
    }

    void controlsWithoutHandlersLeaveThePointer()
    {
        SampleWindow s;
        InstallPointerFeedback(&s.window, {s.list, s.frame});
        MoveOver(s.button, Middle(s.button));
        QCOMPARE(Pointer(&s.window), PointerState::Custom);
        // The label, the edit box and the frame's check box are not in the feedback set and have
        // no handler, so the Custom state set by the button stays.
        MoveOver(s.label, Middle(s.label));
        MoveOver(s.edit, Middle(s.edit));
        MoveOver(s.frameCheck, Middle(s.frameCheck));
        QCOMPARE(Pointer(&s.window), PointerState::Custom);
        // Without a hand picture the custom pointer is the arrow.
        QCOMPARE(s.window.cursor().shape(), Qt::ArrowCursor);
    }

    void feedbackNeverReplacesTheHourglass()
    {
        SampleWindow s;
        InstallPointerFeedback(&s.window, {s.list, s.frame});
        // While the hourglass is set, no move may change the state. Once Arrow is set again,
        // feedback resumes on the next move.
        SetPointer(&s.window, PointerState::Hourglass);
        MoveOver(s.button, Middle(s.button));
        MoveOver(s.list->viewport(), Middle(s.list->viewport()));
        MoveOver(s.frame, QPoint(150, 120));
        MoveOver(&s.window, QPoint(395, 395));
        QCOMPARE(Pointer(&s.window), PointerState::Hourglass);
        QCOMPARE(s.window.cursor().shape(), Qt::WaitCursor);
        SetPointer(&s.window, PointerState::Arrow);
        MoveOver(s.button, Middle(s.button));
        QCOMPARE(Pointer(&s.window), PointerState::Custom);
    }

    void enterOnAFocusedButtonClicksIt()
    {
        SampleWindow w;
        ClickOnEnter(&w.window);
        int clicks = 0;
        QObject::connect(w.button, &QPushButton::clicked, [&] { ++clicks; });
        // Activated so that focus, and with it the key clicks, reach the button.
        w.window.activateWindow();
        w.button->setFocus();
        QTest::keyClick(w.button, Qt::Key_Return);
        // QTRY_COMPARE polls until a timeout, so a click delivered after the key event still
        // counts.
        QTRY_COMPARE(clicks, 1);
        QTest::keyClick(w.button, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(clicks, 2);
        QTest::keyClick(w.button, Qt::Key_Space);
        QTRY_COMPARE(clicks, 3);
        // Not with Ctrl or Shift, and never on a greyed-out button.
        QTest::keyClick(w.button, Qt::Key_Return, Qt::ControlModifier);
        w.button->setEnabled(false);
        QTest::keyClick(w.button, Qt::Key_Return);
        // Gives a late click time to arrive, so the count of 3 proves that Ctrl+Return and the
        // disabled button did not click.
        QTest::qWait(300);
        QCOMPARE(clicks, 3);
    }

    void paletteStaysLightUnderADarkTheme()
    {
        const QPalette saved = QApplication::palette();
        QApplication::setPalette(fakes::DarkDesktopPalette());
        QVERIFY(IsDarkPalette(QApplication::palette()));
        // Returns true when it has replaced the dark palette. The saved palette is put back before
        // the checks, so later tests see the original.
        QVERIFY(KeepPaletteLight());
        const QPalette now = QApplication::palette();
        QApplication::setPalette(saved);
        QVERIFY(!IsDarkPalette(now));
        // Dark text (lightness under 80) on a light base (over 200) is what makes the result
        // light.
        QVERIFY(now.color(QPalette::WindowText).lightness() < 80);
        QVERIFY(now.color(QPalette::Text).lightness() < 80);
        QVERIFY(now.color(QPalette::Base).lightness() > 200);
        // A light palette is the user's and stays.
        QVERIFY(!KeepPaletteLight());
        QCOMPARE(QApplication::palette(), saved);
    }
};

QTEST_MAIN(WindowHelpersTest)
#include "window_helpers_test.moc"
