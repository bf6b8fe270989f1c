#include "deletion/delete_folder.h"

#include "platform/filesystem.h"
#include "platform/trash.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hm {

namespace {

bool IsSeparator(char c, PathStyle style)
{
    // Windows accepts both separators.
    return c == Separator(style) || (style == PathStyle::Windows && c == '/');
}

bool IsRoot(std::string_view path, PathStyle style)
{
    if (style == PathStyle::Posix)
        return path == "/";
    // "C:\" or "\" alone.
    return (path.size() == 3 && path[1] == ':' && IsSeparator(path[2], style)) ||
           (path.size() == 1 && IsSeparator(path[0], style));
}

// Turns path into its parent folder; false when it has none.
bool ToParent(std::string& path, PathStyle style)
{
    std::size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1], style))
        --cut;
    if (cut == 0)
        return false;
    // A root keeps its separator: "/", "C:\".
    const bool root = cut == 1 || (style == PathStyle::Windows && cut == 3 && path[1] == ':');
    path.resize(root ? cut : cut - 1);
    return true;
}

std::string Quoted(std::string_view path)
{
    std::string text;
    text.reserve(path.size() + 2);
    text += '\'';
    text += path;
    text += '\'';
    return text;
}

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

using Outcome = DirectRemoval::Outcome;

DirectRemoval Fail(int error)
{
    return DirectRemoval{Outcome::Failed, SystemReason(error)};
}

// Empties the open folder dirFd bottom-up. Only what is still empty goes.
DirectRemoval EmptyFolder(int dirFd, bool zeroByteFiles)
{
    // Read the names first: removing while reading may skip entries.
    std::vector<std::string> names;
    {
        const int listFd = ::dup(dirFd);
        if (listFd < 0)
            return Fail(errno);
        DIR* dir = ::fdopendir(listFd);
        if (!dir) {
            const int error = errno;
            ::close(listFd);
            return Fail(error);
        }
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
            errno = 0;
        }
        const int error = errno;
        ::closedir(dir);
        if (error != 0)
            return Fail(error);
    }

    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue; // gone meanwhile
            return Fail(errno);
        }
        if (S_ISDIR(st.st_mode)) {
            Fd child(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.get() < 0)
                return errno == ELOOP || errno == ENOTDIR ? DirectRemoval{Outcome::NotEmpty, {}} : Fail(errno);
            DirectRemoval inner = EmptyFolder(child.get(), zeroByteFiles);
            if (inner.outcome != Outcome::Removed)
                return inner;
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
                return errno == ENOTEMPTY || errno == EEXIST ? DirectRemoval{Outcome::NotEmpty, {}} : Fail(errno);
            continue;
        }
        if (!zeroByteFiles || !S_ISREG(st.st_mode) || st.st_size != 0)
            return DirectRemoval{Outcome::NotEmpty, {}};
        // Look again right before unlinking, so the window for a write is as
        // small as the system allows.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? DirectRemoval{Outcome::NotEmpty, {}} : Fail(errno);
        if (!S_ISREG(st.st_mode) || st.st_size != 0)
            return DirectRemoval{Outcome::NotEmpty, {}};
        if (::unlinkat(dirFd, name.c_str(), 0) != 0)
            return Fail(errno);
    }
    return DirectRemoval{Outcome::Removed, {}};
}

} // namespace

bool IsFullyQualified(std::string_view path, PathStyle style)
{
    if (style == PathStyle::Windows)
        return path.find(':') != std::string_view::npos;
    return !path.empty() && path.front() == '/';
}

bool IsPlainPath(std::string_view path, PathStyle style)
{
    if (IsRoot(path, style))
        return true;
    std::string_view rest = path;
    if (!rest.empty() && IsSeparator(rest.back(), style))
        rest.remove_suffix(1);
    std::size_t start = 0;
    if (style == PathStyle::Posix) {
        if (rest.empty() || rest.front() != '/')
            return false;
        start = 1;
    } else if (rest.size() >= 2 && rest[1] == ':') {
        start = rest.size() > 2 && IsSeparator(rest[2], style) ? 3 : 2;
    } else if (rest.size() >= 2 && IsSeparator(rest[0], style) && IsSeparator(rest[1], style)) {
        start = 2; // \\server\share
    }
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end], style))
            ++end;
        const std::string_view name = rest.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string WithoutTrailingSeparator(std::string_view path, PathStyle style)
{
    if (!path.empty() && path.back() == Separator(style) && !IsRoot(path, style))
        path.remove_suffix(1);
    return std::string(path);
}

std::string NotFullyQualifiedText(std::string_view path)
{
    return Quoted(path) + " is not a fully qualified name on the local machine";
}

std::string DoesNotExistText(std::string_view path)
{
    return Quoted(path) + " does not exist";
}

std::string NotPlainText(std::string_view path)
{
    return Quoted(path) + " holds '.', '..' or an empty name and is left alone";
}

std::string NoLongerEmptyText(std::string_view path)
{
    return Quoted(path) + " is no longer empty";
}

