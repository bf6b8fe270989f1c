#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace hm {

// Centres the window on the primary screen by its outer size, frame included.
// Before a window is first shown its frame is not known yet: it is centred
// again once the window system has put the frame around it.
void CenterForm(QWidget* window);

// Where a window of the given outer size goes to sit in the middle of a screen
// of the given size (any unit; halves round down). Negative when the window is
// the larger.
QPoint CenteredPosition(QSize screen, QSize window);

} // namespace hm
