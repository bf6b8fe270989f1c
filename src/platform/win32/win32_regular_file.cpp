/*
 * Reads a whole file into memory up to a byte cap. Each refusal, whether the target is not a
 * regular file, cannot be opened, cannot be read or is too large, comes back as an outcome with a
 * message. Both reading and the folder test go through Win32LongPath, so long paths work. The
 * share flags let other processes write, rename or delete the file while it is open.
 */
#include "platform/regular_file.h"

#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_long_path.h"

#include <windows.h>

#include <cstring>

namespace hm {
namespace {

// Maps the Win32 code to errno first, so messages match the C library's wording.
std::string Reason(unsigned long error)
{
    return std::strerror(ErrnoFromWin32(error));
}

// The attributes of what path names, links followed; false when nothing is there.
bool Attributes(const std::string& path, DWORD& attributes)
{
    std::u16string wide;
    // An empty path or a conversion failure counts as nothing being there.
    if (path.empty() || Win32LongPath(path, wide) != 0)
        return false;
    attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(wide.c_str()));
    return attributes != INVALID_FILE_ATTRIBUTES;
}

} // namespace

RegularFileRead ReadRegularFile(const std::string& path, std::uint64_t maxBytes)
{
    using Outcome = RegularFileRead::Outcome;
    std::u16string wide;
    if (const int error = Win32LongPath(path, wide))
        return RefusedRead(Outcome::CannotOpen, std::strerror(error));
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW without backup semantics fails on a folder. The attribute check turns that case
    // into NotRegular, while every other failure keeps the original error code.
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DWORD attributes = 0;
        if (Attributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return RefusedRead(Outcome::NotRegular, NotRegularFileText(path));
        return RefusedRead(Outcome::CannotOpen, Reason(error));
    }
    // From here on, the handle is closed on every return.
    const OwnedWin32Handle closer(file);
    // A pipe, console or device opened by name is no list file.
    if (GetFileType(file) != FILE_TYPE_DISK)
        return RefusedRead(Outcome::NotRegular, NotRegularFileText(path));
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return RefusedRead(Outcome::ReadFailed, Reason(GetLastError()));
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return RefusedRead(Outcome::NotRegular, NotRegularFileText(path));
    // For example, high 1 and low 0 give 4294967296 bytes.
    const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Built once, because both the size check and the read loop can refuse with it.
    const std::string tooLarge = TooLargeFileText(path, maxBytes);
    if (size > maxBytes)
        return RefusedRead(Outcome::TooLarge, tooLarge);

    RegularFileRead read;
    // Reserving is only a hint taken from the reported size, and the loop enforces the real cap.
    read.content.reserve(static_cast<std::size_t>(size));
    char chunk[65536];
    while (true) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr))
            return RefusedRead(Outcome::ReadFailed, Reason(GetLastError()));
        // A successful read of zero bytes marks the end of the file.
        if (got == 0)
            break;
        // The file may grow while it is read.
        if (read.content.size() + got > maxBytes)
            return RefusedRead(Outcome::TooLarge, tooLarge);
        read.content.append(chunk, got);
    }
    read.outcome = Outcome::Read;
    return read;
}

bool IsExistingFolder(const std::string& path)
{
    DWORD attributes = 0;
    return Attributes(path, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace hm
