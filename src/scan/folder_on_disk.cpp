/*
 * Answers questions about one folder (what it holds, whether it is a mount root, small file
 * contents, child paths) through file-system handles. A FolderOnDisk either borrows a handle it
 * never closes, or opens its path on first need and closes that handle itself. The free functions
 * answer the nested-path and file-reading questions from any open handle, so the walks can use
 * them without a FolderOnDisk. Every question checks the stop flag first and answers no once it is
 * set.
 */
#include "scan/folder_on_disk.h"

namespace hm {

namespace {

// .gitmodules and its kin are a few lines; anything longer is no such file.
constexpr std::size_t kSmallFileLimit = 1 << 20;

} // namespace

bool HoldsAtThrough(FileSystem& fileSystem, FileSystem::Handle folder, std::initializer_list<std::string_view> path)
{
    if (folder == FileSystem::kNoHandle || path.size() == 0)
        return false;
    // at takes each opened intermediate subfolder in turn; the caller's folder handle is never
    // given to it.
    OwnedHandle at(fileSystem);
    FileSystem::Handle current = folder;
    std::string name;
    // Every step but the last is opened as a subfolder; the last is only inspected. For {"a", "b",
    // "c"}: a is opened, then b inside it, then c is looked up in b.
    const std::string_view* last = path.end() - 1;
    for (const std::string_view* step = path.begin(); step != last; ++step) {
        name.assign(*step); // NUL-terminated for the seam
        FileSystem::Handle next = FileSystem::kNoHandle;
        if (fileSystem.OpenSubfolder(current, name, next) != 0)
            return false;
        at.Reset(next);
        current = next;
    }
    name.assign(*last);
    EntryInfo info;
    return fileSystem.Inspect(current, name, info) == 0;
}

bool ReadFileThrough(FileSystem& fileSystem, FileSystem::Handle folder, std::string_view name, std::string& content)
{
    if (folder == FileSystem::kNoHandle)
        return false;
    // The copy gives the seam a NUL-terminated name.
    const std::string terminated(name);
    return fileSystem.ReadSmallFile(folder, terminated, kSmallFileLimit, content) == 0;
}

FolderOnDisk::FolderOnDisk(FileSystem& fileSystem, FileSystem::Handle handle, std::string_view path,
                           const std::atomic<bool>* stop)
    : fs_(fileSystem), handle_(handle), path_(path), stop_(stop)
{
}

FolderOnDisk::~FolderOnDisk()
{
    if (owned_ && handle_ != FileSystem::kNoHandle)
        fs_.CloseFolder(handle_);
}

FileSystem::Handle FolderOnDisk::Handle()
{
    // Only a folder made without a handle is opened here. owned_ then means both "opened by this
    // object" and "already tried", so a failed open is not retried and a borrowed handle is never
    // closed by the destructor.
    if (handle_ == FileSystem::kNoHandle && !owned_ && !Stopped()) {
        owned_ = true; // tried once; a folder that can't be opened answers no
        if (fs_.OpenFolder(std::string(path_), /*followLink=*/true, handle_) != 0)
            handle_ = FileSystem::kNoHandle;
    }
    return handle_;
}

bool FolderOnDisk::Holds(Marker marker)
{
    EntryInfo info;
    const FileSystem::Handle handle = Handle();
    const std::string name(ListingMarks::NameOf(marker));
    if (handle == FileSystem::kNoHandle || Stopped() || fs_.Inspect(handle, name, info) != 0)
        return false;
    switch (ListingMarks::KindOf(marker)) {
    case ListingMarks::Kind::Folder: return info.type == EntryType::Folder;
    // A file marker accepts any entry that is not a folder, links and devices included.
    case ListingMarks::Kind::File: return info.type != EntryType::Folder;
    case ListingMarks::Kind::Any: return true;
    }
    return false;
}

bool FolderOnDisk::HoldsAt(std::initializer_list<std::string_view> path)
{
    return !Stopped() && HoldsAtThrough(fs_, Handle(), path);
}

bool FolderOnDisk::ReadFile(std::string_view name, std::string& content)
{
    return !Stopped() && ReadFileThrough(fs_, Handle(), name, content);
}

bool FolderOnDisk::IsMountRoot()
{
    FolderIdentity identity;
    const FileSystem::Handle handle = Handle();
    return handle != FileSystem::kNoHandle && !Stopped() && fs_.Identify(handle, identity) == 0 &&
           identity.mountRoot;
}

std::string FolderOnDisk::PathOf(std::string_view name)
{
    std::string path(path_);
    // An empty name gives the folder's own path. Otherwise one separator is put between: "/a" and
    // "x" give "/a/x", "/a/" and "x" give "/a/x" too, and an empty path gives the separator
    // followed by the name.
    if (name.empty() && !path.empty())
        return path;
    if (path.empty() || path.back() != Separator(fs_.Style()))
        path += Separator(fs_.Style());
    path += name;
    return path;
}

} // namespace hm
