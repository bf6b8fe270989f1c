/*
 * Gathers window-level helpers: centring on the primary screen, Enter-to-click for push buttons, a
 * fixed light palette, button-face backgrounds, applying a skin sheet, and a per-window pointer
 * state with a custom hand cursor. The pointer state and the loaded hand cursor live as dynamic
 * properties on the top-level window. SetPointer writes the state, Pointer and CursorFor read it,
 * and PointerFeedback switches it on mouse moves. Several helper objects are children of the
 * window they serve and are found again by object name, so repeated calls reuse or replace them
 * rather than stacking. Until LoadHandCursor stores a cursor, the custom state shows the arrow.
 */
#include "presentation/window_helpers.h"

#include "presentation/skin.h"

#include <QFont>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QPalette>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace hm {

QFont BoldArial(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

namespace {

// Dynamic property names on the top-level window: the stored PointerState as an int, and the
// QCursor built by LoadHandCursor.
constexpr const char* kPointerProperty = "hmPointerState";
constexpr const char* kHandCursorProperty = "hmHandCursor";

// Halves rounding toward minus infinity, unlike plain division: 5 gives 2 and -5 gives -3, so a
// window larger than the screen is offset by the extra pixel too.
int FloorHalf(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

// Check boxes, radio buttons, group boxes and labels get the button face in UseButtonFaceColors;
// every other widget is left as it is.
bool TakesButtonFace(const QWidget* w)
{
    return qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QRadioButton*>(w) != nullptr
        || qobject_cast<const QGroupBox*>(w) != nullptr || qobject_cast<const QLabel*>(w) != nullptr;
}

void PaintWithButtonFace(QWidget* w)
{
    // The role, not a copied colour: the face then follows the palette at
    // drawing time, as the system colour does.
    w->setBackgroundRole(QPalette::Button);
    w->setAutoFillBackground(true);
}

// Custom falls back to the arrow while no hand cursor has been loaded for the window.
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
    // Only push buttons present now are watched; buttons added later get no feedback until
    // InstallPointerFeedback runs again. Mouse tracking is switched on so moves arrive without a
    // pressed button.
    PointerFeedback(QWidget* window, const QList<QWidget*>& arrowAreas)
        : QObject(window)
        , window_(window)
        , arrowAreas_(arrowAreas)
    {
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
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter never consumes an event, so the watched widgets still receive every move.
        if (event->type() != QEvent::MouseMove || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const auto pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        // An hourglass is never replaced by a move, and an unchanged state is not set again, which
        // spares SetPointer's walk over all children on every move.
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
        // Any push button other than the window itself asks for the custom pointer.
        if (qobject_cast<QPushButton*>(widget) != nullptr && widget != window_)
            return PointerState::Custom;
        for (QWidget* area : arrowAreas_) {
            if (area == nullptr)
                continue;
            if (qobject_cast<QAbstractScrollArea*>(area) != nullptr) {
                // For lists any descendant counts, since rows, header and scroll bars are separate
                // widgets.
                if (widget == area || area->isAncestorOf(widget))
                    return PointerState::Arrow;
            } else if (widget == area) {
                // Over a child of a plain area no target is given, so the pointer stays as it was.
                return area->childAt(pos) == nullptr ? std::optional(PointerState::Arrow) : std::nullopt;
            }
        }
        // No target keeps whatever pointer is in force.
        if (widget == window_ && window_->childAt(pos) == nullptr)
            return PointerState::Arrow;
        return std::nullopt;
    }

    QWidget* window_;
    QList<QWidget*> arrowAreas_;
};

} // namespace

// The folder of the running executable, not the working directory.
QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

// Besides existing, the entry must report a valid modification time.
bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

bool IsVisibleRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Names starting with a dot, such as ".hand.cur", count as hidden here on every platform.
    return info.exists() && info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

QPoint CenteredPosition(QSize screen, QSize window)
{
    // A 1920x1080 screen and a 1000x701 frame give (460, 189).
    return {FloorHalf(screen.width() - window.width()), FloorHalf(screen.height() - window.height())};
}

namespace {

void CenterByOuterSize(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // geometry() is the whole screen, task bar included; adding its top-left keeps the result
    // right for a primary screen that is not at the origin.
    const QRect area = screen->geometry();
    // move() places a window's frame, so the frame's size is what counts.
    window->move(area.topLeft() + CenteredPosition(area.size(), window->frameGeometry().size()));
}

// Centres a window once more when its frame has become known after it was
// first shown: the window system adds the frame (and tells its size) only
// then. Gives up after a while on a system that draws no frame.
class CenterWhenFramed final : public QObject {
public:
    static constexpr const char* kName = "hmCenterWhenFramed";

    explicit CenterWhenFramed(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first Show starts polling; started_ keeps later shows from starting a second
        // chain of timers.
        if (watched == window_ && event->type() == QEvent::Show && !started_) {
            started_ = true;
            Look();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Look()
    {
        // Equal sizes mean the frame is not known yet.
        if (window_->frameGeometry().size() != window_->geometry().size()) {
            CenterByOuterSize(window_);
            deleteLater();
            return;
        }
        // About 40 checks 25 ms apart, roughly one second, before giving up without a second
        // centring.
        if (++looks_ > 40) {
            deleteLater();
            return;
        }
        QTimer::singleShot(25, this, [this] { Look(); });
    }

    QWidget* window_;
    bool started_ = false;
    int looks_ = 0;
};

// Return or keypad Enter with no modifier other than the keypad flag itself; Shift+Return does not
// count.
bool IsClickKey(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// One filter shared by all buttons of a window; it reacts only when the watched object is a push
// button.
class EnterClicks final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* button = qobject_cast<QPushButton*>(watched);
            auto* key = static_cast<QKeyEvent*>(event);
            if (button && IsClickKey(key)) {
                if (!key->isAutoRepeat() && button->isEnabled())
                    button->animateClick();
                // The key is consumed even when the button is disabled or the press repeats, so
                // holding Enter clicks once and the key never reaches the button's own handling.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void CenterForm(QWidget* window)
{
    if (window == nullptr)
        return;
    CenterByOuterSize(window);
    // A hidden window gets one helper to centre it again once framed; the name check keeps
    // repeated calls from adding more.
    if (!window->isVisible() &&
        window->findChild<QObject*>(QString::fromLatin1(CenterWhenFramed::kName), Qt::FindDirectChildrenOnly) == nullptr)
        new CenterWhenFramed(window);
}

// Only push buttons present at the call get the filter.
void ClickOnEnter(QWidget* window)
{
    if (window == nullptr)
        return;
    auto* filter = new EnterClicks(window);
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->installEventFilter(filter);
}

bool IsDarkPalette(const QPalette& palette)
{
    // Lightness runs from 0 to 255; a window colour of 0xf0 grey has lightness 240 and counts as
    // light.
    return palette.color(QPalette::Window).lightness() < 128;
}

bool KeepPaletteLight()
{
    // A light palette is left as the system gives it, and only a dark one is replaced; the result
    // tells whether it was.
    if (!IsDarkPalette(QApplication::palette()))
        return false;
    QPalette light(QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::AlternateBase, QColor(0xf6, 0xf9, 0xfc));
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::Button, QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::ButtonText, Qt::black);
    light.setColor(QPalette::ToolTipBase, Qt::white);
    light.setColor(QPalette::ToolTipText, Qt::black);
    light.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    light.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    light.setColor(QPalette::HighlightedText, Qt::white);
    light.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        light.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(light);
    return true;
}

void UseButtonFaceColors(QWidget* window)
{
    if (window == nullptr)
        return;
    PaintWithButtonFace(window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!TakesButtonFace(child))
            continue;
        if (qobject_cast<QGroupBox*>(child->parentWidget()) != nullptr) {
            // Inside a frame the face shows through from the frame, whose
            // style may tint its panel; a fill of our own would stand out
            // as a lighter box around the control.
            child->setBackgroundRole(QPalette::Button);
            child->setAutoFillBackground(false);
        } else {
            PaintWithButtonFace(child);
        }
    }
}

void ApplySkin(QWidget* mainWindow, const QString& programFolder)
{
    if (mainWindow == nullptr)
        return;
    // Without a skin file at this fixed place under the program folder, the window keeps its whole
    // look, colours included, since UseButtonFaceColors runs only after this check.
    const QString path = programFolder + QStringLiteral("/x/o.cjs");
    if (!IsVisibleRegularFile(path))
        return;
    UseButtonFaceColors(mainWindow);
    // Looked up by name among direct children, so repeated calls reuse one engine instead of
    // adding another.
    auto* skin = mainWindow->findChild<SkinFramework*>(QStringLiteral("SkinFramework1"), Qt::FindDirectChildrenOnly);
    if (skin == nullptr) {
        skin = new SkinFramework(mainWindow);
        skin->setObjectName(QStringLiteral("SkinFramework1"));
    }
    // An unreadable skin leaves the window as it is: the calls below then do nothing.
    skin->LoadSkin(path, QString());
    // OR-ing keeps any other option bits already set on a reused engine.
    skin->SetOptions(skin->Options() | SkinFramework::ResolveRelativeUrls);
    skin->SetKeepWindowFonts(true);
    skin->SetTrackSystemPalette(true);
    skin->ApplyWindow(mainWindow);
}

std::optional<QPoint> ReadCursorHotspot(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The 6-byte directory header plus the first 8 bytes of the first entry; fewer bytes mean no
    // usable cursor file.
    const QByteArray head = file.read(14);
    if (head.size() < 14)
        return std::nullopt;
    // Little-endian 16-bit word: bytes 0x10, 0x00 read as 16.
    auto word = [&head](int at) {
        return int(quint8(head[at])) | (int(quint8(head[at + 1])) << 8);
    };
    // ICONDIR: reserved 0, type 2 (cursor), at least one entry.
    if (word(0) != 0 || word(2) != 2 || word(4) < 1)
        return std::nullopt;
    // In a cursor file the first entry's fields at file offsets 10 and 12 hold the hotspot's x and
    // y.
    return QPoint(word(10), word(12));
}

std::optional<QCursor> CustomPointer(const QWidget* window)
{
    if (window == nullptr)
        return std::nullopt;
    const QVariant stored = window->property(kHandCursorProperty);
    // A window without a loaded hand has no such property.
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
    // The hotspot is clamped into the image: (40, 3) on a 32x32 image becomes (31, 3).
    const QPoint spot(qBound(0, hotspot->x(), image.width() - 1), qBound(0, hotspot->y(), image.height() - 1));
    // On a dense screen the file's image of twice the size, where it has one;
    // the hotspot stays where the first image puts it.
    QPixmap hand = QPixmap::fromImage(image);
    // The second image is used only when it is exactly twice the first, for example 64x64 for
    // 32x32.
    if (window->devicePixelRatioF() > 1.0 && reader.imageCount() > 1 && reader.jumpToNextImage()) {
        const QImage sharp = reader.read();
        if (sharp.size() == image.size() * 2) {
            hand = QPixmap::fromImage(sharp);
            hand.setDevicePixelRatio(2.0);
        }
    }
    window->setProperty(kHandCursorProperty, QVariant::fromValue(QCursor(hand, spot.x(), spot.y())));
    // A window already in the custom state is refreshed so the new cursor appears at once.
    if (Pointer(window) == PointerState::Custom)
        SetPointer(window, PointerState::Custom);
    return true;
}

void SetPointer(QWidget* widget, PointerState state)
{
    if (widget == nullptr)
        return;
    // The state belongs to the top-level window, whichever control is passed.
    QWidget* window = widget->window();
    window->setProperty(kPointerProperty, static_cast<int>(state));
    // One pointer for the window and every control on it.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Cursors set on children would hide the window's; clearing them lets the window cursor
        // show over every control.
        if (child->testAttribute(Qt::WA_SetCursor))
            child->unsetCursor();
    }
    window->setCursor(CursorFor(window, state));
}

PointerState Pointer(const QWidget* widget)
{
    if (widget == nullptr)
        return PointerState::Arrow;
    const QWidget* window = widget->window();
    bool ok = false;
    // A missing or non-numeric property, and any unknown number, read as the arrow.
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
    // Deleting the earlier feedback object first keeps one per window, so its arrow areas are
    // replaced rather than added to.
    delete window->findChild<QObject*>(QStringLiteral("hmPointerFeedback"), Qt::FindDirectChildrenOnly);
    new PointerFeedback(window, arrowAreas);
}

} // namespace hm
