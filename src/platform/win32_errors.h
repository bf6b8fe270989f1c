#pragma once

// What the Win32 sides of the seams share: error codes as the POSIX errno
// values the seams speak, paths in the long form every call takes, and a
// handle that closes itself.

#include "base/owned.h"

#include <windows.h>

#include <string>

namespace hm {

int ErrnoFromWin32(unsigned long error);

// path (the core's WTF-8) made absolute by GetFullPathNameW, which also
// turns / into \, and prefixed with \\?\ or \\?\UNC\, so that no length
// limit and no name rewriting applies. An errno value when it can't be.
int Win32LongPath(const std::string& path, std::u16string& out);

// A Win32 handle closed when it goes out of scope; null and
// INVALID_HANDLE_VALUE both hold nothing.
struct Win32HandleClose {
    using Value = HANDLE;
    static HANDLE None() { return INVALID_HANDLE_VALUE; }
    void operator()(HANDLE handle) const
    {
        if (handle != nullptr)
            CloseHandle(handle);
    }
};
using OwnedWin32Handle = Owned<Win32HandleClose>;

} // namespace hm
