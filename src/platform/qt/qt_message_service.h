#pragma once

#include "platform/message_box.h"

namespace hm {

// How wide a message box is at least, so that the window manager shows its
// whole title: the title in a bold title-bar font, plus room for the title
// bar's buttons and margins.
inline constexpr int kTitleBarButtonsRoom = 150;
int MessageBoxMinimumWidth(const QString& title);

class QtMessageService final : public MessageService {
public:
    Answer Show(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                Icon icon) override;
};

} // namespace hm
