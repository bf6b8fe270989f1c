/*
 * Builds a bold Arial font at any fractional point size, such as 9 for the splash check box.
 */
#include "presentation/window_font.h"

#include <QFont>
#include <QString>

namespace hm {

QFont BoldArial(double points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace hm
