/*
 * Reads Linux's mount table to find which mount a file lies on and whether that mount belongs to
 * the system. IdentifyMount takes the device and mount id from statx. FindMount then walks
 * /proc/self/mountinfo, parsing each line with ParseMountInfoLine, and picks an entry by mount id
 * or, failing that, by device and the deepest mount point above the path. IsSystemInternalMount
 * judges a parsed entry, and MountTableSaysNoTrash scans fstab or utab text; DecodeMountField
 * undoes the octal escapes both tables use.
 */
#include "platform/posix/posix_mounts.h"

#include "platform/posix/owned_fd.h"
#include "platform/regular_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace hm {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool IsIn(std::string_view value, std::initializer_list<std::string_view> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The mount points that are the system's own.
bool IsSystemMountPath(std::string_view path)
{
    if (IsIn(path, {"/", "/bin", "/boot", "/compat/linux/proc", "/compat/linux/sys", "/dev", "/etc", "/home",
                    "/lib", "/lib64", "/libexec", "/live/cow", "/live/image", "/media", "/mnt", "/net", "/opt",
                    "/proc", "/rescue", "/root", "/run", "/sbin", "/srv", "/sys", "/tmp", "/usr", "/usr/X11R6",
                    "/usr/local", "/usr/obj", "/usr/ports", "/usr/src", "/usr/xobj", "/var", "/var/crash",
                    "/var/local", "/var/log", "/var/log/audit", "/var/mail", "/var/run", "/var/tmp"}))
        return true;
    // Anything below /dev, /proc or /sys counts too; the trailing slash keeps paths such as
    // /devices or /system out.
    if (StartsWith(path, "/dev/") || StartsWith(path, "/proc/") || StartsWith(path, "/sys/"))
        return true;
    constexpr std::string_view gvfs = "/.gvfs";
    // Matches paths that end in /.gvfs; the size check keeps substr in range.
    return path.size() >= gvfs.size() && path.substr(path.size() - gvfs.size()) == gvfs;
}

std::string DecodeMountField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is an escape, and the first digit must
        // be 0 to 3 so the value fits a byte (at most 3*64+7*8+7 = 255); any other backslash is
        // copied as is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // Example: \040 gives 0*64+4*8+0 = 32, a space, so /mnt/my\040disk becomes /mnt/my
            // disk.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

int IdentifyMount(int fd, const char* name, int flags, MountIdentity& identity)
{
    struct statx st {};
    // Symlinks are never followed, so a link is identified by the mount it itself lies on.
    if (::statx(fd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MNT_ID, &st) != 0)
        return errno;
    identity.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    // A kernel that doesn't fill the mount id leaves that bit out of stx_mask; 0 then makes
    // FindMount match by device instead.
    identity.mountId = (st.stx_mask & STATX_MNT_ID) != 0 ? st.stx_mnt_id : 0;
    return 0;
}

bool FindMount(const MountIdentity& identity, const std::string& path, MountEntry& found, std::uint64_t& device)
{
    const RegularFileRead table = ReadRegularFile("/proc/self/mountinfo");
    if (!table.Ok())
        return false;
    const std::string& text = table.content;
    bool have = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        MountEntry entry;
        std::uint64_t entryDevice = 0;
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!ParseMountInfoLine(line, entry))
            continue;
        // major:minor is the third field.
        unsigned major = 0, minor = 0;
        const std::size_t first = line.find(' ');
        const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        // The third field looks like 8:1. Up to 24 bytes are copied so that sscanf gets a
        // terminated string; a line without the field is skipped.
        if (second == std::string_view::npos ||
            std::sscanf(std::string(line.substr(second + 1, 24)).c_str(), "%u:%u", &major, &minor) != 2)
            continue;
        entryDevice = makedev(major, minor);
        // With a mount id the match is exact and the first hit ends the scan. An id missing from
        // the table yields false, with no fallback to the device.
        if (identity.mountId != 0) {
            if (entry.id == identity.mountId) {
                found = std::move(entry);
                device = entryDevice;
                return true;
            }
            continue;
        }
        if (entryDevice != identity.device)
            continue;
        const std::string& point = entry.mountPoint;
        // A point covers the path when it is /, the path itself, or a prefix ending at a slash:
        // /mnt/a covers /mnt/a/x but not /mnt/ab.
        const bool above = point == "/" || path == point || StartsWith(path, point + "/");
        // The longest covering point wins. Because of >=, a later line of the same length replaces
        // an earlier one, so of mounts stacked on one point the last listed is taken.
        if (above && (!have || point.size() >= found.mountPoint.size())) {
            found = std::move(entry);
            device = entryDevice;
            have = true;
        }
    }
    return have;
}

