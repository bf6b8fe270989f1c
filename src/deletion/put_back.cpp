/*
 * Puts trashed folders back, last trashed first. Each folder must first pass the trash's
 * own-record check, then have its parent opened from the root by OpenParent. Only then is it
 * handed to the trash, which puts it back by name into that open parent. A failure at any step
 * becomes a StaysInTrashText line, and the loop goes on with the next folder.
 */
#include "deletion/put_back.h"

#include "deletion/removal_paths.h"
#include "base/quoted.h"

#include <cerrno>

namespace hm {

namespace {

// Opens the folder holding path's last name, from the root one name at a
// time without following a link; name gets that last name.
int OpenParent(FileSystem& fs, const std::string& path, OwnedHandle& parent, std::string& name)
{
    const PathStyle style = fs.Style();
    std::string root;
    std::size_t at = 0;
    if (!SplitRoot(path, style, root, at) || !IsPlainPath(path, style))
        return EINVAL;
    // last stops just after the final separator: for "/a/b/c" it is 5 and name is "c". A path
    // ending in a separator leaves name empty and gives EINVAL.
    std::size_t last = path.size();
    while (last > at && !IsSeparator(path[last - 1], style))
        --last;
    name.assign(path, last);
    if (name.empty())
        return EINVAL;
    if (const int error = fs.OpenFolder(root, /*followLink=*/false, parent.out()); error != 0)
        return error;
    // Each name between at and last is opened in turn from the previous handle, so parent ends on
    // the folder holding name. Empty names are skipped, and begin may pass last on the final step.
    for (std::size_t begin = at; begin < last;) {
        std::size_t end = begin;
        while (end < last && !IsSeparator(path[end], style))
            ++end;
        if (end > begin) {
            FileSystem::Handle next = FileSystem::kNoHandle;
            const std::string step = path.substr(begin, end - begin); // the open wants it ended by a NUL
            if (const int error = fs.OpenSubfolder(parent.get(), step, next); error != 0)
                return error;
            parent.Reset(next);
        }
        begin = end + 1;
    }
    return 0;
}

} // namespace

std::string StaysInTrashText(const std::string& path, const std::string& trashedPath, const std::string& reason)
{
    std::string text = Quoted(path) + " stays in the trash";
    if (!trashedPath.empty())
        text += " as " + Quoted(trashedPath);
    return text + ": " + reason;
}

PutBackReport PutBackNewestFirst(const std::vector<TrashedFolder>& folders, TrashService& trash, FileSystem& fs)
{
    PutBackReport report;
    // k runs from the last index down to 0; an empty list runs no step.
    for (std::size_t k = folders.size(); k-- > 0;) {
        const TrashedFolder& folder = folders[k];
        std::string why;
        if (!trash.IsOwnRecord(folder.entry, folder.path, why)) {
            report.stayed.push_back(StaysInTrashText(folder.path, folder.entry.Where(), why));
            continue;
        }
        OwnedHandle parent(fs);
        std::string name;
        if (const int error = OpenParent(fs, folder.path, parent, name); error != 0) {
            // The open's error picks the reason: a missing folder, a link or file in the way, or
            // the system's own text.
            why = error == ENOENT ? "the folder it was in is no longer there"
                  : error == ELOOP || error == ENOTDIR
                      ? "the way to its place is now a link or a file"
                      : "the folder it was in can't be opened: " + fs.DescribeError(error);
            report.stayed.push_back(StaysInTrashText(folder.path, folder.entry.Where(), why));
            continue;
        }
        // Indexes go in newest first, so back keeps the order in which folders went back.
        if (trash.PutBackAt(folder.entry, parent.get(), name, why))
            report.back.push_back(k);
        else
            report.stayed.push_back(StaysInTrashText(folder.path, folder.entry.Where(), why));
    }
    return report;
}

} // namespace hm
