#include "platform/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <atomic>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif
#include <mutex>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace hm {
namespace {

// The layout the kernel writes for getdents64.
struct LinuxDirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

EntryType TypeFromMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return EntryType::Folder;
    if (S_ISREG(mode))
        return EntryType::RegularFile;
    if (S_ISLNK(mode))
        return EntryType::Link;
    return EntryType::Other;
}

EntryType TypeFromDirent(unsigned char type)
{
    switch (type) {
    case DT_DIR: return EntryType::Folder;
    case DT_REG: return EntryType::RegularFile;
    case DT_LNK: return EntryType::Link;
    case DT_UNKNOWN: return EntryType::Unknown;
    default: return EntryType::Other;
    }
}

int Fd(FileSystem::Handle handle)
{
    return static_cast<int>(handle);
}

// The kernel's own file systems: what lies in them are views of the system,
// not files of the user's. Their name, or nullptr for any other.
const char* PseudoFileSystemName(int fd)
{
    struct statfs info {};
    if (fstatfs(fd, &info) != 0)
        return nullptr;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x9fa0UL: return "proc";
    case 0x62656572UL: return "sysfs";
    case 0x27e0ebUL: return "cgroup";
    case 0x63677270UL: return "cgroup2";
    case 0x1cd1UL: return "devpts";
    case 0x64626720UL: return "debugfs";
    case 0x74726163UL: return "tracefs";
    case 0x73636673UL: return "securityfs";
    case 0x6165676cUL: return "pstore";
    case 0xcafe4a11UL: return "bpf";
    case 0x62656570UL: return "configfs";
    case 0x65735543UL: return "fusectl";
    case 0x19800202UL: return "mqueue";
    case 0x42494e4dUL: return "binfmt_misc";
    case 0xf97cff8cUL: return "selinuxfs";
    case 0x43415d53UL: return "smackfs";
    case 0xde5e81e4UL: return "efivarfs";
    case 0x6e736673UL: return "nsfs";
    case 0x67596969UL: return "rpc_pipefs";
    case 0x0187UL: return "autofs";
    default: return nullptr;
    }
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A lease break is told by SIGIO unless asked otherwise, and SIGIO ends the
// process by default: it is ignored instead (once, and only where nothing
// else handles it), and the break is noticed through the descriptor.
void IgnoreLeaseBreakSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGIO, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_DFL)
            signal(SIGIO, SIG_IGN);
    });
}

// Whether another program has begun to open the leased file: the lease then
// stands to be given up.
bool LeaseBroken(int fd)
{
    return fcntl(fd, F_GETLEASE) != F_WRLCK;
}

std::atomic<LeaseStepSeam> leaseStepSeam{nullptr};

void AtSeam(LeaseStep step, int fd)
{
    if (const LeaseStepSeam seam = leaseStepSeam.load(std::memory_order_relaxed))
        seam(step, fd);
}

// A name nobody else uses, beside the file it stands in for.
std::string PrivateName()
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, ".hollowmere-%016llx", static_cast<unsigned long long>(random()));
    return name;
}

class PosixFileSystem final : public FileSystem {
public:
    int OpenFolder(const std::string& path, bool followLink, Handle& folder) override
    {
        int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        if (!followLink)
            flags |= O_NOFOLLOW;
        return Open(AT_FDCWD, path.c_str(), flags, folder);
    }

