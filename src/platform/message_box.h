#pragma once

#include <QString>

class QWidget;

namespace hm {

// Message boxes and questions. Tests answer them through a fake.
class MessageService {
public:
    enum class Icon { None, Exclamation };
    // YesNoDefaultNo: No is the default button, so Enter and Escape answer No.
    enum class Buttons { Ok, YesNo, YesNoDefaultNo };
    enum class Answer { Ok, Yes, No };

    virtual ~MessageService() = default;
    virtual Answer Show(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                        Icon icon) = 0;

    // An ordinary message: OK only, no icon.
    void Inform(QWidget* parent, const QString& title, const QString& text)
    {
        Show(parent, title, text, Buttons::Ok, Icon::None);
    }
    // A question with Yes and No, no icon; true for Yes.
    bool Ask(QWidget* parent, const QString& title, const QString& text)
    {
        return Show(parent, title, text, Buttons::YesNo, Icon::None) == Answer::Yes;
    }
    // A question whose Yes can't be undone: the warning icon, and No unless
    // Yes is chosen on purpose; true for Yes.
    bool AskBeforeHarm(QWidget* parent, const QString& title, const QString& text)
    {
        return Show(parent, title, text, Buttons::YesNoDefaultNo, Icon::Exclamation) == Answer::Yes;
    }
};

} // namespace hm
