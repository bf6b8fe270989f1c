/*
 * Tests the pointer helpers: loading a hand cursor from a HAND-M.CUR file in a given folder,
 * mapping PointerState values to Qt cursor shapes on a window, and the feedback that switches
 * between the custom pointer and the arrow as the mouse moves. The state is read back per window
 * with Pointer, and the tests show it reads the same from the window or from any of its children.
 * Each test builds fresh widgets, and mouse moves are delivered synchronously through MoveOver, so
 * each check sees the state right after the event was handled.
 */
#include "presentation/pointer.h"

#include "sample_window.h"

#include "write_file.h"

#include <QFile>
#include <QHeaderView>
#include <QImageReader>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace hm;
using hm::testing::WriteFile;
using hm::testing::SampleWindow;

namespace {


// Builds a plain move with no buttons held, at pos in the widget's own coordinates, and maps it to
// a global position for the event. sendEvent dispatches at once rather than through the queue, so
// the pointer state can be checked on the very next line.
void MoveOver(QWidget* widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// Centre of the widget's own rectangle, in its local coordinates, which is what MoveOver expects.
QPoint Middle(const QWidget* w)
{
    return w->rect().center();
}

} // namespace

class PointerTest : public QObject {
    Q_OBJECT

private slots:
    void handCursorFromTheShippedFile()
    {
        // The pixmap checks below need an image reader for the cur format, so the test stops here
        // when the Qt image plugins lack one.
        QVERIFY(QImageReader::supportedImageFormats().contains("cur"));
        QTemporaryDir dir;
        // LoadHandCursor takes a folder and looks for HAND-M.CUR inside it, so the shipped file is
        // copied into a temporary folder under that name.
        QVERIFY(QFile::copy(QStringLiteral(HM_RESOURCES_DIR "/HAND-M.CUR"), dir.filePath(QStringLiteral("HAND-M.CUR"))));
        QFile raw(dir.filePath(QStringLiteral("HAND-M.CUR")));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(bytes.size() > 14);
        // The expected hotspot comes straight from the file: two little-endian 16-bit values at
        // byte offsets 10 and 12, x then y. The size check above keeps bytes[13] in range.
        const QPoint written(quint8(bytes[10]) | quint8(bytes[11]) << 8, quint8(bytes[12]) | quint8(bytes[13]) << 8);

        QWidget window;
        QVERIFY(LoadHandCursor(&window, dir.path()));
        const auto hand = CustomPointer(&window);
        QVERIFY(hand.has_value());
        // The loaded cursor and the standalone ReadCursorHotspot must both agree with the bytes in
        // the file.
        QCOMPARE(hand->hotSpot(), written);
        QCOMPARE(ReadCursorHotspot(raw.fileName()), std::optional<QPoint>(written));
        const QImage picture = hand->pixmap().toImage();
        // A 32 x 32 picture is expected, opaque at the hotspot and transparent in the lower-left
        // corner, so the cursor's transparency survived loading.
        QCOMPARE(picture.size(), QSize(32, 32));
        QCOMPARE(picture.pixelColor(written).alpha(), 255);  // the hotspot is on the fingertip
        QCOMPARE(picture.pixelColor(0, 31).alpha(), 0);      // the corner shows through

        // Custom with a hand loaded gives a bitmap cursor carrying the same hotspot as the file.
        SetPointer(&window, PointerState::Custom);
        QCOMPARE(window.cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(window.cursor().hotSpot(), written);
    }
    void handCursorMissingOrBroken()
    {
        QTemporaryDir dir;
        QWidget window;
        // An empty folder has no cursor file: loading fails, no custom pointer exists, and asking
        // for Custom falls back to the arrow.
        QVERIFY(!LoadHandCursor(&window, dir.path()));
        QVERIFY(!CustomPointer(&window).has_value());
        SetPointer(&window, PointerState::Custom);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

        WriteFile(dir.filePath(QStringLiteral("HAND-M.CUR")), QByteArray("not a cursor at all, just text"));
        // A file that exists but is not a cursor is rejected the same way.
        QVERIFY(!LoadHandCursor(&window, dir.path()));
        QVERIFY(!CustomPointer(&window).has_value());
        // A cursor header with nothing behind it.
        WriteFile(dir.filePath(QStringLiteral("HAND-M.CUR")), QByteArray("\0\0\2\0\1\0\40\40\0\0\5\0\6\0", 14));
        // Header-only data must fail as well, and the window's cursor stays the arrow.
        QVERIFY(!LoadHandCursor(&window, dir.path()));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }
    void pointerStatesMapToCursors()
    {
        QWidget window;
        // A fresh window starts in the Arrow state.
        QCOMPARE(Pointer(&window), PointerState::Arrow);
        SetPointer(&window, PointerState::Hourglass);
        QCOMPARE(Pointer(&window), PointerState::Hourglass);
        // Hourglass maps to Qt's wait cursor.
        QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
        SetPointer(&window, PointerState::Arrow);
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    }
    void anyControlNamesItsWindowsPointer()
    {
        QWidget window;
        auto* button = new QPushButton(&window);
        // Setting the pointer through a child applies to its top-level window: the state reads the
        // same from either widget, and the button gets no cursor of its own, since WA_SetCursor
        // stays off.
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
        // SetPointer on the window clears a child's own cursor, so both the edit box and the
        // list's viewport show the wait cursor from the window.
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
        // The list and the frame are handed over as areas whose moves restore the arrow; the push
        // button is not among them, and moving over it shows the hand.
        InstallPointerFeedback(&s.window, {s.list, s.frame});

        // Over a push button the state turns Custom, shown as the loaded hand bitmap.
        MoveOver(s.button, Middle(s.button));
        QCOMPARE(Pointer(&s.window), PointerState::Custom);
        QCOMPARE(s.window.cursor().shape(), Qt::BitmapCursor);

        // The viewport is a child of the list, and moving over it brings the state back to Arrow.
        MoveOver(s.list->viewport(), Middle(s.list->viewport()));
        QCOMPARE(Pointer(&s.window), PointerState::Arrow);
        QCOMPARE(s.window.cursor().shape(), Qt::ArrowCursor);

        // The button ignores the move and it travels on to the frame and the
        // window: neither may take the hand away.
        MoveOver(s.frameButton, Middle(s.frameButton));
        QCOMPARE(Pointer(&s.window), PointerState::Custom);

        // A point inside the frame's 200 x 150 area but clear of both of its children.
        MoveOver(s.frame, QPoint(150, 120));  // the frame's own area
        QCOMPARE(Pointer(&s.window), PointerState::Arrow);

        MoveOver(s.button, Middle(s.button));
        // The header is a child of the list, so it counts as the list and restores the arrow after
        // the button set the hand.
        MoveOver(s.list->header(), QPoint(5, 5));  // the list's header is the list
        QCOMPARE(Pointer(&s.window), PointerState::Arrow);

        MoveOver(s.button, Middle(s.button));
        // The bottom-right corner of the 400 x 400 window lies outside every child, so the window
        // itself gets the move.
        MoveOver(&s.window, QPoint(395, 395));  // window background
        QCOMPARE(Pointer(&s.window), PointerState::Arrow);
    }
    void controlsWithoutHandlersLeaveThePointer()
    {
        SampleWindow s;
        InstallPointerFeedback(&s.window, {s.list, s.frame});
        MoveOver(s.button, Middle(s.button));
        QCOMPARE(Pointer(&s.window), PointerState::Custom);
        // The label, the edit box and the check box have no feedback of their own, so moves over
        // them leave the Custom state that the button set.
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
        // While the hourglass is set, no move changes the state, whether over a button, the list,
        // the frame or the background.
        SetPointer(&s.window, PointerState::Hourglass);
        MoveOver(s.button, Middle(s.button));
        MoveOver(s.list->viewport(), Middle(s.list->viewport()));
        MoveOver(s.frame, QPoint(150, 120));
        MoveOver(&s.window, QPoint(395, 395));
        QCOMPARE(Pointer(&s.window), PointerState::Hourglass);
        QCOMPARE(s.window.cursor().shape(), Qt::WaitCursor);
        // Once the hourglass is lifted, feedback works again on the next move.
        SetPointer(&s.window, PointerState::Arrow);
        MoveOver(s.button, Middle(s.button));
        QCOMPARE(Pointer(&s.window), PointerState::Custom);
    }
};

QTEST_MAIN(PointerTest)
#include "pointer_test.moc"
