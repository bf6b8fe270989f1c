/*
 * Keeps one pointer setting per top-level window as a dynamic property and applies it by clearing
 * the cursors of the window's descendants and setting the window's own cursor. The custom pointer
 * picture is loaded from a cursor file in the program folder and stored as a second window
 * property, where CursorFor finds it. PointerFeedback is an event filter owned by the window. It
 * turns mouse moves over push buttons, over the window's bare surface and over chosen areas into
 * SetPointer calls, and it never replaces the hourglass. InstallPointerFeedback replaces any
 * earlier filter of the same window.
 */
#include "presentation/pointer.h"

#include "presentation/program_files.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

namespace hm {
namespace {

// Property names on the top-level window: the PointerState stored as an int, and the loaded custom
// QCursor.
constexpr const char* kPointerProperty = "hmPointerState";
constexpr const char* kHandCursorProperty = "hmHandCursor";

// Custom falls back to the arrow when no picture was loaded for the window.
QCursor CursorFor(const QWidget* window, PointerState state)
{
    switch (state) {
    case PointerState::Hourglass:
        return QCursor(Qt::WaitCursor);
    case PointerState::Custom:
        if (auto hand = CustomPointer(window))
            return *hand;
        return QCursor(Qt::ArrowCursor);
    case PointerState::Arrow:
        break;
    }
    return QCursor(Qt::ArrowCursor);
}

// Mouse-move feedback of one window: push buttons set the custom pointer,
// the window background and the arrow areas set the arrow.
class PointerFeedback final : public QObject {
public:
    // Only widgets that exist now are watched; buttons or list parts created later get no filter.
    // Mouse tracking makes moves arrive without a button held.
    PointerFeedback(QWidget* window, const QList<QWidget*>& arrowAreas)
        : QObject(window)
        , window_(window)
        , arrowAreas_(arrowAreas)
    {
        // The name is how InstallPointerFeedback finds this filter again to delete it.
        setObjectName(QStringLiteral("hmPointerFeedback"));
        Watch(window);
        for (QPushButton* button : window->findChildren<QPushButton*>())
            Watch(button);
        for (QWidget* area : arrowAreas) {
            if (area == nullptr)
                continue;
            Watch(area);
            if (auto* scroll = qobject_cast<QAbstractScrollArea*>(area)) {
                // The whole list counts: its rows, header and scroll bars.
                for (QWidget* part : scroll->findChildren<QWidget*>())
                    Watch(part);
            }
        }
    }

protected:
    // Never consumes the event, so every widget still gets its moves. The pointer changes only
    // when there is a target, the hourglass is not showing, and the target differs from the
    // current state, so repeated moves don't unset every child's cursor each time.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseMove || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // The position is in the watched widget's coordinates, which is what childAt in TargetFor
        // expects.
        const auto pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (auto target = TargetFor(widget, pos); target && Pointer(window_) != PointerState::Hourglass
            && Pointer(window_) != *target)
            SetPointer(window_, *target);
        return false;
    }

private:
    void Watch(QWidget* w)
    {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    // A move that a child ignores travels on to its parent; only a move over
    // the area's own surface counts for the window and for frames.
    std::optional<PointerState> TargetFor(QWidget* widget, QPoint pos) const
    {
        if (qobject_cast<QPushButton*>(widget) != nullptr && widget != window_)
            return PointerState::Custom;
        for (QWidget* area : arrowAreas_) {
            if (area == nullptr)
                continue;
            // A scroll area claims moves over itself and over any descendant.
            if (qobject_cast<QAbstractScrollArea*>(area) != nullptr) {
                if (widget == area || area->isAncestorOf(widget))
                    return PointerState::Arrow;
            } else if (widget == area) {
                // Any other area counts only where no child is under the pointer; over a child
                // this returns nothing without checking the window.
                return area->childAt(pos) == nullptr ? std::optional(PointerState::Arrow) : std::nullopt;
            }
        }
        // The window's bare surface gives the arrow; a move over one of its children that reaches
        // here changes nothing.
        if (widget == window_ && window_->childAt(pos) == nullptr)
            return PointerState::Arrow;
        return std::nullopt;
    }

    QWidget* window_;
    QList<QWidget*> arrowAreas_;
};

} // namespace

// Reads 14 bytes; a shorter file, a file that can't be opened, or a header that fails the check
// gives nothing.
std::optional<QPoint> ReadCursorHotspot(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(14);
    if (head.size() < 14)
        return std::nullopt;
    // Reads a little-endian 16-bit value: the bytes 0x0A 0x00 at at and at+1 give 10.
    auto word = [&head](int at) {
        return int(quint8(head[at])) | (int(quint8(head[at + 1])) << 8);
    };
    // ICONDIR: reserved 0, type 2 (cursor), at least one entry.
    if (word(0) != 0 || word(2) != 2 || word(4) < 1)
        return std::nullopt;
    return QPoint(word(10), word(12));
}

std::optional<QCursor> CustomPointer(const QWidget* window)
{
    if (window == nullptr)
        return std::nullopt;
    const QVariant stored = window->property(kHandCursorProperty);
    if (!stored.isValid() || !stored.canConvert<QCursor>())
        return std::nullopt;
    return stored.value<QCursor>();
}

bool LoadHandCursor(QWidget* window, const QString& programFolder)
{
    if (window == nullptr)
        return false;
    const QString path = programFolder + QStringLiteral("/HAND-M.CUR");
    if (!FileExists(path))
        return false;
    const auto hotspot = ReadCursorHotspot(path);
    if (!hotspot)
        return false;
    QImageReader reader(path, "cur");
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    // The hotspot is clamped into the image: (40, 5) on a 32×32 image becomes (31, 5).
    const QPoint spot(qBound(0, hotspot->x(), image.width() - 1), qBound(0, hotspot->y(), image.height() - 1));
    // On a dense screen the file's image of twice the size, where it has one;
    // the hotspot stays where the first image puts it.
    QPixmap hand = QPixmap::fromImage(image);
    // The second image is used only when both of its sides are exactly twice the first's; it is
    // then marked with ratio 2.
    if (window->devicePixelRatioF() > 1.0 && reader.imageCount() > 1 && reader.jumpToNextImage()) {
        const QImage sharp = reader.read();
        if (sharp.size() == image.size() * 2) {
            hand = QPixmap::fromImage(sharp);
            hand.setDevicePixelRatio(2.0);
        }
    }
    window->setProperty(kHandCursorProperty, QVariant::fromValue(QCursor(hand, spot.x(), spot.y())));
    // A window already in the custom state is reapplied so the new picture shows at once.
    if (Pointer(window) == PointerState::Custom)
        SetPointer(window, PointerState::Custom);
    return true;
}

// Any widget of the window may be passed. The state is stored on the top-level window, and every
// descendant that had its own cursor set is cleared so the window's cursor shows over all of them.
void SetPointer(QWidget* widget, PointerState state)
{
    if (widget == nullptr)
        return;
    QWidget* window = widget->window();
    window->setProperty(kPointerProperty, static_cast<int>(state));
    // One pointer for the window and every control on it.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->testAttribute(Qt::WA_SetCursor))
            child->unsetCursor();
    }
    window->setCursor(CursorFor(window, state));
}

// No stored property, or one that isn't an int, counts as Arrow, and so does an unknown value.
PointerState Pointer(const QWidget* widget)
{
    if (widget == nullptr)
        return PointerState::Arrow;
    const QWidget* window = widget->window();
    bool ok = false;
    const int stored = window->property(kPointerProperty).toInt(&ok);
    if (!ok)
        return PointerState::Arrow;
    switch (stored) {
    case static_cast<int>(PointerState::Hourglass):
        return PointerState::Hourglass;
    case static_cast<int>(PointerState::Custom):
        return PointerState::Custom;
    default:
        return PointerState::Arrow;
    }
}

void InstallPointerFeedback(QWidget* window, const QList<QWidget*>& arrowAreas)
{
    if (window == nullptr)
        return;
    // Deleting the earlier filter first keeps one per window; only a direct child with that name
    // is removed. The new filter is parented to the window, which owns it.
    delete window->findChild<QObject*>(QStringLiteral("hmPointerFeedback"), Qt::FindDirectChildrenOnly);
    new PointerFeedback(window, arrowAreas);
}

} // namespace hm
