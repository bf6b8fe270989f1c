#include "scan/protected_places.h"

#include "scan/folder_rules.h"

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#ifndef _WIN32
#include <climits>
#include <pwd.h>
#include <unistd.h>
#endif

namespace hm {
namespace {

// Names as the file system compares them: exactly on POSIX, without regard
// to case on Windows.
bool SameName(std::string_view a, std::string_view b, PathStyle style)
{
    return style == PathStyle::Windows ? EqualsIgnoringCase(a, b) : a == b;
}

constexpr std::array<std::string_view, 6> kVersionControlFolders{".git", ".hg", ".svn", ".bzr", "_darcs", ".jj"};
constexpr std::array<std::string_view, 3> kMailFolders{"cur", "new", "tmp"};
// Windows writes these itself in any case ($Recycle.Bin on a system drive).
constexpr std::array<std::string_view, 3> kRecycleBins{"$RECYCLE.BIN", "RECYCLER", "Recycled"};

// .Trash, or .Trash- followed by a user id.
bool IsMountTrashName(std::string_view name, PathStyle style)
{
    if (SameName(name, ".Trash", style))
        return true;
    if (name.size() <= 7 || !SameName(name.substr(0, 7), ".Trash-", style))
        return false;
    for (char c : name.substr(7)) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool IsSeparator(char c, PathStyle style)
{
    return c == Separator(style) || (style == PathStyle::Windows && c == '/');
}

// "/a/b" -> "/a" and "b"; "/a" -> "/" and "a"; "C:\a" -> "C:\" and "a".
// False at the top, where no name is left.
bool SplitLastName(std::string_view path, PathStyle style, std::string& parent, std::string& name)
{
    std::size_t end = path.size();
    while (end > 1 && IsSeparator(path[end - 1], style))
        --end;
    std::size_t cut = end;
    while (cut > 0 && !IsSeparator(path[cut - 1], style))
        --cut;
    if (cut == 0 || cut == end)
        return false;
    name.assign(path.substr(cut, end - cut));
    std::size_t keep = cut - 1;
    while (keep > 0 && IsSeparator(path[keep - 1], style))
        --keep;
    if (keep == 0) {
        if (style == PathStyle::Windows)
            return false; // "\\server" or "\name": nothing above to judge by
        parent.assign(1, '/');
        return true;
    }
    parent.assign(path.substr(0, keep));
    if (style == PathStyle::Windows && parent.size() == 2 && parent[1] == ':')
        parent += '\\';
    return true;
}

enum Mark : std::uint8_t { Cur = 1, New = 2, Tmp = 4, Objects = 8, Refs = 16, Head = 32 };

} // namespace

std::string_view ProtectedPlaceName(ProtectedPlace place)
{
    switch (place) {
    case ProtectedPlace::Trash: return "the trash";
    case ProtectedPlace::VersionControl: return "version-control data";
    case ProtectedPlace::MailFolder: return "a mail folder";
    case ProtectedPlace::LostAndFound: return "the file system's lost+found";
    case ProtectedPlace::ContainerStorage: return "container storage";
    case ProtectedPlace::None: break;
    }
    return "a protected place";
}

namespace {

std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

} // namespace

std::string NothingListedText(std::string_view root, ProtectedPlace place)
{
    return Joined({"'", root, "' is inside ", ProtectedPlaceName(place), "; nothing in it is listed"});
}

std::string InsideProtectedText(std::string_view path, ProtectedPlace place)
{
    return Joined({"'", path, "' is inside ", ProtectedPlaceName(place), " and is left alone"});
}

std::string HoldsProtectedText(std::string_view path, std::string_view place, ProtectedPlace kind)
{
    return Joined({"'", path, "' holds '", place, "' (", ProtectedPlaceName(kind), "), which is kept"});
}

void ListingMarks::Folder(std::string_view name, PathStyle style)
{
    for (std::size_t i = 0; i < kMailFolders.size(); ++i) {
        if (SameName(name, kMailFolders[i], style))
            marks_ |= static_cast<std::uint8_t>(1u << i);
    }
    if (SameName(name, "objects", style))
        marks_ |= Objects;
    else if (SameName(name, "refs", style))
        marks_ |= Refs;
}

void ListingMarks::File(std::string_view name, PathStyle style)
{
    if (SameName(name, "HEAD", style))
        marks_ |= Head;
}

bool ListingMarks::Maildir() const
{
    return (marks_ & (Cur | New | Tmp)) == (Cur | New | Tmp);
}

bool ListingMarks::GitRepository() const
{
    return (marks_ & (Objects | Refs | Head)) == (Objects | Refs | Head);
}

ProtectedPlaces::ProtectedPlaces(std::vector<Place> places) : places_(std::move(places))
{
    std::vector<std::string_view> names{".", "_", "lost+found"};
    names.insert(names.end(), kMailFolders.begin(), kMailFolders.end());
    names.insert(names.end(), kRecycleBins.begin(), kRecycleBins.end());
    for (const Place& place : places_) {
        const std::size_t cut = place.path.find_last_of("/\\");
        lastNames_.push_back(place.path.substr(cut == std::string::npos ? 0 : cut + 1));
        names.push_back(lastNames_.back());
    }
    for (std::string_view name : names) {
        if (name.empty())
            continue;
        const auto first = static_cast<unsigned char>(name.front());
        firstBytes_[first] = true;
        if ((first | 0x20) >= 'a' && (first | 0x20) <= 'z')
            firstBytes_[first ^ 0x20] = true; // the other case
    }
    // A name that isn't ASCII up front may fold to anything: judged in full.
    for (unsigned byte = 0x80; byte < 0x100; ++byte)
        firstBytes_[byte] = true;
}

ProtectedPlaces ProtectedPlaces::ForThisUser()
{
    std::vector<Place> places;
#ifndef _WIN32
    std::vector<std::string> dataHomes;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        dataHomes.emplace_back(data);
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        dataHomes.push_back(std::string(home) + "/.local/share");
    else if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        dataHomes.push_back(std::string(pw->pw_dir) + "/.local/share");
    const auto add = [&](std::string path, ProtectedPlace kind) {
        // Where it really is: the scan sees folders by their real paths.
        if (char resolved[PATH_MAX]; ::realpath(path.c_str(), resolved))
            path = resolved;
        for (const Place& known : places) {
            if (known.path == path)
                return;
        }
        places.push_back(Place{std::move(path), kind});
    };
    for (const std::string& data : dataHomes) {
        add(data + "/Trash", ProtectedPlace::Trash);
        add(data + "/containers/storage", ProtectedPlace::ContainerStorage); // Podman, Buildah
        add(data + "/docker", ProtectedPlace::ContainerStorage);             // Docker without root
    }
    add("/var/lib/containers/storage", ProtectedPlace::ContainerStorage);
    add("/var/lib/docker", ProtectedPlace::ContainerStorage);
#endif
    return ProtectedPlaces(std::move(places));
}

ProtectedPlace ProtectedPlaces::PlaceOf(std::string_view name, PathStyle style, ParentFolder& parent) const
{
    if (parent.IsGitRepository())
        return ProtectedPlace::VersionControl;
    if (name.empty() || !firstBytes_[static_cast<unsigned char>(name.front())])
        return ProtectedPlace::None;
    for (std::string_view vcs : kVersionControlFolders) {
        if (SameName(name, vcs, style))
            return ProtectedPlace::VersionControl;
    }
    for (std::string_view mail : kMailFolders) {
        if (SameName(name, mail, style))
            return parent.IsMaildir() ? ProtectedPlace::MailFolder : ProtectedPlace::None;
    }
    bool recycleBin = false;
    for (std::string_view bin : kRecycleBins)
        recycleBin = recycleBin || (name.size() == bin.size() && EqualsIgnoringCase(name, bin));
    if (recycleBin || IsMountTrashName(name, style))
        return parent.IsMountRoot() ? ProtectedPlace::Trash : ProtectedPlace::None;
    if (SameName(name, "lost+found", style))
        return parent.IsMountRoot() ? ProtectedPlace::LostAndFound : ProtectedPlace::None;
    for (std::size_t i = 0; i < places_.size(); ++i) {
        if (SameName(name, lastNames_[i], style) && SameName(parent.PathOf(name), places_[i].path, style))
            return places_[i].kind;
    }
    return ProtectedPlace::None;
}

ProtectedPlace ProtectedPlaces::Around(FileSystem& fileSystem, const std::string& folder) const
{
    const PathStyle style = fileSystem.Style();
    if (FolderOnDisk(fileSystem, FileSystem::kNoHandle, folder).IsGitRepository())
        return ProtectedPlace::VersionControl;
    std::string path = folder;
    std::string parent;
    std::string name;
    while (SplitLastName(path, style, parent, name)) {
        FolderOnDisk holder(fileSystem, FileSystem::kNoHandle, parent);
        if (const ProtectedPlace place = PlaceOf(name, style, holder); place != ProtectedPlace::None)
            return place;
        path = parent;
    }
    return ProtectedPlace::None;
}

FolderOnDisk::FolderOnDisk(FileSystem& fileSystem, FileSystem::Handle handle, std::string_view path)
    : fs_(fileSystem), handle_(handle), path_(path)
{
}

FolderOnDisk::~FolderOnDisk()
{
    if (owned_ && handle_ != FileSystem::kNoHandle)
        fs_.CloseFolder(handle_);
}

FileSystem::Handle FolderOnDisk::Handle()
{
    if (handle_ == FileSystem::kNoHandle && !owned_) {
        owned_ = true; // tried once; a folder that can't be opened answers no
        if (fs_.OpenFolder(std::string(path_), /*followLink=*/true, handle_) != 0)
            handle_ = FileSystem::kNoHandle;
    }
    return handle_;
}

bool FolderOnDisk::Holds(std::string_view name, bool folder)
{
    EntryInfo info;
    const FileSystem::Handle handle = Handle();
    return handle != FileSystem::kNoHandle && fs_.Inspect(handle, name, info) == 0 &&
           (info.type == EntryType::Folder) == folder;
}

bool FolderOnDisk::IsMountRoot()
{
    FolderIdentity identity;
    const FileSystem::Handle handle = Handle();
    return handle != FileSystem::kNoHandle && fs_.Identify(handle, identity) == 0 && identity.mountRoot;
}

bool FolderOnDisk::IsMaildir()
{
    return Holds("cur", true) && Holds("new", true) && Holds("tmp", true);
}

bool FolderOnDisk::IsGitRepository()
{
    return Holds("HEAD", false) && Holds("objects", true) && Holds("refs", true);
}

std::string FolderOnDisk::PathOf(std::string_view name)
{
    std::string path(path_);
    if (path.empty() || path.back() != Separator(fs_.Style()))
        path += Separator(fs_.Style());
    path += name;
    return path;
}

} // namespace hm
