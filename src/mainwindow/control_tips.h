#pragma once

#include <QString>

namespace hm {

class Form1;

// A short sentence of what each button does, and what each list holds, shown
// as the control's tooltip (the lists' on their column header). A screen
// reader hears it as the control's description where none is set: Qt
// describes a widget by its tooltip then, and a list by its header's.
void SetControlTips(Form1& window);

// The tips that follow the window's state: the Start button's while a scan
// runs, and "Send Checked To Recycle Bin"'s by the delete mode set.
QString StartButtonTip(bool scanning);
QString RemovalButtonTip(bool directly);

} // namespace hm
