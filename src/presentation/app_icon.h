#pragma once

#include <QIcon>

namespace hm {

// The program's icon, for the caption bar and the task bar.
QIcon ApplicationIcon();

} // namespace hm
