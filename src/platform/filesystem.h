#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hm {

// How paths are spelled on a file system: the separator, and which rules of
// the system-directory test apply.
enum class PathStyle : std::uint8_t { Posix, Windows };

constexpr char Separator(PathStyle style)
{
    return style == PathStyle::Windows ? '\\' : '/';
}

// What an entry of a folder is. Only Folder is ever entered; everything else
// counts as a file, and only a RegularFile can be a zero-byte file.
enum class EntryType : std::uint8_t {
    Unknown,     // the listing didn't say; ask Inspect
    Folder,      // a real folder, not a link to one
    RegularFile,
    Link,        // symbolic link or junction, whatever it points to
    Other,       // device, socket, fifo, ...
};

// One entry as a listing hands it out. name is valid only during the call and
// is followed by a NUL byte (name.data()[name.size()] == '\0').
struct FolderEntry {
    std::string_view name;
    EntryType type = EntryType::Unknown;
    bool hidden = false;    // the platform's hidden mark (POSIX: the name begins with '.')
    bool sizeKnown = false; // the listing already gave the size
    std::uint64_t size = 0;
};

struct EntryInfo {
    EntryType type = EntryType::Unknown;
    std::uint64_t size = 0;
};

class FolderEntryVisitor {
public:
    virtual void Entry(const FolderEntry& entry) = 0;

protected:
    ~FolderEntryVisitor() = default;
};

// The file-system seam of the scan engine: how folders are opened and listed.
// The native implementation reads POSIX directories; tests wrap it to inject
// failures. A FindFirstFileExW implementation fits the same calls, with a
// handle standing for an open search path.
//
// Errors are POSIX errno values (0 = success); DescribeError turns one into
// the system's description. All calls may come from several threads at once,
// each handle used by one call at a time except for OpenSubfolder and Inspect,
// which may share a parent handle.
class FileSystem {
public:
    using Handle = std::intptr_t;
    static constexpr Handle kNoHandle = -1;

    virtual ~FileSystem() = default;

    virtual PathStyle Style() const { return PathStyle::Posix; }
    // The Windows folder and the system folder, for the Windows style of the
    // system-directory test; empty where the platform has none.
    virtual std::string WindowsFolder() const { return {}; }
    virtual std::string SystemFolder() const { return {}; }

    // Opens a folder by path. With followLink false, a link at path itself is
    // refused (ELOOP or ENOTDIR) instead of followed.
    virtual int OpenFolder(const std::string& path, bool followLink, Handle& folder) = 0;
    // Opens the folder named name directly inside parent; never follows a
    // link (ELOOP or ENOTDIR when name is not a real folder any more).
    // name must be NUL-terminated.
    virtual int OpenSubfolder(Handle parent, std::string_view name, Handle& folder) = 0;
    // Hands every entry of folder except "." and ".." to visitor.
    virtual int ListFolder(Handle folder, FolderEntryVisitor& visitor) = 0;
    // Type and size of the entry name inside folder, without following a link.
    virtual int Inspect(Handle folder, std::string_view name, EntryInfo& info) = 0;
    virtual void CloseFolder(Handle folder) = 0;

    virtual std::string DescribeError(int error) const = 0;
};

// The machine's own file system.
FileSystem& NativeFileSystem();

} // namespace hm
