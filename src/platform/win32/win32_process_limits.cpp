#include "platform/process_limits.h"

namespace hm {

// Windows sets no limit on open files that a scan could reach.
void RaiseOpenFileLimit() {}

std::size_t OpenFileLimit()
{
    return std::size_t{1} << 20;
}

} // namespace hm
