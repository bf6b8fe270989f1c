#pragma once

#include "base/owned.h"
#include "base/path_style.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace hm {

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
    bool timeKnown = false; // the listing already gave the modification time
    std::int64_t modified = 0; // seconds since 1970-01-01 UTC
};

struct EntryInfo {
    EntryType type = EntryType::Unknown;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // seconds since 1970-01-01 UTC
};

// Which folder a handle stands for, for comparing two handles and for
// telling where one mount ends and the next begins.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t mountId = 0; // 0 where the platform can't tell
    bool mountRoot = false;    // the folder is the root of a mount (a bind mount too)
    bool pseudoFileSystem = false; // proc, sysfs, cgroup, devpts, ...: the kernel's, not the user's
    // When an entry of the folder last came, went or was renamed (POSIX: its
    // ctime; Windows: its last-write time), in the system's own units: only
    // ever compared with another of the same folder. 0 where unknown.
    std::int64_t changed = 0;

    bool SameFolder(const FolderIdentity& other) const { return device == other.device && inode == other.inode; }
};

// What became of a zero-byte file that removal tried to take.
struct FileRemoval {
    enum class Outcome : std::uint8_t {
        Removed,
        HasContent, // not 0 bytes (any more)
        NotRegular, // a link, a folder or anything else by now
        HeldOpen,   // another program has it open
        OpenedMeanwhile, // another program opened it while it was about to go; it stays
        Unproven,   // whether another program holds it open can't be told here
        Gone,       // nothing by that name any more
        Failed,
    };
    Outcome outcome = Outcome::Failed;
    int error = 0; // with Unproven and Failed: why
};

class FolderEntryVisitor {
public:
    virtual void Entry(const FolderEntry& entry) = 0;
    // Asked between the batches of a listing: once false, the listing ends
    // with ECANCELED instead of asking the system for more.
    virtual bool MoreWanted() const { return true; }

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
// which may share a parent handle, also with a RewindFolder and ListFolder
// that read it again.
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
    // The canonical path of folder, just opened from path: absolute, with
    // ".", ".." and repeated separators resolved and every link on the way
    // followed, so that it names where the folder really is. POSIX asks the
    // open handle; a Windows file system may use the handle
    // (GetFinalPathNameByHandleW) or the text (GetFullPathNameW). ENOSYS
    // where the file system can't tell.
    virtual int CanonicalFolderPath(Handle folder, const std::string& path, std::string& canonical)
    {
        (void)folder;
        (void)path;
        canonical.clear();
        return ENOSYS;
    }
    // Where the open folder lies now, as the system tells it from the handle
    // alone (no text to go by): an absolute path as CanonicalFolderPath
    // gives. An error where it can't tell (a path longer than it gives).
    virtual int FolderPathNow(Handle folder, std::string& path) { return CanonicalFolderPath(folder, {}, path); }
    // The name of the kernel's own file system that folder lies on (proc,
    // sysfs, ...: views of the running system, not the user's files), or
    // empty. A scan never enters one below a root, and refuses a root on one.
    virtual std::string PseudoFileSystemOf(Handle folder)
    {
        (void)folder;
        return {};
    }
    // Opens the folder named name directly inside parent; never follows a
    // link (ELOOP or ENOTDIR when name is not a real folder any more).
    // name must be NUL-terminated.
    virtual int OpenSubfolder(Handle parent, std::string_view name, Handle& folder) = 0;
    // OpenSubfolder for a walk that must know where mounts begin: also says
    // whether the folder may be the root of another mount than parent's.
    // Where the open itself can't tell, the answer is maybe, and the caller
    // asks Identify.
    virtual int OpenSubfolderWithinMount(Handle parent, std::string_view name, Handle& folder,
                                         bool& mayBeMountRoot)
    {
        mayBeMountRoot = true;
        return OpenSubfolder(parent, name, folder);
    }
    // Hands every entry of folder except "." and ".." to visitor. A listing
    // the system interrupted ends with EINTR or EAGAIN, and called again on
    // the same handle goes on where it ended (no entry given twice); whether
    // and how often to call again is the caller's choice.
    virtual int ListFolder(Handle folder, FolderEntryVisitor& visitor) = 0;
    // Type and size of the entry name inside folder, without following a link.
    virtual int Inspect(Handle folder, std::string_view name, EntryInfo& info) = 0;
    virtual void CloseFolder(Handle folder) = 0;
    // Reads the regular file name inside folder, never following a link and
    // never opening anything else (a fifo or a device stays closed): its
    // bytes into content, EFBIG when it is longer than limit. For the few
    // rules that read what another program wrote (.gitmodules).
    virtual int ReadSmallFile(Handle folder, std::string_view name, std::size_t limit, std::string& content)
    {
        (void)folder;
        (void)name;
        (void)limit;
        content.clear();
        return ENOSYS;
    }

