/*
 * Implements FileSystem on Linux, with plain file descriptors as handles. OpenFolder and
 * OpenSubfolder yield a handle; ListFolder reads it with raw getdents64 and Inspect stats names in
 * it without following links. CanonicalFolderPath turns a handle into an absolute path checked
 * against the open folder, and CloseFolder releases it. NativeFileSystem hands out one shared
 * instance.
 */
#include "platform/filesystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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
    // The name runs past the struct's end, NUL-terminated, within d_reclen bytes.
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

// DT_UNKNOWN comes from file systems that don't fill in d_type; it is kept apart from Other
// because only a stat can tell the real type.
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

// A Handle holds a descriptor; this casts it back.
int Fd(FileSystem::Handle handle)
{
    return static_cast<int>(handle);
}

class PosixFileSystem final : public FileSystem {
public:
    int OpenFolder(const std::string& path, bool followLink, Handle& folder) override
    {
        int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        if (!followLink)
            flags |= O_NOFOLLOW;
        // With AT_FDCWD, a relative path resolves against the current folder.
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
        // errno is cleared so that a null from realpath with no errno set becomes ENOENT.
        errno = 0;
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr)
            return errno != 0 ? errno : ENOENT;
        std::string viaText(real);
        std::free(real);
        // ESTALE when the text now names something other than the open folder.
        if (!NamesFolder(viaText, opened))
            return ESTALE;
        canonical = std::move(viaText);
        return 0;
    }

    int OpenSubfolder(Handle parent, std::string_view name, Handle& folder) override
    {
        // Only name's data pointer reaches openat, so the name must be NUL-terminated just past
        // its view.
        return Open(Fd(parent), name.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, folder);
    }

    int ListFolder(Handle folder, FolderEntryVisitor& visitor) override
    {
        // Big enough that most folders come in one call; on the stack, so
        // every thread has its own.
        alignas(LinuxDirent64) char buffer[32 * 1024];
        FolderEntry entry;
        while (true) {
            // Each call resumes at the descriptor's position; 0 means the folder has been read to
            // its end.
            const long got = syscall(SYS_getdents64, Fd(folder), buffer, sizeof buffer);
            if (got == 0)
                return 0;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            for (long at = 0; at < got;) {
                const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer + at);
                // Advancing by d_reclen before the skip keeps "." and ".." from stalling the loop.
                at += d->d_reclen;
                const char* name = d->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                // The name views the buffer, so it is valid only during this visitor.Entry call;
                // the next getdents64 overwrites it.
                entry.name = std::string_view(name, std::strlen(name));
                entry.type = TypeFromDirent(d->d_type);
                entry.hidden = name[0] == '.';
                visitor.Entry(entry);
            }
        }
    }

    int Inspect(Handle folder, std::string_view name, EntryInfo& info) override
    {
        struct stat st;
        // AT_SYMLINK_NOFOLLOW makes a link report itself, as Link and with its own size.
        if (fstatat(Fd(folder), name.data(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        info.type = TypeFromMode(st.st_mode);
        info.size = static_cast<std::uint64_t>(st.st_size);
        return 0;
    }

    void CloseFolder(Handle folder) override
    {
        // Negative handles are never passed to close.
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
            // readlink writes no NUL. A result that fills the buffer may be cut short, so the
            // buffer doubles (256, then 512, and so on) and the read is tried again; an error
            // gives "".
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
        // Counts only an absolute path to a folder with the open folder's device and inode. A "...
        // (deleted)" text fails stat or names another file.
        return !path.empty() && path[0] == '/' && stat(path.c_str(), &named) == 0 && S_ISDIR(named.st_mode) &&
               named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    }

    static int Open(int at, const char* path, int flags, Handle& folder)
    {
        // Set first, so a failure leaves kNoHandle rather than an old value.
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
};

} // namespace

FileSystem& NativeFileSystem()
{
    // A function-local static, built on the first call and shared by every caller.
    static PosixFileSystem fileSystem;
    return fileSystem;
}

} // namespace hm
