#include "presentation/center_form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace hm {
namespace {

int FloorHalf(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}


void CenterByOuterSize(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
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
        if (watched == window_ && event->type() == QEvent::Show && !started_) {
            started_ = true;
            Look();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Look()
    {
        if (window_->frameGeometry().size() != window_->geometry().size()) {
            CenterByOuterSize(window_);
            deleteLater();
            return;
        }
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

} // namespace

QPoint CenteredPosition(QSize screen, QSize window)
{
    return {FloorHalf(screen.width() - window.width()), FloorHalf(screen.height() - window.height())};
}

void CenterForm(QWidget* window)
{
    if (window == nullptr)
        return;
    CenterByOuterSize(window);
    if (!window->isVisible() &&
        window->findChild<QObject*>(QString::fromLatin1(CenterWhenFramed::kName), Qt::FindDirectChildrenOnly) == nullptr)
        new CenterWhenFramed(window);
}


} // namespace hm