    virtual std::string DescribeError(int error) const = 0;

    // ---- What removal needs beyond reading. Defaults say ENOSYS, so a file
    // system that can only be read (most test fakes) still fits.

    // Which folder an open handle is and which mount it lies on. A folder
    // whose mountId differs from its parent's, or with mountRoot set, is the
    // root of a mount: removal never goes into it.
    virtual int Identify(Handle folder, FolderIdentity& identity)
    {
        (void)folder;
        identity = {};
        return ENOSYS;
    }
    // Makes the next ListFolder of folder begin at its first entry again.
    virtual int RewindFolder(Handle folder)
    {
        (void)folder;
        return ENOSYS;
    }
    // Opens the folder that holds folder (its ".."), never following a link.
    // The caller checks with Identify that it is the folder it came from.
    virtual int OpenParent(Handle folder, Handle& parent)
    {
        (void)folder;
        parent = kNoHandle;
        return ENOSYS;
    }
    // Removes the folder name inside parent; only ever an empty folder, and
    // never a link (ENOTEMPTY or EEXIST when something lies in it).
    virtual int RemoveEmptySubfolder(Handle parent, std::string_view name)
    {
        (void)parent;
        (void)name;
        return ENOSYS;
    }
    // Removes the regular file name inside parent only while it is 0 bytes
    // long and no other program has it open, proven on the file itself right
    // before it goes (POSIX: a write lease; Windows: a handle with no sharing).
    virtual FileRemoval RemoveZeroByteFile(Handle parent, std::string_view name)
    {
        (void)parent;
        (void)name;
        return {FileRemoval::Outcome::Failed, ENOSYS};
    }
    // RemoveZeroByteFile for a file of any size (a junk file the user asked
    // to go with its folder): the same proofs that no other program holds it.
    virtual FileRemoval RemoveJunkFile(Handle parent, std::string_view name)
    {
        (void)parent;
        (void)name;
        return {FileRemoval::Outcome::Failed, ENOSYS};
    }
};

// A folder handle of a FileSystem, closed when it goes out of scope.
struct FolderClose {
    using Value = FileSystem::Handle;
    static Value None() { return FileSystem::kNoHandle; }
    void operator()(Value folder) const { fileSystem->CloseFolder(folder); }
    FileSystem* fileSystem = nullptr;
};
class OwnedHandle : public Owned<FolderClose> {
public:
    explicit OwnedHandle(FileSystem& fileSystem, FileSystem::Handle handle = FileSystem::kNoHandle)
        : Owned(handle, FolderClose{&fileSystem})
    {
    }
};

// The machine's own file system.
FileSystem& NativeFileSystem();

#ifndef _WIN32
// For tests: where RemoveZeroByteFile of the machine's own file system
// stands while it holds the file's write lease, so that a test can act there:
// the lease is held (Leased) and the file's name is moved aside
// (MovedAside). file is the descriptor the lease is held on.
enum class LeaseStep : std::uint8_t { Leased, MovedAside };
using LeaseStepSeam = void (*)(LeaseStep step, int file);
void SetLeaseStepSeam(LeaseStepSeam seam);
#endif

} // namespace hm
