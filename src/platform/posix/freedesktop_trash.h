#pragma once

// The freedesktop.org trash, written here rather than through GIO so that
// trashing many folders of one name stays linear (GIO tries name, name.2,
// name.3, ... from the start for every folder).
//
// Where an entry goes:
// - the home trash, $XDG_DATA_HOME/Trash (~/.local/share/Trash when the
//   variable is unset or not absolute), when the entry lies on the same file
//   system; created when missing, every new folder with mode 0700;
// - otherwise the trash at the top of the entry's mount: $top/.Trash/$uid when
//   $top/.Trash is a real folder with the sticky bit, else $top/.Trash-$uid
//   (a real folder owned by the user; created 0700 when missing);
// - nowhere the desktop's own trash (GIO's g_file_trash) refuses, since file
//   managers would never list or restore what went there: the kernel's and
//   the system's file systems (proc, sysfs, devtmpfs, cgroup, overlay, tmpfs
//   wherever it is mounted, ...), mounts whose source GIO counts as the
//   system's ("none", "sunrpc", ...), mounts on the system's folders (/, /usr, /var, /tmp,
//   /home, /mnt, ... themselves, and anything below /dev, /proc, /sys), mounts
//   that /etc/fstab or mount(8)'s /run/mount/utab mark x-gvfs-notrash, and
//   bind mounts of a subfolder. The entry stays, with the reason "no trash on
//   this file system; use Delete directly".
//
// How it goes: the .trashinfo record is made first (O_EXCL, mode 0600, written
// whole), then the entry is renamed into files/ under the same name. A rename
// never copies: an entry that can't be renamed there (another mount,
// permission, ...) stays where it was, its record is removed again, and the
// Result says why. Trash folders, files/ and info/ are never followed through
// a link; a trash folder that is a link or a file is refused.
//
// Names in the trash: the entry's own name while free, else name.2, name.3,
// ... The next free number of every name is remembered for the life of the
// object, so each entry costs a constant number of tries however many share
// its name. A name taken by a record without its entry, or by an entry without
// its record, is skipped and never overwritten. The original name and place
// come from the record's Path= line, percent-encoded byte by byte (absolute in
// the home trash, relative to $top in a mount's trash), so any name survives.
//
// The next free numbers are kept per object: a new object starts each name at
// the name itself again and steps over what earlier runs left, once per name.
//
// Reasons (Result::reason, PutBackAt's reason) are short phrases about the
// entry ("it is the top of a mounted file system"), to follow "could not be
// moved to the trash: ".
//
// Thread-compatible: one object may be used by one thread at a time. It keeps
// the trash folders it has opened (and checked) open for its lifetime, and
// opens them afresh when they were removed meanwhile.

#include "platform/posix/posix_mounts.h"
#include "platform/trash.h"
#include "platform/posix/trash_info.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hm {

class FreedesktopTrash final : public TrashService {
public:
    // The home trash from the environment, read now: $XDG_DATA_HOME/Trash, or
    // $HOME/.local/share/Trash.
    FreedesktopTrash();
    // The home trash at this folder (absolute), for tests and tools.
    explicit FreedesktopTrash(std::string homeTrashFolder);
    ~FreedesktopTrash() override;
    FreedesktopTrash(const FreedesktopTrash&) = delete;
    FreedesktopTrash& operator=(const FreedesktopTrash&) = delete;

    // path: absolute, one trailing "/" allowed; its parent folder is opened
    // by path (links above the entry are the user's to have), the entry itself
    // is never followed.
    Result MoveToTrash(const std::string& path) override;
    // Moves the entry name of the open folder parent (a POSIX descriptor that
    // the caller reached without following links). path is the entry's full
    // path, written to the record; it must end in "/" + name. On success
    // trashedPath and infoPath say exactly where the entry and its record lie.
    Result MoveToTrashAt(FileSystem::Handle parent, std::string_view name, const std::string& path) override;
    // Moves entry (a Result of this class, from any object) back to name in
    // parent, only while nothing stands there, and then removes its record.
    bool PutBackAt(const Result& entry, FileSystem::Handle parent, std::string_view name,
                   std::string& reason) override;
    // where is $trash/files/NAME; its record, $trash/info/NAME.trashinfo.
    Result EntryAt(const std::string& where) override;
    // Reads entry's record (see IsOwnTrashRecord).
    bool IsOwnRecord(const Result& entry, const std::string& path, std::string& reason) override;

    const std::string& HomeTrashFolder() const { return homeTrash_; }

private:
    struct Bin;
    Bin* HomeBin(std::uint64_t device, std::string& reason);
    Bin* MountBin(std::uint64_t device, std::uint64_t mountId, const std::string& path, std::string& topdir,
                  std::string& reason);
    Result MoveInto(Bin& bin, int parentFd, std::string_view name, const std::string& recordPath, bool& binGone);

    std::string homeTrash_;
    bool homeProbed_ = false;
    std::uint64_t homeDevice_ = 0;
    std::unique_ptr<Bin> home_;
    std::map<std::uint64_t, std::unique_ptr<Bin>> mounts_; // by mount id
};

} // namespace hm
