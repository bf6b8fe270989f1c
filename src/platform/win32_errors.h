#pragma once

// What the Win32 sides of the seams share: error codes as the POSIX errno
// values the seams speak, and paths in the long form every call takes.

#include <string>

namespace hm {

int ErrnoFromWin32(unsigned long error);

// path (the core's WTF-8) made absolute by GetFullPathNameW, which also
// turns / into \, and prefixed with \\?\ or \\?\UNC\, so that no length
// limit and no name rewriting applies. An errno value when it can't be.
int Win32LongPath(const std::string& path, std::u16string& out);

} // namespace hm
