#pragma once

// What the mount table says about a file system: which mount an entry lies on,
// and whether that mount is the system's own. POSIX only (Linux's
// /proc/self/mountinfo, statx's mount id).

#include <cstdint>
#include <string>
#include <string_view>

namespace hm {

// One line of /proc/self/mountinfo, the fields that decide about a trash.
struct MountEntry {
    std::uint64_t id = 0;
    std::string root;       // the folder of the file system mounted here
    std::string mountPoint;
    std::string type;
    std::string source;
};
// Parses one line (octal escapes such as \040 decoded); false when malformed.
bool ParseMountInfoLine(std::string_view line, MountEntry& entry);
// True for the mounts that belong to the system, not the user: the kernel's
// file systems, the system folders' mounts, and bind mounts of a subfolder.
bool IsSystemInternalMount(const MountEntry& mount);
// Whether a mount table marks the mount at mountPoint with x-gvfs-notrash:
// /etc/fstab's lines (device, mount point, type, options, ...) or those of
// mount(8)'s /run/mount/utab (ID=... SRC=... TARGET=... OPTS=...).
bool MountTableSaysNoTrash(std::string_view table, std::string_view mountPoint);

// Which file system and mount an entry lies on.
struct MountIdentity {
    std::uint64_t device = 0;
    std::uint64_t mountId = 0; // 0 where the kernel can't say
};
// statx of name inside fd (flags as statx takes them; links never followed):
// 0, or errno.
int IdentifyMount(int fd, const char* name, int flags, MountIdentity& identity);
// The mount the entry at path lies on: by mount id where the kernel tells it,
// else the deepest mount of the same device whose point lies above path.
// device gets the mount's own device number.
bool FindMount(const MountIdentity& identity, const std::string& path, MountEntry& found, std::uint64_t& device);

} // namespace hm
