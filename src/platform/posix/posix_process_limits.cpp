/*
 * Raises the soft open-file limit to the hard one, and reports the limit in force, capped at 1 <<
 * 20 (1048576) when it is unlimited, larger than that, or unreadable.
 */
#include "platform/process_limits.h"

#include <sys/resource.h>

namespace hm {

void RaiseOpenFileLimit()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max)
        return;
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files); // where it is refused, the old limit stays
}

std::size_t OpenFileLimit()
{
    constexpr std::size_t kPlenty = std::size_t{1} << 20;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < kPlenty)
        return static_cast<std::size_t>(files.rlim_cur);
    return kPlenty;
}

} // namespace hm
