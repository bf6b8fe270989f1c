#pragma once

// Win32 error codes as the POSIX errno values the seams speak.

namespace hm {

int ErrnoFromWin32(unsigned long error);

} // namespace hm
