#pragma once

// What the Win32 sides of the seams share: error codes as the POSIX errno
// values the seams speak, and a handle that closes itself. Paths in the long
// form every call takes: win32_long_path.h.

#include "base/owned.h"

#include <windows.h>

#include <string>

namespace hm {

int ErrnoFromWin32(unsigned long error);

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