    int CanonicalFolderPath(Handle folder, const std::string& path, std::string& canonical) override
    {
        canonical.clear();
        struct stat opened;
        if (fstat(Fd(folder), &opened) != 0)
            return errno;
        // The kernel knows the open folder's path; realpath() of the text is
        // the fallback where /proc is missing. Either answer counts only when
        // it names the very folder that is open (not a folder swapped in
        // meanwhile, nor a deleted one's "... (deleted)").
        std::string viaHandle = ReadLink("/proc/self/fd/" + std::to_string(Fd(folder)));
        if (NamesFolder(viaHandle, opened)) {
            canonical = std::move(viaHandle);
            return 0;
        }
        errno = 0;
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr)
            return errno != 0 ? errno : ENOENT;
        std::string viaText(real);
        std::free(real);
        if (!NamesFolder(viaText, opened))
            return ESTALE;
        canonical = std::move(viaText);
        return 0;
    }

    int FolderPathNow(Handle folder, std::string& path) override
    {
        // The kernel's path of the descriptor; a deleted folder's ends in
        // " (deleted)", which names no place it lies in.
        errno = 0;
        path = ReadLink("/proc/self/fd/" + std::to_string(Fd(folder)));
        if (path.empty() || path[0] != '/') {
            const int error = errno;
            path.clear();
            return error != 0 ? error : ENOENT;
        }
        return 0;
    }

    int OpenSubfolder(Handle parent, std::string_view name, Handle& folder) override
    {
        return Open(Fd(parent), name.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, folder);
    }

    int OpenSubfolderWithinMount(Handle parent, std::string_view name, Handle& folder,
                                 bool& mayBeMountRoot) override
    {
        mayBeMountRoot = true;
#if defined(SYS_openat2) && defined(RESOLVE_NO_XDEV)
        // The kernel refuses (EXDEV) to step onto another mount, bind mounts
        // included, so an open that succeeds proves the folder lies on its
        // parent's mount, and saves asking for its identity.
        if (openat2Works_.load(std::memory_order_relaxed)) {
            open_how how{};
            how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
            how.resolve = RESOLVE_NO_XDEV;
            long fd;
            do {
                fd = syscall(SYS_openat2, Fd(parent), name.data(), &how, sizeof how);
            } while (fd < 0 && errno == EINTR);
            if (fd >= 0) {
                folder = static_cast<Handle>(fd);
                mayBeMountRoot = false;
                return 0;
            }
            // EXDEV: a mount begins here. Any other refusal: the plain open
            // says what it is, as it would have without the question.
            const int refused = errno;
            const int error = OpenSubfolder(parent, name, folder);
            // An old kernel, or a sandbox that filters the call (EPERM where a
            // plain open succeeds): don't ask again.
            if (refused == ENOSYS || (refused == EPERM && error == 0))
                openat2Works_.store(false, std::memory_order_relaxed);
            return error;
        }
#endif
        return OpenSubfolder(parent, name, folder);
    }

    int ListFolder(Handle folder, FolderEntryVisitor& visitor) override
    {
        // Big enough that most folders come in one call; on the stack, so
        // every thread has its own.
        alignas(LinuxDirent64) char buffer[32 * 1024];
        FolderEntry entry;
        while (true) {
            const long got = syscall(SYS_getdents64, Fd(folder), buffer, sizeof buffer);
            if (got == 0)
                return 0;
            // EINTR too: the caller decides whether to go on (the offset
            // stays where the last batch ended).
            if (got < 0)
                return errno;
            for (long at = 0; at < got;) {
                const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + at);
                at += d->d_reclen;
                const char* name = d->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                entry.name = std::string_view(name, std::strlen(name));
                entry.type = TypeFromDirent(d->d_type);
                entry.hidden = name[0] == '.';
                visitor.Entry(entry);
            }
            if (!visitor.MoreWanted())
                return ECANCELED;
        }
    }

    int Inspect(Handle folder, std::string_view name, EntryInfo& info) override
    {
        struct stat st;
        if (fstatat(Fd(folder), name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        info.type = TypeFromMode(st.st_mode);
        info.size = static_cast<std::uint64_t>(st.st_size);
        info.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec);
        return 0;
    }

    int ReadSmallFile(Handle folder, std::string_view name, std::size_t limit, std::string& content) override
    {
        content.clear();
        struct stat st;
        if (fstatat(Fd(folder), name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (!S_ISREG(st.st_mode))
            return EINVAL;
        // Non-blocking, so that a fifo swapped in since can't hold the open.
        const int fd = openat(Fd(folder), name.data(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        int error = 0;
        if (fstat(fd, &st) != 0)
            error = errno;
        else if (!S_ISREG(st.st_mode))
            error = EINVAL;
        char buffer[4096];
        while (error == 0) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                error = errno;
            else if (got == 0)
                break;
            else if (content.size() + static_cast<std::size_t>(got) > limit)
                error = EFBIG;
            else
                content.append(buffer, static_cast<std::size_t>(got));
        }
        close(fd);
        if (error != 0)
            content.clear();
        return error;
    }

    int Identify(Handle folder, FolderIdentity& identity) override
    {
        identity = {};
        struct statx info {};
        if (statx(Fd(folder), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MNT_ID | STATX_CTIME, &info) != 0)
            return errno;
        if (info.stx_mask & STATX_CTIME)
            identity.changed = info.stx_ctime.tv_sec * 1000000000LL + info.stx_ctime.tv_nsec;
        identity.device = (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
        identity.inode = info.stx_ino;
        if (info.stx_mask & STATX_MNT_ID)
            identity.mountId = info.stx_mnt_id;
        identity.mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                             (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        // Only a mount's root can be where a pseudo file system begins.
        if (identity.mountRoot)
            identity.pseudoFileSystem = PseudoFileSystemName(Fd(folder)) != nullptr;
        return 0;
    }

    std::string PseudoFileSystemOf(Handle folder) override
    {
        const char* name = PseudoFileSystemName(Fd(folder));
        return name ? name : "";
    }

    int RewindFolder(Handle folder) override
    {
        if (lseek(Fd(folder), 0, SEEK_SET) != 0)
            return errno;
        return 0;
    }

    int OpenParent(Handle folder, Handle& parent) override
    {
        return Open(Fd(folder), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, parent);
    }

    int RemoveEmptySubfolder(Handle parent, std::string_view name) override
    {
        // rmdir takes only an empty folder and never a link (ENOTDIR) or a
        // mount point (EBUSY).
        if (unlinkat(Fd(parent), name.data(), AT_REMOVEDIR) != 0)
            return errno;
        return 0;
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
        using O = FileRemoval::Outcome;
        const int dir = Fd(parent);
        // O_NONBLOCK: a fifo must not wait for a writer, and a file under
        // another program's lease must not hold us up.
        const int fd = openat(dir, name.data(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT)
                return {O::Gone, 0};
            if (error == ELOOP || error == ENXIO || error == ENODEV)
                return {O::NotRegular, 0};
            if (error == EWOULDBLOCK)
                return {O::HeldOpen, 0};
            return {O::Unproven, error};
        }
        struct Closer {
            int fd;
            bool leased = false;
            ~Closer()
            {
                if (leased)
                    fcntl(fd, F_SETLEASE, F_UNLCK);
                close(fd);
            }
        } closer{fd};

        struct stat opened {};
        if (fstat(fd, &opened) != 0)
            return {O::Failed, errno};
        if (!S_ISREG(opened.st_mode))
            return {O::NotRegular, 0};
        if (zeroBytesOnly && opened.st_size != 0)
            return {O::HasContent, 0};
        // A write lease is granted only while no other descriptor of the file
        // is open anywhere, and while we hold it any other open waits for us.
        // Its break is noticed through the descriptor, never as a signal.
        IgnoreLeaseBreakSignal();
        if (fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
            const int error = errno;
            if (error == EAGAIN || error == EBUSY)
                return {O::HeldOpen, 0};
            return {O::Unproven, error};
        }
        closer.leased = true;
        if (fstat(fd, &opened) != 0)
            return {O::Failed, errno};
        if (zeroBytesOnly && opened.st_size != 0)
            return {O::HasContent, 0};
        AtSeam(LeaseStep::Leased, fd);
        // Another program opening the file now waits for us: it gets it at
        // once, as it was.
        if (LeaseBroken(fd))
            return {O::OpenedMeanwhile, 0};

        // Move the name aside first and unlink it under a name no other
        // program uses, so a file renamed over the old name at this moment
        // (an editor's atomic save) is never the one that goes.
        const std::string aside = PrivateName();
        if (renameat2(dir, name.data(), dir, aside.c_str(), RENAME_NOREPLACE) != 0) {
            const int error = errno;
            return error == ENOENT ? FileRemoval{O::Gone, 0} : FileRemoval{O::Failed, error};
        }
        AtSeam(LeaseStep::MovedAside, fd);
        struct stat moved {};
        if (fstatat(dir, aside.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(moved, opened)) {
            // Something else took the name meanwhile: give it its name back.
            renameat2(dir, aside.c_str(), dir, name.data(), RENAME_NOREPLACE);
            return {O::NotRegular, 0};
        }
        // Opened by its name before it was moved aside: it gets its name
        // back before the opener goes on.
        if (LeaseBroken(fd)) {
            if (renameat2(dir, aside.c_str(), dir, name.data(), RENAME_NOREPLACE) != 0)
                return {O::Failed, errno};
            return {O::OpenedMeanwhile, 0};
        }
        if (unlinkat(dir, aside.c_str(), 0) != 0) {
            const int error = errno;
            renameat2(dir, aside.c_str(), dir, name.data(), RENAME_NOREPLACE);
            return {O::Failed, error};
        }
        return {O::Removed, 0};
    }

    void CloseFolder(Handle folder) override
    {
        if (folder >= 0)
            close(Fd(folder));
    }

    std::string DescribeError(int error) const override
    {
        char buffer[256];
        // GNU strerror_r: returns the text, which may or may not be in buffer.
        return strerror_r(error, buffer, sizeof buffer);
    }

private:
    static std::string ReadLink(const std::string& link)
    {
        std::string target(256, '\0');
        while (true) {
            const ssize_t got = readlink(link.c_str(), target.data(), target.size());
            if (got < 0)
                return {};
            if (static_cast<std::size_t>(got) < target.size()) {
                target.resize(static_cast<std::size_t>(got));
                return target;
            }
            target.resize(target.size() * 2);
        }
    }

    static bool NamesFolder(const std::string& path, const struct stat& opened)
    {
        struct stat named;
        return !path.empty() && path[0] == '/' && stat(path.c_str(), &named) == 0 && S_ISDIR(named.st_mode) &&
               named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    }

    static int Open(int at, const char* path, int flags, Handle& folder)
    {
        folder = kNoHandle;
        int fd;
        do {
            fd = openat(at, path, flags);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return errno;
        folder = fd;
        return 0;
    }

    std::atomic<bool> openat2Works_{true}; // older kernels lack openat2
};

} // namespace

void SetLeaseStepSeam(LeaseStepSeam seam)
{
    leaseStepSeam.store(seam);
}

FileSystem& NativeFileSystem()
{
    static PosixFileSystem fileSystem;
    return fileSystem;
}

} // namespace hm
