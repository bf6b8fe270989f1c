// The mount table as /proc/self/mountinfo gives it, and which mounts are the
// system's own.

#include "platform/posix/posix_mounts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace hm {
namespace {

// The line's octal escapes decode to a space in the mount point and a backslash in the source, the
// optional fields before "-" are skipped, and the type and source are read from the two fields
// after it.
TEST(TrashMounts, MountInfoLinesAreParsedWithEscapes)
{
    MountEntry entry;
    ASSERT_TRUE(ParseMountInfoLine(
        "36 35 98:0 /mnt1 /mnt/my\\040disk rw,noatime master:1 shared:7 - ext3 /dev/sd\\134x rw,errors=continue",
        entry));
    EXPECT_EQ(entry.id, 36u);
    EXPECT_EQ(entry.root, "/mnt1");
    EXPECT_EQ(entry.mountPoint, "/mnt/my disk");
    EXPECT_EQ(entry.type, "ext3");
    EXPECT_EQ(entry.source, "/dev/sd\\x");

    // A line is rejected when it has no "-" separator, when it is empty, or when its first field
    // is not a number.
    EXPECT_FALSE(ParseMountInfoLine("36 35 98:0 / /mnt rw", entry));
    EXPECT_FALSE(ParseMountInfoLine("", entry));
    EXPECT_FALSE(ParseMountInfoLine("x 35 98:0 / /mnt rw - ext4 /dev/sda1 rw", entry));
}

TEST(TrashMounts, SystemMountsAreTold)
{
    // Each case builds an entry with id 1, root "/" and source "/dev/sdb1" unless it names others,
    // so it differs only in what it passes.
    const auto internal = [](std::string type, std::string point, std::string root = "/",
                             std::string source = "/dev/sdb1") {
        return IsSystemInternalMount(MountEntry{1, std::move(root), std::move(point), std::move(type),
                                                std::move(source)});
    };
    EXPECT_TRUE(internal("proc", "/proc", "/", "proc"));
    EXPECT_TRUE(internal("sysfs", "/sys"));
    EXPECT_TRUE(internal("devtmpfs", "/dev"));
    EXPECT_TRUE(internal("cgroup2", "/sys/fs/cgroup"));
    EXPECT_TRUE(internal("overlay", "/srv/layer"));
    EXPECT_TRUE(internal("ext4", "/"));
    EXPECT_TRUE(internal("ext4", "/var"));
    EXPECT_TRUE(internal("tmpfs", "/tmp"));
    EXPECT_TRUE(internal("tmpfs", "/run/user/1000"));
    EXPECT_TRUE(internal("tmpfs", "/dev/shm"));
    EXPECT_TRUE(internal("ext4", "/srv/data", "/some/subfolder")); // a bind mount
    // The source alone marks this entry as internal, though neither its type nor its mount point
    // would.
    EXPECT_TRUE(internal("9p", "/mnt/share", "/", "devpts"));

    // Removable media under /media and /run/media with ordinary file system types are not treated
    // as internal.
    EXPECT_FALSE(internal("ext4", "/media/user/USB STICK"));
    EXPECT_FALSE(internal("vfat", "/run/media/user/CARD"));
    // The type decides these last cases: tmpfs at a plain point is internal, ramfs at the same
    // point is not, and source "none" makes an ext4 mount internal.
    EXPECT_TRUE(internal("tmpfs", "/mnt/scratch"));
    EXPECT_TRUE(internal("ext4", "/srv/data", "/", "none"));
    EXPECT_FALSE(internal("ramfs", "/mnt/scratch"));
    EXPECT_FALSE(internal("btrfs", "/data"));
}

} // namespace
} // namespace hm
