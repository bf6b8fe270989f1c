/*
 * Moves entries into the freedesktop.org trash on POSIX and puts them back. MoveToTrash opens the
 * entry's parent and hands on to MoveToTrashAt, which refuses a mount root and picks a Bin. That
 * is the home trash when the entry's folder shares its device; otherwise it is the trash at the
 * top of the entry's mount, $top/.Trash/$uid or $top/.Trash-$uid. A Bin is opened once with its
 * files/ and info/ folders held open, and cached in home_ or in mounts_ by MountKey. MoveInto
 * claims a .trashinfo record exclusively before it renames the entry under the same name, and
 * removes the record when the rename fails. PutBackAt renames the entry back and deletes its
 * record.
 */
#include "platform/posix/freedesktop_trash.h"
#include "platform/filesystem.h"
#include "platform/posix/owned_fd.h"
#include "platform/regular_file.h"
#include "base/quoted.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace hm {

namespace {

// Tries for a free name before giving up; only a trash that something else
// keeps filling with the same names ever gets near it.
constexpr std::uint64_t kMaxTries = 100000;

std::string Joined(const std::string& folder, std::string_view name)
{
    // A slash is added only when folder doesn't already end in one: "/" with "x" gives "/x", and
    // "/a" with "b" gives "/a/b".
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// The system's text, safe from the removal's worker thread.
std::string SystemText(int error)
{
    return NativeFileSystem().DescribeError(error);
}

// Which cache entry a mount's trash is kept under: by mount id, or by device
// (marked apart) where the kernel gives no mount id.
std::uint64_t MountKey(std::uint64_t device, std::uint64_t mountId)
{
    // The result is never 0: a nonzero mount id is used as it stands, and otherwise bit 63 is set.
    // For example, device 2049 without a mount id becomes 2049 | 2^63.
    return mountId != 0 ? mountId : (device | (std::uint64_t(1) << 63));
}

bool IsPlainName(std::string_view name)
{
    // A single path component: not empty, not "." or "..", with no slash or NUL, and no longer
    // than kTrashNameMax.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name.size() <= kTrashNameMax;
}



// Opens the trash folder name inside at, making it (0700) when missing. A
// link or anything but a folder there is refused, never followed.
OwnedFd OpenTrashFolder(int at, const std::string& name, const std::string& shownPath, bool create,
                   std::string& reason)
{
    // O_NOFOLLOW together with O_DIRECTORY makes the open fail on a link or a non-folder instead
    // of following it.
    OwnedFd fd(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok() && errno == ENOENT && create) {
        // EEXIST is accepted because another process may have made the folder between the failed
        // open and mkdirat; the second open decides either way.
        if (::mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = "the trash folder " + Quoted(shownPath) + " can't be made: " + SystemText(errno);
            return {};
        }
        fd = OwnedFd(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!fd.ok()) {
        const int error = errno;
        // ELOOP comes from O_NOFOLLOW meeting a link, and ENOTDIR from O_DIRECTORY meeting a
        // non-folder.
        if (error == ELOOP || error == ENOTDIR)
            reason = "the trash folder " + Quoted(shownPath) + " is a link or not a folder, and is left alone";
        else
            reason = "the trash folder " + Quoted(shownPath) + " can't be opened: " + SystemText(error);
    }
    return fd;
}

// Makes every missing folder of an absolute path (0700), as the user's data
// folder is made; existing parts are used as they are.
int MakeFolders(const std::string& path)
{
    // The search starts at index 1 to pass the leading slash. Each prefix is made in turn, then
    // the whole path: "/a/b" tries "/a" and then "/a/b". An empty path makes nothing and returns
    // 0.
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

std::string DefaultHomeTrash()
{
    // XDG_DATA_HOME counts only when it is absolute. Otherwise HOME, or the password entry's home,
    // must be absolute. When none is, the result is empty, and HomeBin then offers no home trash.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return Joined(data, "Trash");
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0] == '/') {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    } else {
        return {};
    }
    return Joined(home, ".local/share/Trash");
}

std::string Parent(const std::string& path)
{
    // Everything before the last slash: "/a/b" gives "/a" and "/a" gives "/". A text without a
    // slash gives empty, which ends the probe loop in HomeBin.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

int WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        // Partial writes and EINTR loop until every byte is out. A write of 0 bytes is reported as
        // EIO so that the loop can't spin.
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// rename that never replaces what stands at the target. Where the file
// system can't promise that, look first: only another trasher racing for the
// same name could slip in between.
int RenameNoReplace(int fromFd, const char* from, int toFd, const char* to)
{
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means the kernel or file system lacks RENAME_NOREPLACE; any other error is
    // the real answer.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW, so a dangling link at the target still counts as taken.
    if (::fstatat(toFd, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
}







} // namespace








// ---- the trash -------------------------------------------------------------

struct FreedesktopTrash::Bin {
    // The trash folder and its files/ and info/ subfolders are held open, so later moves and
    // put-backs reach them through handles rather than paths.
    OwnedFd folder;
    OwnedFd files;
    OwnedFd info;
    std::string folderPath;
    std::string filesPath;
    std::string infoPath;
    std::string topdir; // empty for the home trash: records hold absolute paths
    std::uint64_t device = 0;
    // The next number to try for each name; absent: the name itself.
    std::unordered_map<std::string, std::uint64_t> next;

    // Opens, or makes, the trash folder inside at, then files/ and info/ through that handle. On
    // the first failure it returns false with reason set, and the Bin is left partly filled.
    bool Open(int at, const std::string& name, const std::string& path, std::string& reason)
    {
        folder = OpenTrashFolder(at, name, path, true, reason);
        if (!folder.ok())
            return false;
        folderPath = path;
        filesPath = Joined(path, "files");
        infoPath = Joined(path, "info");
        files = OpenTrashFolder(folder.get(), "files", filesPath, true, reason);
        if (!files.ok())
            return false;
        info = OpenTrashFolder(folder.get(), "info", infoPath, true, reason);
        if (!info.ok())
            return false;
        struct stat st {};
        if (::fstat(folder.get(), &st) != 0) {
            reason = "the trash folder " + Quoted(path) + " can't be read: " + SystemText(errno);
            return false;
        }
        // The trash's device is what HomeBin compares with the entry's folder.
        device = st.st_dev;
        return true;
    }
};

FreedesktopTrash::FreedesktopTrash() : FreedesktopTrash(DefaultHomeTrash()) {}

FreedesktopTrash::FreedesktopTrash(std::string homeTrashFolder) : homeTrash_(std::move(homeTrashFolder))
{
    // Trailing slashes are dropped, except for "/" itself, so that Parent and the last component
    // come out right. "/h/.local/share/Trash/" becomes "/h/.local/share/Trash".
    while (homeTrash_.size() > 1 && homeTrash_.back() == '/')
        homeTrash_.pop_back();
}

FreedesktopTrash::~FreedesktopTrash() = default;

FreedesktopTrash::Bin* FreedesktopTrash::HomeBin(std::uint64_t device, std::string& reason)
{
    // An empty or relative home trash means there is none. reason stays empty, so the caller goes
    // on to the mount's trash.
    if (homeTrash_.empty() || homeTrash_.front() != '/')
        return nullptr;
    if (!homeProbed_) {
        // The home trash's file system: that of the nearest folder above it
        // that exists, so a trash not made yet still counts, and a trash that
        // is a link can't carry the choice elsewhere.
        for (std::string probe = Parent(homeTrash_); !probe.empty(); probe = Parent(probe)) {
            struct stat st {};
            if (::stat(probe.c_str(), &st) == 0) {
                homeDevice_ = st.st_dev;
                homeProbed_ = true;
                break;
            }
            // Parent("/") is "/" again, so the loop has to stop here explicitly.
            if (probe == "/")
                break;
        }
        // homeProbed_ stays false, so the probe runs again on the next call.
        if (!homeProbed_)
            return nullptr;
    }
    // Once the bin is open, its own device decides, not the probed one.
    if (home_)
        return home_->device == device ? home_.get() : nullptr;
    // On another device the result is null with an empty reason, which sends the caller to the
    // mount's trash.
    if (homeDevice_ != device)
        return nullptr;

    const std::string data = Parent(homeTrash_);
    if (const int error = MakeFolders(data); error != 0) {
        reason = "the folder " + Quoted(data) + " for the trash can't be made: " + SystemText(error);
        return nullptr;
    }
    OwnedFd dataFd(::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dataFd.ok()) {
        reason = "the folder " + Quoted(data) + " for the trash can't be opened: " + SystemText(errno);
        return nullptr;
    }
    auto bin = std::make_unique<Bin>();
    // The last component of homeTrash_ is opened inside its parent, which was just made and
    // opened.
    if (!bin->Open(dataFd.get(), homeTrash_.substr(homeTrash_.rfind('/') + 1), homeTrash_, reason))
        return nullptr;
    // The opened trash's own device replaces the probed one, since the trash folder may lie on
    // another file system than its parent.
    homeDevice_ = bin->device;
    home_ = std::move(bin);
    return home_->device == device ? home_.get() : nullptr;
}

FreedesktopTrash::Bin* FreedesktopTrash::MountBin(std::uint64_t device, std::uint64_t mountId,
                                                  const std::string& path, std::string& topdir,
                                                  std::string& reason)
{
    const std::uint64_t key = MountKey(device, mountId);
    if (const auto it = mounts_.find(key); it != mounts_.end()) {
        topdir = it->second->topdir;
        return it->second.get();
    }

    MountEntry mount;
    std::uint64_t mountDevice = 0;
    if (!FindMount(MountIdentity{device, mountId}, path, mount, mountDevice)) {
        reason = "the mount it lies on can't be found, so neither can its trash";
        return nullptr;
    }
    // Only where the desktop's own trash would go, so that every file manager
    // lists and restores what went there: not on the system's mounts, nor on
    // one its mount tables mark with x-gvfs-notrash.
    const auto tableSaysNoTrash = [&](const char* table) {
        const RegularFileRead read = ReadRegularFile(table);
        return read.Ok() && MountTableSaysNoTrash(read.content, mount.mountPoint);
    };
    if (IsSystemInternalMount(mount) || tableSaysNoTrash("/run/mount/utab") || tableSaysNoTrash("/etc/fstab")) {
        reason = "no trash on this file system; use Delete directly";
        return nullptr;
    }

    // The mount point must still be this mount, not one laid over it.
    OwnedFd top(::open(mount.mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    MountIdentity topIdentity;
    // The mount point was opened by path, so it is checked again through the handle: the device,
    // and the mount id where known, must match the entry's folder.
    if (!top.ok() || IdentifyMount(top.get(), "", AT_EMPTY_PATH, topIdentity) != 0 || topIdentity.device != device ||
        (mountId != 0 && topIdentity.mountId != mountId)) {
        reason = "the top of its file system, " + Quoted(mount.mountPoint) + ", can't be reached";
        return nullptr;
    }

    const uid_t uid = ::geteuid();
    const std::string uidText = std::to_string(uid);
    auto bin = std::make_unique<Bin>();
    bool ready = false;

    // $top/.Trash/$uid, where an administrator made $top/.Trash a real,
    // sticky folder; anything else there is not trusted.
    // The open refuses a link or anything but a folder; the sticky bit is
    // looked at on what was opened.
    std::string ignored;
    OwnedFd sharedFd = OpenTrashFolder(top.get(), ".Trash", Joined(mount.mountPoint, ".Trash"), false, ignored);
    struct stat shared {};
    // Only a sticky .Trash is used. The $uid folder inside it must then belong to the effective
    // user; otherwise the Bin is replaced by a fresh one and .Trash-$uid is tried.
    if (sharedFd.ok() && ::fstat(sharedFd.get(), &shared) == 0 && (shared.st_mode & S_ISVTX) != 0) {
        const std::string userPath = Joined(Joined(mount.mountPoint, ".Trash"), uidText);
        if (bin->Open(sharedFd.get(), uidText, userPath, ignored)) {
            struct stat own {};
            ready = ::fstat(bin->folder.get(), &own) == 0 && own.st_uid == uid;
        }
        if (!ready)
            bin = std::make_unique<Bin>();
    }
    if (!ready) {
        const std::string name = ".Trash-" + uidText;
        const std::string userPath = Joined(mount.mountPoint, name);
        if (!bin->Open(top.get(), name, userPath, reason))
            return nullptr;
        struct stat own {};
        // .Trash-$uid is made when missing, and it too must belong to the effective user.
        if (::fstat(bin->folder.get(), &own) != 0 || own.st_uid != uid) {
            reason = "the trash folder " + Quoted(userPath) + " belongs to another user, and is left alone";
            return nullptr;
        }
    }
    bin->topdir = mount.mountPoint;
    topdir = bin->topdir;
    Bin* raw = bin.get();
    // The bin is cached under the key the lookup above uses, and MoveToTrashAt erases it by that
    // key when the trash has vanished.
    mounts_[key] = std::move(bin);
    return raw;
}

namespace {

// Looked at only on failure, so the common case costs no extra call.
bool Removed(int fd)
{
    struct stat st {};
    // A failing fstat or a link count of 0 both count as removed.
    return ::fstat(fd, &st) != 0 || st.st_nlink == 0;
}

} // namespace

TrashService::Result FreedesktopTrash::MoveInto(Bin& bin, int parentFd, std::string_view name,
                                                const std::string& recordPath, bool& binGone)
{
    Result result;
    // One record text serves every candidate name tried below, with kOwnRecordLine appended to it.
    const std::string text = TrashInfoText(TrashPathEncoded(recordPath), std::time(nullptr)) + std::string(kOwnRecordLine);
    const std::string key(name);
    // try_emplace keeps an existing counter, so trashing the same name again resumes where the
    // last search ended instead of retrying taken numbers.
    auto slot = bin.next.try_emplace(key, 1).first;
    for (std::uint64_t tries = 0; tries < kMaxTries; ++tries, ++slot->second) {
        const std::string entryName = TrashEntryName(name, slot->second);
        std::string infoName = entryName;
        infoName += kTrashInfoSuffix;
        // O_CREAT with O_EXCL claims the record's name atomically, and the entry moves only after
        // its name is claimed this way.
        OwnedFd info(::openat(bin.info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         0600));
        if (!info.ok()) {
            if (errno == EEXIST)
                continue; // a record of an entry that is there, or of one that is gone: skip its name
            // ENOENT on a create inside info/ can mean that info/ or the whole trash was deleted;
            // binGone asks the caller to reopen the trash.
            if (errno == ENOENT && (Removed(bin.info.get()) || Removed(bin.folder.get()))) {
                binGone = true;
                result.reason = "the trash " + Quoted(bin.folderPath) + " was removed meanwhile";
                return result;
            }
            result.reason = "its record in " + Quoted(bin.infoPath) + " can't be made: " + SystemText(errno);
            return result;
        }
        int error = WriteAll(info.get(), text);
        // The result of close matters too, since a write error may only show up there.
        if (::close(info.release()) != 0 && error == 0)
            error = errno;
        if (error != 0) {
            ::unlinkat(bin.info.get(), infoName.c_str(), 0);
            result.reason = "its record in " + Quoted(bin.infoPath) + " can't be written: " + SystemText(error);
            return result;
        }
        // The entry is renamed by its bare name from the parent handle and never copied. On
        // success the counter moves past the number just used.
        error = RenameNoReplace(parentFd, key.c_str(), bin.files.get(), entryName.c_str());
        if (error == 0) {
            ++slot->second;
            result.moved = true;
            result.trashedPath = Joined(bin.filesPath, entryName);
            result.infoPath = Joined(bin.infoPath, infoName);
            return result;
        }
        ::unlinkat(bin.info.get(), infoName.c_str(), 0);
        if (error == EEXIST || error == ENOTEMPTY)
            continue; // an entry without its record holds the name
        if (error == EXDEV) {
            result.reason = "it can't be renamed into the trash " + Quoted(bin.folderPath) +
                            " (another mount), and it is never copied there";
        } else if (error == ENOENT && (Removed(bin.files.get()) || Removed(bin.folder.get()))) {
            binGone = true;
            result.reason = "the trash " + Quoted(bin.folderPath) + " was removed meanwhile";
        } else if (error == ENOENT) {
            result.reason = "it is no longer there";
        } else {
            result.reason = "it can't be renamed into the trash " + Quoted(bin.folderPath) + ": " + SystemText(error);
        }
        return result;
    }
    // Reached only after kMaxTries names were all taken.
    result.reason = "no free name for it in the trash " + Quoted(bin.folderPath);
    return result;
}

TrashService::Result FreedesktopTrash::MoveToTrash(const std::string& path)
{
    std::string entry = path;
    // A trailing slash is dropped, except on "/". "/" itself then yields an empty name and is
    // refused below.
    if (entry.size() > 1 && entry.back() == '/')
        entry.pop_back();
    Result result;
    if (entry.empty() || entry.front() != '/') {
        result.reason = "it is not an absolute path";
        return result;
    }
    const std::size_t slash = entry.rfind('/');
    const std::string name = entry.substr(slash + 1);
    if (!IsPlainName(name)) {
        result.reason = "it names no single entry";
        return result;
    }
    const std::string parent = slash == 0 ? std::string("/") : entry.substr(0, slash);
    // Links on the way to the parent are followed, but the entry itself is then reached only by
    // its name through this handle.
    OwnedFd parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.ok()) {
        result.reason = errno == ENOENT || errno == ENOTDIR ? "it is no longer there"
                                                            : "its folder can't be opened: " + SystemText(errno);
        return result;
    }
    return MoveToTrashAt(parentFd.get(), name, entry);
}

TrashService::Result FreedesktopTrash::MoveToTrashAt(FileSystem::Handle parent, std::string_view name,
                                                     const std::string& path)
{
    Result result;
    const int parentFd = static_cast<int>(parent);
    std::string recordPath = path;
    if (recordPath.size() > 1 && recordPath.back() == '/')
        recordPath.pop_back();
    // The path must end in "/" plus name, because it is what goes into the record. Name "x" passes
    // with "/a/x" and fails with "/a/bx".
    if (!IsPlainName(name) || recordPath.empty() || recordPath.front() != '/' ||
        recordPath.size() <= name.size() ||
        recordPath.compare(recordPath.size() - name.size(), name.size(), name) != 0 ||
        recordPath[recordPath.size() - name.size() - 1] != '/') {
        result.reason = "its name and path don't agree";
        return result;
    }
    const std::string nameText(name);
    MountIdentity folder;
    MountIdentity self;
    // The folder is identified through its own handle (AT_EMPTY_PATH), then the entry inside it. A
    // differing device or mount id marks the entry as a mount root, which is refused.
    if (IdentifyMount(parentFd, "", AT_EMPTY_PATH, folder) != 0) {
        result.reason = "its folder can't be read: " + SystemText(errno);
        return result;
    }
    if (const int error = IdentifyMount(parentFd, nameText.c_str(), 0, self); error != 0) {
        result.reason = error == ENOENT ? "it is no longer there" : "it can't be read: " + SystemText(error);
        return result;
    }
    if (self.device != folder.device || (self.mountId != 0 && self.mountId != folder.mountId)) {
        result.reason = "it is the top of a mounted file system";
        return result;
    }

    // Twice at most: a trash folder removed while this object kept it open
    // (the user emptied the trash by removing it) is opened afresh.
    for (int round = 0; round < 2; ++round) {
        std::string reason;
        std::string topdir;
        Bin* bin = HomeBin(folder.device, reason);
        std::uint64_t mountKey = 0;
        // HomeBin leaves reason empty only when the entry isn't on the home trash's device. A
        // non-empty reason is a real failure and is returned rather than passed over to a mount
        // trash.
        if (!bin && reason.empty()) {
            bin = MountBin(folder.device, folder.mountId, recordPath, topdir, reason);
            // mountKey stays 0 for the home bin; MountKey never returns 0, so the two cases stay
            // apart.
            mountKey = MountKey(folder.device, folder.mountId);
        }
        if (!bin) {
            result.reason = reason;
            return result;
        }
        std::string recorded = recordPath;
        // A mount trash records paths relative to topdir when the path lies below it. With topdir
        // "/mnt/d", "/mnt/d/x/y" is recorded as "x/y". The home trash keeps absolute paths.
        if (!topdir.empty()) {
            // Relative to the top of the mount where the path lies below it.
            if (topdir == "/")
                recorded = recordPath.substr(1);
            else if (std::string_view(recordPath).starts_with(topdir + "/"))
                recorded = recordPath.substr(topdir.size() + 1);
        }
        bool binGone = false;
        Result moved = MoveInto(*bin, parentFd, name, recorded, binGone);
        // Only a vanished trash earns a second round. The cached bin is dropped first so that
        // HomeBin or MountBin opens it afresh.
        if (!binGone || round == 1)
            return moved;
        if (mountKey != 0)
            mounts_.erase(mountKey);
        else
            home_.reset();
    }
    result.reason = "the trash can't be opened";
    return result;
}

bool FreedesktopTrash::PutBackAt(const Result& entry, FileSystem::Handle parent, std::string_view name,
                                 std::string& reason)
{
    reason.clear();
    const int parentFd = static_cast<int>(parent);
    const std::size_t slash = entry.trashedPath.rfind('/');
    const std::size_t infoSlash = entry.infoPath.rfind('/');
    // The entry must be a successful move whose trashed path and record path both have a folder
    // part.
    if (!entry.moved || slash == std::string::npos || infoSlash == std::string::npos || !IsPlainName(name)) {
        reason = "it is not an entry of the trash";
        return false;
    }
    const std::string filesPath = entry.trashedPath.substr(0, slash);
    const std::string entryName = entry.trashedPath.substr(slash + 1);
    const std::string infoFolder = entry.infoPath.substr(0, infoSlash);
    const std::string infoName = entry.infoPath.substr(infoSlash + 1);
    // The record must be named after the entry plus the suffix, and files/ and info/ must share
    // one parent. This keeps the rename and the unlink inside one trash.
    if (!IsPlainName(entryName) || infoName != entryName + std::string(kTrashInfoSuffix) ||
        Parent(filesPath) != Parent(infoFolder)) {
        reason = "its record doesn't belong to it";
        return false;
    }

    // The trash folders this object holds open, else by path; never through a
    // link at files/ or info/.
    Bin* known = nullptr;
    // The home bin is checked first, then the mount bins; the first whose files path matches is
    // used.
    if (home_ && home_->filesPath == filesPath)
        known = home_.get();
    for (auto& [key, bin] : mounts_)
        if (!known && bin->filesPath == filesPath)
            known = bin.get();
    OwnedFd filesFd;
    OwnedFd infoFd;
    if (!known) {
        filesFd = OwnedFd(::open(filesPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        infoFd = OwnedFd(::open(infoFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!filesFd.ok() || !infoFd.ok()) {
            reason = "its trash folder can't be opened: " + SystemText(errno);
            return false;
        }
    }
    const int files = known ? known->files.get() : filesFd.get();
    const int info = known ? known->info.get() : infoFd.get();

    const std::string target(name);
    // RenameNoReplace leaves alone anything now standing at the old place, and the entry stays in
    // the trash.
    const int error = RenameNoReplace(files, entryName.c_str(), parentFd, target.c_str());
    if (error != 0) {
        if (error == EEXIST || error == ENOTEMPTY)
            reason = "something else now stands at its place";
        else if (error == ENOENT)
            reason = "it is no longer in the trash";
        else
            reason = "it can't be moved back: " + SystemText(error);
        return false;
    }
    // The entry is back even if its record can't be removed: true is returned with reason set. A
    // record already missing counts as removed.
    if (::unlinkat(info, infoName.c_str(), 0) != 0 && errno != ENOENT)
        reason = "it is back, but its record " + Quoted(entry.infoPath) + " stays: " + SystemText(errno);
    return true;
}

TrashService::Result FreedesktopTrash::EntryAt(const std::string& where)
{
    Result entry;
    entry.moved = true;
    entry.trashedPath = where;
    // The record of $trash/files/NAME is $trash/info/NAME.trashinfo.
    const std::string files = Parent(where);
    // "/t/files/a" gives "/t/info/a" plus the suffix. A path not inside a files folder leaves
    // infoPath empty.
    if (files.ends_with("/files") && files.size() < where.size())
        entry.infoPath = Joined(Joined(Parent(files), "info"), where.substr(files.size() + 1)) +
                         std::string(kTrashInfoSuffix);
    return entry;
}

bool FreedesktopTrash::IsOwnRecord(const Result& entry, const std::string& path, std::string& reason)
{
    return IsOwnTrashRecord(entry.trashedPath, path, reason);
}

std::unique_ptr<TrashService> UserTrash()
{
    // This is the trash service UserTrash hands out, the freedesktop.org trash of the user.
    return std::make_unique<FreedesktopTrash>();
}

} // namespace hm
