/*
 * Turns a WTF-8 path into an absolute UTF-16 path in extended-length form, or returns an errno
 * value. Empty input gives ENOENT, and input that is not valid WTF-8 gives EILSEQ.
 */
#include "platform/win32/win32_long_path.h"

#include "base/wtf8.h"
#include "platform/win32/win32_errors.h"

#include <windows.h>

#include <cerrno>
#include <optional>

namespace hm {

int Win32LongPath(const std::string& path, std::u16string& out)
{
    if (path.empty())
        return ENOENT;
    std::optional<std::u16string> wide = Wtf8ToUtf16(path);
    if (!wide)
        return EILSEQ;
    // An embedded NUL would cut the string short once it reaches the Windows API, so the path is
    // refused instead.
    if (wide->find(u'\0') != std::u16string::npos)
        return EINVAL;
    // Input that already carries the prefix is passed through unchanged, skipping normalization.
    if (wide->rfind(u"\\\\?\\", 0) == 0) {
        out = std::move(*wide);
        return 0;
    }
    const auto* in = reinterpret_cast<const wchar_t*>(wide->c_str());
    std::u16string full(MAX_PATH, u'\0');
    // When the buffer is too small, GetFullPathNameW returns the size it needs, including the
    // terminator. For example, a 300-character result first returns 301, the buffer becomes 301,
    // and the next call returns 300.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = GetFullPathNameW(in, static_cast<DWORD>(full.size()),
                                              reinterpret_cast<wchar_t*>(full.data()), nullptr);
        if (length == 0)
            return ErrnoFromWin32(GetLastError());
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.assign(length, u'\0');
    }
    // Device and extended prefixes are kept as they are, \\server\share becomes
    // \\?\UNC\server\share, and C:\x becomes \\?\C:\x.
    if (full.rfind(u"\\\\?\\", 0) == 0 || full.rfind(u"\\\\.\\", 0) == 0)
        out = full;
    else if (full.rfind(u"\\\\", 0) == 0)
        out = u"\\\\?\\UNC\\" + full.substr(2);
    else
        out = u"\\\\?\\" + full;
    return 0;
}

} // namespace hm
