/*
 * Lets Enter and keypad Enter click the focused push button of a window, as Space does. A single
 * EnterClicks filter, owned by the window, is installed on every push button the window holds at
 * the time of the call; buttons added afterwards get none.
 */
#include "presentation/click_on_enter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace hm {
namespace {

bool IsClickKey(const QKeyEvent* key)
{
    // The keypad modifier is masked out so keypad Enter counts; any other modifier, such as
    // Ctrl+Enter, passes through.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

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
                // The key is swallowed even when it is auto-repeated or the button is disabled, so
                // holding Enter clicks only once and the key never reaches the button or its
                // parents.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void ClickOnEnter(QWidget* window)
{
    if (window == nullptr)
        return;
    auto* filter = new EnterClicks(window);
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->installEventFilter(filter);
}

} // namespace hm
