#include "presentation/app_icon.h"

// The resource lives in a static library: register it explicitly, outside
// any namespace, or the linker may drop it.
static void InitArtwork()
{
    Q_INIT_RESOURCE(hollowmere);
}

namespace hm {

QIcon ApplicationIcon()
{
    static const bool registered = (InitArtwork(), true);
    (void)registered;
    QIcon icon;
    icon.addFile(QStringLiteral(":/hollowmere/icon.png"));
    icon.addFile(QStringLiteral(":/hollowmere/icon-64.png"));
    icon.addFile(QStringLiteral(":/hollowmere/icon-128.png")); // 64 at twice the density
    return icon;
}

} // namespace hm
