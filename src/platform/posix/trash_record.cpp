/*
 * Decides whether an entry in a trash's files/ folder was put there by this program, from a given
 * path, by reading the matching record in the sibling info/ folder. ParentOf and NameOf split
 * trashedPath into the trash, its files/ folder and the entry name. ReadRecord fetches the
 * record's bytes without following links. IsOwnTrashRecord then checks the header, this program's
 * marker line and the Path= value. A relative Path= is first turned into a path below the mount's
 * top, then compared with the percent-encoded path.
 */
#include "platform/posix/trash_info.h"
#include "platform/posix/owned_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hm {

namespace {

// Cap on a record's size: a larger file is refused, and so is one that grows past it while being
// read.
constexpr std::size_t kRecordMax = 64 * 1024;

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "/a" gives "/", and a path with no slash gives "", which callers take as having no parent.
    if (slash == std::string::npos || slash == 0)
        return slash == 0 ? std::string("/") : std::string();
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The record's bytes, never through a link and never from anything but a
// regular file.
bool ReadRecord(const std::string& folder, const std::string& name, std::string& text)
{
    OwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.ok())
        return false;
    // O_NONBLOCK keeps the open from blocking on a FIFO in the record's place; fstat then refuses
    // anything that is not a regular file.
    OwnedFd file(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.ok() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > kRecordMax)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // The size is checked on every read, including the final empty one, so a file that grew
        // past kRecordMax after fstat still fails.
        if (n < 0 || text.size() > kRecordMax)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

bool IsOwnTrashRecord(const std::string& trashedPath, const std::string& path, std::string& reason)
{
    const std::string files = ParentOf(trashedPath);
    const std::string entryName = NameOf(trashedPath);
    const std::string trash = ParentOf(files);
    // For "/home/u/.local/share/Trash/files/x": files is ".../Trash/files", the entry is "x" and
    // the trash is ".../Trash". A relative path, or a parent not named files, is refused.
    if (trashedPath.empty() || trashedPath.front() != '/' || NameOf(files) != "files" || entryName.empty() ||
        entryName == "." || entryName == ".." || path.empty() || path.front() != '/') {
        reason = "it is not an entry of a trash";
        return false;
    }
    std::string text;
    // The record sits at <trash>/info/<entry>.trashinfo.
    if (!ReadRecord(trash + "/info", entryName + std::string(kTrashInfoSuffix), text)) {
        reason = "its record in the trash can't be read";
        return false;
    }
    const std::string head = "[Trash Info]\nPath=";
    // The search starts after "Path=", so it finds the newline that ends the Path= line.
    const std::size_t pathEnd = text.find('\n', head.size());
    if (text.rfind(head, 0) != 0 || pathEnd == std::string::npos ||
        text.find("\n" + std::string(kOwnRecordLine)) == std::string::npos) {
        reason = "its record in the trash was not written by this program";
        return false;
    }
    const std::string recorded = text.substr(head.size(), pathEnd - head.size());
    // The home trash records absolute paths; a mount's trash, paths below the
    // top of its mount ($top/.Trash-$uid or $top/.Trash/$uid).
    std::string expected = path;
    // Example: trash "/mnt/d/.Trash-1000" gives top "/mnt/d" and prefix "/mnt/d/". Path "/mnt/d/a
    // b" is then expected as "a b", compared in its encoded form "a%20b".
    if (!recorded.empty() && recorded.front() != '/') {
        const std::string trashName = NameOf(trash);
        std::string top;
        if (trashName.rfind(".Trash-", 0) == 0)
            top = ParentOf(trash);
        else if (NameOf(ParentOf(trash)) == ".Trash")
            top = ParentOf(ParentOf(trash));
        // A top of "/" keeps the prefix "/" rather than "//".
        const std::string prefix = top == "/" ? top : top + "/";
        // top stays empty when the trash is neither named .Trash-* nor held in a folder named
        // .Trash.
        if (top.empty() || path.rfind(prefix, 0) != 0) {
            reason = "its record in the trash names another place";
            return false;
        }
        expected = path.substr(prefix.size());
    }
    if (recorded != TrashPathEncoded(expected)) {
        reason = "its record in the trash names another place";
        return false;
    }
    return true;
}

} // namespace hm
