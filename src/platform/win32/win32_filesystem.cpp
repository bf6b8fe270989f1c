// The file-system seam on Win32. Names cross into UTF-16 and back exactly
// (WTF-8), every path is opened in its long form (\\?\), and folders below
// an open folder are opened relative to its handle (NtCreateFile with a root
// directory), as openat does on POSIX: no path is looked up twice, so a
// folder swapped for a junction between listing and opening is never entered.

#include "platform/filesystem.h"
#include "platform/win32/win32_errors.h"
#include "platform/win32/win32_long_path.h"
#include "base/wtf8.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <string>
#include <vector>

// In ntdll, but left out of the SDK's headers.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apc, PVOID apcContext,
                                               PIO_STATUS_BLOCK io, PVOID buffer, ULONG length,
                                               FILE_INFORMATION_CLASS kind, BOOLEAN single, PUNICODE_STRING mask,
                                               BOOLEAN restart);

namespace hm {
namespace {

HANDLE Native(FileSystem::Handle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

FileSystem::Handle Wrap(HANDLE handle)
{
    return reinterpret_cast<FileSystem::Handle>(handle);
}

EntryType TypeFromAttributes(DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryType::Link; // junction, symbolic link, mount point, cloud file: never entered
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryType::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EntryType::Other;
    return EntryType::RegularFile;
}

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// NtCreateFile's disposition and options, named here since the SDK headers
// leave them to the driver kit.
constexpr ULONG kFileOpen = 1;
constexpr ULONG kDirectoryFile = 0x00000001;
constexpr ULONG kSynchronousIoNonAlert = 0x00000020;
constexpr ULONG kNonDirectoryFile = 0x00000040;
constexpr ULONG kOpenForBackupIntent = 0x00004000;
constexpr ULONG kOpenReparsePoint = 0x00200000;
constexpr NTSTATUS kStatusSharingViolation = static_cast<NTSTATUS>(0xC0000043L);
constexpr NTSTATUS kStatusFileIsADirectory = static_cast<NTSTATUS>(0xC00000BAL);

// Opens name directly inside parent, never following a reparse point. A
// name is never a path, and never names a stream: "x::$INDEX_ALLOCATION"
// would be the folder x under another name.
NTSTATUS OpenRelative(HANDLE parent, const std::u16string& name, ACCESS_MASK access, ULONG share, ULONG options,
                      HANDLE& out)
{
    out = INVALID_HANDLE_VALUE;
    constexpr std::u16string_view kNotInAName(u"\\/:\0", 4);
    if (name.empty() || name.size() > 32767 || name.find_first_of(kNotInAName) != std::u16string::npos ||
        name == u"." || name == u"..")
        return static_cast<NTSTATUS>(0xC0000033L); // STATUS_OBJECT_NAME_INVALID
    UNICODE_STRING unicode;
    unicode.Buffer = const_cast<PWSTR>(reinterpret_cast<const wchar_t*>(name.c_str()));
    unicode.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    unicode.MaximumLength = unicode.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, parent, nullptr);
    IO_STATUS_BLOCK status;
    HANDLE handle = nullptr;
    const NTSTATUS result = NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr, 0, share,
                                         kFileOpen, options | kSynchronousIoNonAlert | kOpenReparsePoint, nullptr, 0);
    if (result >= 0)
        out = handle;
    return result;
}

int ErrnoFromStatus(NTSTATUS status)
{
    return ErrnoFromWin32(RtlNtStatusToDosError(status));
}

int Basics(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    return GetFileInformationByHandle(handle, &info) ? 0 : ErrnoFromWin32(GetLastError());
}

int Delete(HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
        return ErrnoFromWin32(GetLastError());
    return 0;
}

// The object manager's name of what a handle stands for.
int ObjectName(HANDLE handle, std::u16string& out)
{
    std::vector<unsigned char> buffer(4096);
    for (int attempt = 0; attempt < 3; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status = NtQueryObject(handle, ObjectNameInformation, buffer.data(),
                                              static_cast<ULONG>(buffer.size()), &needed);
        if (status >= 0) {
            const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
            out.assign(reinterpret_cast<const char16_t*>(name->Buffer), name->Length / sizeof(char16_t));
            return 0;
        }
        if (needed <= buffer.size())
            return ErrnoFromStatus(status);
        buffer.resize(needed + 64);
    }
    return ENAMETOOLONG;
}

int FinalPath(HANDLE handle, std::u16string& out)
{
    std::u16string path(MAX_PATH, u'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(handle, reinterpret_cast<wchar_t*>(path.data()),
                                                       static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            const DWORD error = GetLastError();
            // Wine's answers stop at MAX_PATH; its object names don't, and
            // they are DOS paths ("\??\C:\x"), unlike Windows' device paths.
            std::u16string name;
            if (error == ERROR_MORE_DATA && ObjectName(handle, name) == 0 && name.rfind(u"\\??\\", 0) == 0) {
                name[1] = u'\\';
                out = std::move(name);
                return 0;
            }
            return ErrnoFromWin32(error);
        }
        if (length < path.size()) {
            path.resize(length);
            out = std::move(path);
            return 0;
        }
        path.assign(length + 1, u'\0');
    }
    return ENAMETOOLONG;
}

