#pragma once

class QFont;

namespace hm {

// Arial, bold, at the given point size: the face of every list, label and
// button of the program's windows.
QFont BoldArial(double points);

} // namespace hm
