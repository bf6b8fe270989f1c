#include "platform/process_memory.h"

// Any C library header first: it says which C library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hm {

void KeepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    // glibc's own starting threshold, fixed: setting it turns off the raising.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // Elsewhere the system heap hands large blocks back by itself.
}

void GiveBackFreeMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace hm