bool UnderWine()
{
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// Wine opens the target of one of the host's symbolic links even when asked
// for the link itself, and the handle then hides that there was a link. Its
// listings do show it: the entry name in parent is asked for its attributes,
// through a handle of its own, so that no listing in progress is disturbed.
// Windows keeps the promise of the flag, so the check costs nothing there.
int CheckNotFollowed(HANDLE parent, std::u16string_view name)
{
    if (!UnderWine())
        return 0;
    const HANDLE listing = ReOpenFile(parent, FILE_LIST_DIRECTORY | SYNCHRONIZE, kShareAll, FILE_FLAG_BACKUP_SEMANTICS);
    if (listing == INVALID_HANDLE_VALUE)
        return ErrnoFromWin32(GetLastError());
    UNICODE_STRING mask;
    mask.Buffer = const_cast<PWSTR>(reinterpret_cast<const wchar_t*>(name.data()));
    mask.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    mask.MaximumLength = mask.Length;
    alignas(8) unsigned char buffer[sizeof(FILE_DIRECTORY_INFORMATION) + 2 * 32768];
    IO_STATUS_BLOCK io;
    const NTSTATUS status = NtQueryDirectoryFile(listing, nullptr, nullptr, nullptr, &io, buffer, sizeof buffer,
                                                 FileDirectoryInformation, TRUE, &mask, TRUE);
    CloseHandle(listing);
    if (status < 0)
        return ErrnoFromStatus(status);
    const auto* entry = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(buffer);
    return (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? ELOOP : 0;
}

class Win32FileSystem final : public FileSystem {
public:
    PathStyle Style() const override { return PathStyle::Windows; }

    std::string WindowsFolder() const override { return Folder(GetWindowsDirectoryW); }
    std::string SystemFolder() const override { return Folder(GetSystemDirectoryW); }

    int OpenFolder(const std::string& path, bool followLink, Handle& folder) override
    {
        folder = kNoHandle;
        std::u16string wide;
        if (const int error = Win32LongPath(path, wide))
            return error;
        DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
        if (!followLink)
            flags |= FILE_FLAG_OPEN_REPARSE_POINT;
        OwnedWin32Handle handle(CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()),
                                 FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr,
                                 OPEN_EXISTING, flags, nullptr));
        if (handle.get() == INVALID_HANDLE_VALUE)
            return ErrnoFromWin32(GetLastError());
        BY_HANDLE_FILE_INFORMATION info;
        if (const int error = Basics(handle.get(), info))
            return error;
        if (!followLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return ELOOP;
        if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return ENOTDIR;
        if (!followLink && UnderWine()) {
            if (const int error = CheckNotFollowedByPath(wide))
                return error;
        }
        folder = Wrap(handle.release());
        return 0;
    }

    int CanonicalFolderPath(Handle folder, const std::string& path, std::string& canonical) override
    {
        canonical.clear();
        // Where the handle really ends, links and junctions on the way
        // followed; the text's full path where the system can't tell (Wine
        // past MAX_PATH), and then only if it names the same folder.
        std::u16string final;
        if (FinalPath(Native(folder), final) == 0) {
            canonical = Utf16ToWtf8(ShortForm(final));
            return 0;
        }
        std::u16string full;
        if (const int error = Win32LongPath(path, full))
            return error;
        OwnedWin32Handle again(CreateFileW(reinterpret_cast<const wchar_t*>(full.c_str()), FILE_READ_ATTRIBUTES, kShareAll,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (again.get() == INVALID_HANDLE_VALUE)
            return ErrnoFromWin32(GetLastError());
        BY_HANDLE_FILE_INFORMATION opened;
        BY_HANDLE_FILE_INFORMATION named;
        if (const int error = Basics(Native(folder), opened))
            return error;
        if (const int error = Basics(again.get(), named))
            return error;
        if (opened.dwVolumeSerialNumber != named.dwVolumeSerialNumber ||
            opened.nFileIndexHigh != named.nFileIndexHigh || opened.nFileIndexLow != named.nFileIndexLow)
            return ENOENT; // the text names another folder by now
        while (full.size() > 1 && full.back() == u'\\' && !IsLongRoot(full))
            full.pop_back();
        canonical = Utf16ToWtf8(ShortForm(full));
        return 0;
    }

    // Opens the entry name of parent with every kind of sharing, with its
    // basic information; a reparse point of any kind is refused (ELOOP).
    int OpenEntry(Handle parent, std::string_view name, ACCESS_MASK access, ULONG options, std::u16string& wide,
                  OwnedWin32Handle& handle, BY_HANDLE_FILE_INFORMATION& info)
    {
        if (const int error = Name(name, wide))
            return error;
        HANDLE opened;
        const NTSTATUS status = OpenRelative(Native(parent), wide, access, kShareAll, options, opened);
        if (status < 0)
            return ErrnoFromStatus(status);
        handle.Reset(opened);
        if (const int error = Basics(handle.get(), info))
            return error;
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return ELOOP;
        return 0;
    }

    int OpenSubfolder(Handle parent, std::string_view name, Handle& folder) override
    {
        folder = kNoHandle;
        std::u16string wide;
        OwnedWin32Handle handle;
        BY_HANDLE_FILE_INFORMATION info;
        if (const int error = OpenEntry(parent, name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                        kDirectoryFile | kOpenForBackupIntent, wide, handle, info))
            return error;
        if (const int error = CheckNotFollowed(Native(parent), wide))
            return error;
        folder = Wrap(handle.release());
        return 0;
    }

    int ListFolder(Handle folder, FolderEntryVisitor& visitor) override
    {
        // Big enough that most folders come in one call; on the stack, so
        // every thread has its own.
        alignas(8) unsigned char buffer[64 * 1024];
        FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;
        FolderEntry entry;
        std::string name;
        while (true) {
            if (!GetFileInformationByHandleEx(Native(folder), kind, buffer, sizeof buffer)) {
                const DWORD error = GetLastError();
                // Some file systems say "not found" for a folder with nothing
                // in it, not even "." (the top of a drive).
                if (error == ERROR_NO_MORE_FILES ||
                    (error == ERROR_FILE_NOT_FOUND && kind == FileFullDirectoryRestartInfo))
                    return 0;
                return ErrnoFromWin32(error);
            }
            kind = FileFullDirectoryInfo;
            for (std::size_t at = 0;;) {
                const auto* info = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer + at);
                const std::u16string_view units(reinterpret_cast<const char16_t*>(info->FileName),
                                                info->FileNameLength / sizeof(char16_t));
                if (units != u"." && units != u"..") {
                    name.clear();
                    AppendWtf8(name, units);
                    entry.name = name;
                    entry.type = TypeFromAttributes(info->FileAttributes);
                    entry.hidden = (info->FileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
                    entry.sizeKnown = true;
                    entry.size = static_cast<std::uint64_t>(info->EndOfFile.QuadPart);
                    entry.timeKnown = true;
                    entry.modified = SecondsSince1970(static_cast<std::uint64_t>(info->LastWriteTime.QuadPart));
                    visitor.Entry(entry);
                }
                if (info->NextEntryOffset == 0)
                    break;
                at += info->NextEntryOffset;
            }
            if (!visitor.MoreWanted())
                return ECANCELED;
        }
    }

    int Inspect(Handle folder, std::string_view name, EntryInfo& info) override
    {
        std::u16string wide;
        if (const int error = Name(name, wide))
            return error;
        HANDLE opened;
        const NTSTATUS status =
            OpenRelative(Native(folder), wide, FILE_READ_ATTRIBUTES, kShareAll, kOpenForBackupIntent, opened);
        if (status < 0)
            return ErrnoFromStatus(status);
        OwnedWin32Handle handle(opened);
        BY_HANDLE_FILE_INFORMATION basics;
        if (const int error = Basics(handle.get(), basics))
            return error;
        info.type = CheckNotFollowed(Native(folder), wide) == ELOOP
                        ? EntryType::Link
                        : TypeFromAttributes(basics.dwFileAttributes);
        info.size = (static_cast<std::uint64_t>(basics.nFileSizeHigh) << 32) | basics.nFileSizeLow;
        info.modified = SecondsSince1970((static_cast<std::uint64_t>(basics.ftLastWriteTime.dwHighDateTime) << 32) |
                                         basics.ftLastWriteTime.dwLowDateTime);
        return 0;
    }

    int ReadSmallFile(Handle folder, std::string_view name, std::size_t limit, std::string& content) override
    {
        content.clear();
        std::u16string wide;
        if (const int error = Name(name, wide))
            return error;
        HANDLE opened;
        const NTSTATUS status = OpenRelative(Native(folder), wide, FILE_READ_DATA | FILE_READ_ATTRIBUTES, kShareAll,
                                             kNonDirectoryFile, opened);
        if (status == kStatusFileIsADirectory)
            return EINVAL;
        if (status < 0)
            return ErrnoFromStatus(status);
        OwnedWin32Handle handle(opened);
        BY_HANDLE_FILE_INFORMATION info;
        if (const int error = Basics(handle.get(), info))
            return error;
        if (TypeFromAttributes(info.dwFileAttributes) != EntryType::RegularFile)
            return EINVAL;
        if (const int error = CheckNotFollowed(Native(folder), wide))
            return error == ELOOP ? EINVAL : error;
        char buffer[4096];
        while (true) {
            DWORD got = 0;
            if (!::ReadFile(handle.get(), buffer, sizeof buffer, &got, nullptr)) {
                content.clear();
                return ErrnoFromWin32(GetLastError());
            }
            if (got == 0)
                return 0;
            if (content.size() + got > limit) {
                content.clear();
                return EFBIG;
            }
            content.append(buffer, got);
        }
    }

    void CloseFolder(Handle folder) override
    {
        if (folder != kNoHandle && folder != 0)
            CloseHandle(Native(folder));
    }

    std::string DescribeError(int error) const override
    {
        // The C runtime knows no text for the values it lacks itself.
        switch (error) {
        case ELOOP: return "Too many levels of symbolic links";
        case ENOTSUP: return "Operation not supported";
        case ENOSYS: return "Function not implemented";
        default: return std::strerror(error); // per thread, so safe from any
        }
    }

    int Identify(Handle folder, FolderIdentity& identity) override
    {
        identity = {};
        BY_HANDLE_FILE_INFORMATION info;
        if (const int error = Basics(Native(folder), info))
            return error;
        identity.device = info.dwVolumeSerialNumber;
        identity.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        // Each volume is its own mount: a folder on another volume than its
        // parent is a mount point's target. Reparse points are never opened
        // below a root, so the volume tells all there is.
        identity.mountId = info.dwVolumeSerialNumber;
        identity.mountRoot = IsVolumeRoot(Native(folder));
        identity.changed = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime);
        return 0;
    }

    // Every ListFolder begins at the first entry (FileFullDirectoryRestartInfo).
    int RewindFolder(Handle folder) override
    {
        (void)folder;
        return 0;
    }

    int OpenParent(Handle folder, Handle& parent) override
    {
        parent = kNoHandle;
        std::u16string path;
        if (const int error = FinalPath(Native(folder), path))
            return error;
        // The top of a volume ("\\?\C:\", "\\?\UNC\server\share") has no parent.
        const std::size_t cut = path.find_last_of(u'\\');
        if (cut == std::u16string::npos || IsLongRoot(path))
            return ENOENT;
        const std::u16string up = LongParent(path, cut);
        OwnedWin32Handle handle(CreateFileW(reinterpret_cast<const wchar_t*>(up.c_str()),
                                 FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (handle.get() == INVALID_HANDLE_VALUE)
            return ErrnoFromWin32(GetLastError());
        BY_HANDLE_FILE_INFORMATION info;
        if (const int error = Basics(handle.get(), info))
            return error;
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return ELOOP;
        if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return ENOTDIR;
        parent = Wrap(handle.release());
        return 0;
    }

    int RemoveEmptySubfolder(Handle parent, std::string_view name) override
    {
        std::u16string wide;
        OwnedWin32Handle handle;
        BY_HANDLE_FILE_INFORMATION info;
        if (const int error =
                OpenEntry(parent, name, DELETE | FILE_READ_ATTRIBUTES, kOpenForBackupIntent, wide, handle, info))
            return error;
        if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return ENOTDIR;
        if (const int error = CheckNotFollowed(Native(parent), wide))
            return error;
        // The file system itself refuses a folder that isn't empty.
        return Delete(handle.get());
    }

    FileRemoval RemoveZeroByteFile(Handle parent, std::string_view name) override
    {
        return RemoveUnheldFile(parent, name, /*zeroBytesOnly=*/true);
    }

    FileRemoval RemoveJunkFile(Handle parent, std::string_view name) override
    {
        return RemoveUnheldFile(parent, name, /*zeroBytesOnly=*/false);
    }

    FileRemoval RemoveUnheldFile(Handle parent, std::string_view name, bool zeroBytesOnly)
    {
        std::u16string wide;
        if (const int error = Name(name, wide))
            return {FileRemoval::Outcome::Failed, error};
        // No sharing: the open fails while any other program has the file
        // open, and nobody can open it while this handle lives, so the size
        // read below is the size it has when it goes.
        HANDLE opened;
        const NTSTATUS status = OpenRelative(Native(parent), wide, DELETE | FILE_READ_ATTRIBUTES | FILE_READ_DATA, 0,
                                             kNonDirectoryFile, opened);
        if (status == kStatusSharingViolation)
            return {FileRemoval::Outcome::HeldOpen, EBUSY};
        if (status == kStatusFileIsADirectory)
            return {FileRemoval::Outcome::NotRegular, EISDIR};
        if (status < 0) {
            const int error = ErrnoFromStatus(status);
            if (error == ENOENT)
                return {FileRemoval::Outcome::Gone, error};
            return {FileRemoval::Outcome::Failed, error};
        }
        OwnedWin32Handle handle(opened);
        BY_HANDLE_FILE_INFORMATION info;
        if (const int error = Basics(handle.get(), info))
            return {FileRemoval::Outcome::Failed, error};
        if (TypeFromAttributes(info.dwFileAttributes) != EntryType::RegularFile)
            return {FileRemoval::Outcome::NotRegular, 0};
        if (const int error = CheckNotFollowed(Native(parent), wide))
            return {error == ELOOP ? FileRemoval::Outcome::NotRegular : FileRemoval::Outcome::Failed, error};
        if (zeroBytesOnly && (info.nFileSizeHigh != 0 || info.nFileSizeLow != 0))
            return {FileRemoval::Outcome::HasContent, 0};
        if (const int error = Delete(handle.get()))
            return {FileRemoval::Outcome::Failed, error};
        return {FileRemoval::Outcome::Removed, 0};
    }

private:
    // A file time (100 ns steps since 1601) in seconds since 1970.
    static std::int64_t SecondsSince1970(std::uint64_t fileTime)
    {
        return static_cast<std::int64_t>(fileTime / 10000000u) - 11644473600LL;
    }

    template <typename Ask>
    static std::string Folder(Ask ask)
    {
        wchar_t buffer[MAX_PATH + 1];
        const UINT length = ask(buffer, MAX_PATH + 1);
        if (length == 0 || length > MAX_PATH)
            return {};
        return Utf16ToWtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
    }

    // One name, never a path: a separator in it would reach another folder.
    static int Name(std::string_view name, std::u16string& wide)
    {
        std::optional<std::u16string> converted = Wtf8ToUtf16(name);
        if (!converted)
            return EILSEQ;
        wide = std::move(*converted);
        return 0;
    }

    // For a folder opened by path: the handle must be the last name of the
    // path inside the folder the rest of the path leads to.
    static int CheckNotFollowedByPath(const std::u16string& longPath)
    {
        std::u16string path = longPath;
        while (!IsLongRoot(path) && !path.empty() && path.back() == u'\\')
            path.pop_back();
        if (IsLongRoot(path))
            return 0;
        const std::size_t cut = path.find_last_of(u'\\');
        const std::u16string up = LongParent(path, cut);
        OwnedWin32Handle parent(CreateFileW(reinterpret_cast<const wchar_t*>(up.c_str()), FILE_READ_ATTRIBUTES, kShareAll,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (parent.get() == INVALID_HANDLE_VALUE)
            return ErrnoFromWin32(GetLastError());
        return CheckNotFollowed(parent.get(), std::u16string_view(path).substr(cut + 1));
    }

    // "\\?\C:\x" as a user writes it, "C:\x"; "\\?\UNC\server\share" as "\\server\share".
    static std::u16string ShortForm(const std::u16string& path)
    {
        if (path.rfind(u"\\\\?\\UNC\\", 0) == 0)
            return u"\\\\" + path.substr(8);
        if (path.rfind(u"\\\\?\\", 0) == 0 && path.size() >= 6 && path[5] == u':')
            return path.substr(4);
        return path;
    }

    // "\\?\C:\" or "\\?\UNC\server\share\": the top of a volume.
    static bool IsLongRoot(const std::u16string& path)
    {
        if (path.rfind(u"\\\\?\\UNC\\", 0) == 0) {
            const std::size_t server = path.find(u'\\', 8);
            if (server == std::u16string::npos)
                return true;
            const std::size_t share = path.find(u'\\', server + 1);
            return share == std::u16string::npos || share + 1 == path.size();
        }
        if (path.rfind(u"\\\\?\\", 0) == 0) {
            const std::size_t rest = path.find(u'\\', 4);
            return rest == std::u16string::npos || rest + 1 == path.size();
        }
        return false;
    }

    // The folder above a long path whose last separator is at cut; the top
    // of a volume keeps its closing separator ("\\?\C:\").
    static std::u16string LongParent(const std::u16string& path, std::size_t cut)
    {
        std::u16string up = path.substr(0, cut);
        if (IsLongRoot(up + u'\\'))
            up += u'\\';
        return up;
    }

    static bool IsVolumeRoot(HANDLE handle)
    {
        std::u16string path;
        return FinalPath(handle, path) == 0 && IsLongRoot(path);
    }
};

} // namespace

FileSystem& NativeFileSystem()
{
    static Win32FileSystem fileSystem;
    return fileSystem;
}

} // namespace hm