std::string TrashRefusedText(std::string_view path, std::string_view reason)
{
    return Quoted(path) + " could not be moved to the trash: " + std::string(reason);
}

std::string NotRemovedText(std::string_view path, std::string_view reason)
{
    return Quoted(path) + " could not be removed: " + std::string(reason);
}

DeleteMode DeleteModeFromSetting(long long combo1)
{
    return combo1 == 1 ? DeleteMode::Directly : DeleteMode::ToTrash;
}

DirectRemoval RemoveEmptyTree(const std::string& path, bool zeroByteFiles)
{
    const std::string folder = WithoutTrailingSeparator(path, PathStyle::Posix);
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash + 1 == folder.size())
        return Fail(EINVAL); // relative, or the root itself
    const std::string parentPath = slash == 0 ? std::string("/") : folder.substr(0, slash);
    const std::string name = folder.substr(slash + 1);

    Fd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        return Fail(errno);
    Fd self(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (self.get() < 0)
        return errno == ELOOP || errno == ENOTDIR ? DirectRemoval{Outcome::NotEmpty, {}} : Fail(errno);
    DirectRemoval removal = EmptyFolder(self.get(), zeroByteFiles);
    if (removal.outcome != Outcome::Removed)
        return removal;
    // rmdir only ever takes an empty folder, whatever now stands at the name.
    if (::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) != 0)
        return errno == ENOTEMPTY || errno == EEXIST ? DirectRemoval{Outcome::NotEmpty, {}} : Fail(errno);
    return removal;
}

bool DeleteFolder(const std::string& path, std::string& errorText, const DeleteContext& context)
{
    errorText.clear();
    if (!IsFullyQualified(path, context.style)) {
        errorText = NotFullyQualifiedText(path);
        return false;
    }
    // The working copy goes without a trailing separator, so a link named
    // with one is looked at as the link, not as the folder it points to.
    const std::string folder = WithoutTrailingSeparator(path, context.style);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        const int error = errno;
        errorText = error == ENOENT || error == ENOTDIR ? DoesNotExistText(path) : NotRemovedText(path, SystemReason(error));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        errorText = DoesNotExistText(path);
        return false;
    }
    if (!IsPlainPath(path, context.style)) {
        errorText = NotPlainText(path);
        return false;
    }

    const TreeCheck check = context.checkTree ? context.checkTree(folder, context.zeroByteFilesCountAsEmpty)
                                              : CheckFolderTree(NativeFileSystem(), folder,
                                                                context.zeroByteFilesCountAsEmpty);
    if (!check.qualifies) {
        errorText = check.error.empty() ? NoLongerEmptyText(path) : NotRemovedText(path, check.error);
        return false;
    }

    if (context.mode == DeleteMode::Directly) {
        const DirectRemoval removal = RemoveEmptyTree(folder, context.zeroByteFilesCountAsEmpty);
        switch (removal.outcome) {
        case DirectRemoval::Outcome::Removed:
            return true;
        case DirectRemoval::Outcome::NotEmpty:
            errorText = NoLongerEmptyText(path);
            return false;
        case DirectRemoval::Outcome::Failed:
            errorText = NotRemovedText(path, removal.reason);
            return false;
        }
        return false;
    }

    if (!context.trash) {
        errorText = TrashRefusedText(path, "no trash is available");
        return false;
    }
    const TrashService::Result result = context.trash->MoveToTrash(folder);
    if (!result.moved) {
        errorText = TrashRefusedText(path, result.reason.empty() ? "the trash refused it" : result.reason);
        return false;
    }
    return true;
}

bool DeletionRun::WentWithEarlier(const std::string& path) const
{
    // Look up the path and each folder above it, so a long run stays cheap.
    std::string folder = WithoutTrailingSeparator(path, context_.style);
    while (true) {
        if (gone_.count(folder) != 0)
            return true;
        if (IsRoot(folder, context_.style) || !ToParent(folder, context_.style))
            return false;
    }
}

bool DeletionRun::Delete(const std::string& path)
{
    std::string errorText;
    if (DeleteFolder(path, errorText, context_)) {
        gone_.insert(WithoutTrailingSeparator(path, context_.style));
        return true;
    }
    // A folder inside one that already went went with it.
    if (IsFullyQualified(path, context_.style) && WentWithEarlier(path)) {
        struct stat st {};
        if (::lstat(WithoutTrailingSeparator(path, context_.style).c_str(), &st) != 0 && errno == ENOENT)
            return true;
    }
    stayed_.push_back(errorText);
    return false;
}

std::string StayedMessage(const std::vector<std::string>& reasons)
{
    std::string text;
    for (const std::string& reason : reasons) {
        if (!text.empty())
            text += '\r';
        text += reason;
    }
    return text;
}

std::string DeleteDirectlyQuestion(std::size_t count)
{
    if (count == 1)
        return "Delete the checked folder permanently? It will not go to the trash.";
    return "Delete the " + std::to_string(count) + " checked folders permanently? They will not go to the trash.";
}

} // namespace hm
