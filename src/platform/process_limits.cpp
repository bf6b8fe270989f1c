#include "platform/process_limits.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace hm {

void RaiseOpenFileLimit()
{
#ifndef _WIN32
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max)
        return;
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files); // where it is refused, the old limit stays
#endif
}

} // namespace hm