bool ParseMountInfoLine(std::string_view line, MountEntry& entry)
{
    std::array<std::string_view, 32> fields {};
    std::size_t count = 0;
    std::size_t dash = 0;
    std::size_t pos = 0;
    while (pos < line.size() && count < fields.size()) {
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos)
            end = line.size();
        fields[count] = line.substr(pos, end - pos);
        // The separator - follows the six fixed fields and any optional tags; only the first one
        // at index 6 or later counts.
        if (fields[count] == "-" && count >= 6 && dash == 0)
            dash = count;
        ++count;
        pos = end + 1;
    }
    // Type and source must both follow the separator, or the line is malformed.
    if (dash == 0 || dash + 2 >= count)
        return false;
    std::uint64_t id = 0;
    for (const char c : fields[0]) {
        if (c < '0' || c > '9')
            return false;
        id = id * 10 + static_cast<std::uint64_t>(c - '0');
    }
    entry.id = id;
    // Fields 3 and 4 hold the root and the mount point; type and source sit just after the dash,
    // wherever the optional fields end.
    entry.root = DecodeMountField(fields[3]);
    entry.mountPoint = DecodeMountField(fields[4]);
    entry.type = DecodeMountField(fields[dash + 1]);
    entry.source = DecodeMountField(fields[dash + 2]);
    return !entry.mountPoint.empty() && !entry.type.empty();
}

bool IsSystemInternalMount(const MountEntry& mount)
{
    // The file systems that are the kernel's or the system's plumbing.
    if (IsIn(mount.type, {"adfs", "afs", "auto", "autofs", "autofs4", "binfmt_misc", "bpf", "cgroup", "cgroup2",
                          "configfs", "cxfs", "debugfs", "devfs", "devpts", "devtmpfs", "ecryptfs", "efivarfs",
                          "fdescfs", "fuse.gvfsd-fuse", "fuse.portal", "fusectl", "gfs", "gfs2", "gpfs",
                          "hugetlbfs", "kernfs", "linprocfs", "linsysfs", "lustre", "lustre_lite", "mfs", "mqueue",
                          "ncpfs", "nfsd", "nsfs", "nullfs", "ocfs2", "overlay", "proc", "procfs", "pstore",
                          "ptyfs", "rootfs", "rpc_pipefs", "securityfs", "selinuxfs", "sysfs", "tmpfs", "tracefs",
                          "usbfs"}))
        return true;
    // Sources are matched whole, so /dev/loop here matches only that exact string, not /dev/loop0.
    if (IsIn(mount.source, {"devpts", "nfsd", "none", "sunrpc", "/dev/loop", "/dev/vn"}))
        return true;
    if (IsSystemMountPath(mount.mountPoint))
        return true;
    // A bind mount of a subfolder shows files that live elsewhere.
    return mount.root != "/";
}

bool MountTableSaysNoTrash(std::string_view table, std::string_view mountPoint)
{
    // Splits the options at commas and needs a whole token: defaults,x-gvfs-notrash matches, but
    // x-gvfs-notrash2 does not.
    const auto hasOption = [](std::string_view options) {
        for (std::size_t start = 0; start <= options.size();) {
            const std::size_t comma = std::min(options.find(',', start), options.size());
            if (options.substr(start, comma - start) == "x-gvfs-notrash")
                return true;
            start = comma + 1;
        }
        return false;
    };
    while (!table.empty()) {
        const std::size_t end = std::min(table.find('\n'), table.size());
        const std::string_view line = table.substr(0, end);
        // The last line may have no newline; clamping keeps remove_prefix within the table.
        table.remove_prefix(std::min(end + 1, table.size()));
        std::vector<std::string_view> fields;
        for (std::size_t at = line.find_first_not_of(" \t"); at != std::string_view::npos;
             at = line.find_first_not_of(" \t", at)) {
            const std::size_t stop = std::min(line.find_first_of(" \t", at), line.size());
            fields.push_back(line.substr(at, stop - at));
            at = stop;
        }
        if (fields.empty() || fields[0].front() == '#')
            continue;
        // fstab: device, mount point, type, options, ...; mount(8)'s own
        // table: KEY=value fields.
        std::string_view target, options;
        // A second field that starts with / is read as fstab's mount point and options; any
        // KEY=value fields after it override these, which is how utab lines are read.
        if (fields.size() >= 4 && fields[1].front() == '/') {
            target = fields[1];
            options = fields[3];
        }
        for (const std::string_view field : fields) {
            if (StartsWith(field, "TARGET="))
                target = field.substr(7);
            else if (StartsWith(field, "OPTS="))
                options = field.substr(5);
        }
        // The target is decoded because spaces are written as \040, and then compared exactly with
        // mountPoint.
        if (DecodeMountField(target) == mountPoint && hasOption(options))
            return true;
    }
    return false;
}

} // namespace hm
