#pragma once

class QWidget;

namespace hm {

// Enter and keypad Enter on a focused push button of the window click it,
// as Space does.
void ClickOnEnter(QWidget* window);

} // namespace hm
