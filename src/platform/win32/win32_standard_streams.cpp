#include "platform/standard_streams.h"

namespace hm {

// Files are opened as handles here, which never take a standard stream's
// place: nothing needs doing.
ClosedStandardStreams OpenClosedStandardStreams()
{
    return {};
}

} // namespace hm
