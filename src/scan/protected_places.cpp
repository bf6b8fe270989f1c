/*
 * Decides which protected place a folder is, and builds the words that name one to the user.
 * PlaceOf judges a subfolder by its name and by what its parent holds or is. StoreOf judges a
 * folder by the markers at its top, and SubmodulePaths reads the paths a .gitmodules names. Around
 * starts at a folder, checks it as a store, then climbs toward the root and applies all three to
 * each folder above it. The constructor derives the last names and the first-byte filter that
 * PlaceOf tests before anything else.
 */
#include "scan/protected_places.h"

#include "base/paths.h"
#include "platform/user_places.h"
#include "scan/folder_on_disk.h"
#include "scan/folder_rules.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace hm {
namespace {

// Names as the file system compares them: exactly on POSIX, without regard
// to case on Windows.
bool SameName(std::string_view a, std::string_view b, PathStyle style)
{
    return style == PathStyle::Windows ? EqualsIgnoringCase(a, b) : a == b;
}

// Matched by name alone, in any parent.
constexpr std::array<std::string_view, 6> kVersionControlFolders{".git", ".hg", ".svn", ".bzr", "_darcs", ".jj"};
// Kept only when the parent holds all three (see PlaceOf).
constexpr std::array<std::string_view, 3> kMailFolders{"cur", "new", "tmp"};
// Windows writes these itself in any case ($Recycle.Bin on a system drive).
constexpr std::array<std::string_view, 3> kRecycleBins{"$RECYCLE.BIN", "RECYCLER", "Recycled"};
// Syncthing's folder marker and its versions, Dropbox's cache: folders of
// their own, wherever the synced folder lies.
constexpr std::array<std::string_view, 3> kSyncMarkers{".stfolder", ".stversions", ".dropbox.cache"};
// Each entry is at least five bytes and starts with '.' or '_', which IsPlaceholderFile tests
// before the loop.
constexpr std::array<std::string_view, 9> kPlaceholders{".gitkeep", ".keep", ".gitignore", ".npmignore", ".placeholder",
                                                        ".empty", ".hgkeep", "__init__.py", ".stfolder"};

// .Trash, or .Trash- followed by a user id.
bool IsMountTrashName(std::string_view name, PathStyle style)
{
    // ".Trash-" alone (seven bytes) fails the size test, ".Trash-1000" passes, and ".Trash-x"
    // fails in the digit loop.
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

// False on empty, so a tablespace name needs at least one digit on each side of its second '_'.
bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// PG_<version>_<catalog>, the folder a PostgreSQL tablespace keeps its files in.
bool IsTablespaceName(std::string_view name, PathStyle style)
{
    // Example: "PG_12_345" has cut 5, version "12" and catalog "345", all digits. "PG_12_" fails
    // because the catalog is empty, and a name with no second '_' fails on npos.
    if (name.size() < 6 || !SameName(name.substr(0, 3), "PG_", style))
        return false;
    const std::size_t cut = name.find('_', 3);
    return cut != std::string_view::npos && AllDigits(name.substr(3, cut - 3)) && AllDigits(name.substr(cut + 1));
}

struct Words {
    std::string_view id;
    std::string_view name;
    std::string_view reason;
};

// "/", or a drive's root ("C:\", "C:").
bool IsTopOfTree(std::string_view path)
{
    // Accepts "/", a two-byte "X:", or "X:" followed by either slash; the size test comes first,
    // so path[1] always exists. The byte before ':' isn't checked.
    return path == "/" || ((path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/'))) &&
                           path[1] == ':');
}

// One table feeds the id, name and reason accessors. None, and any value the switch doesn't list,
// fall through to the generic words.
Words WordsOf(ProtectedPlace place)
{
    using P = ProtectedPlace;
    switch (place) {
    case P::Trash: return {"trash", "the trash", "moving its entries again orphans their restore records"};
    case P::VersionControl:
        return {"version-control", "version-control data", "git and its kin stop working without its empty folders"};
    case P::MailFolder: return {"maildir", "a mail folder", "mail programs need cur, new and tmp"};
    case P::LostAndFound:
        return {"lost+found", "the file system's lost+found", "fsck puts what it recovers there"};
    case P::ContainerStorage:
        return {"container-storage", "container storage", "the images' layers need their empty folders"};
    case P::PostgreSql:
        return {"postgresql", "a PostgreSQL data folder", "the server won't start without its empty folders"};
    case P::MySql:
        return {"mysql", "a MySQL or MariaDB data folder", "a database without tables is an empty folder"};
    case P::SubversionRepository:
        return {"svn-repository", "a Subversion repository", "commits fail without db/transactions"};
    case P::SubversionWorkingCopy:
        return {"svn-working-copy", "a Subversion working copy", "every folder in it is versioned"};
    case P::OsTree: return {"ostree", "an OSTree repository", "its tools need its empty folders"};
    case P::Flatpak:
        return {"flatpak", "a Flatpak installation", "its apps and runtimes need their empty folders to start"};
    case P::WinePrefix:
        return {"wine-prefix", "a Wine prefix", "its programs need its temporary and known folders"};
    case P::SystemRoot:
        return {"system-root", "an operating system's root", "its proc, sys, dev and tmp are mounted on or written to"};
    case P::SyncMarker:
        return {"sync-marker", "a sync client's marker", "the client stops, fearing data loss, when it is gone"};
    case P::Submodule:
        return {"git-submodule", "a git submodule", "git shows it deleted when its folder is gone"};
    case P::UserFolder:
        return {"user-folder", "one of the desktop's user folders",
                "the desktop moves a missing one to the home folder itself"};
    case P::TemporaryFolder:
        return {"temporary-folder", "the temporary folder", "programs write their temporary files there"};
    case P::MountPoint:
        return {"mount-point", "a mount point the system names", "mounting fails once it is gone"};
    case P::MhMail: return {"mh-mail", "MH's mail folders", "the mail tools change into them"};
    case P::AppFolders:
        return {"app-folders", "an app's own folders", "the system keeps them for its apps and the Start menu"};
    case P::Placeholder: return {"placeholder", "a placeholder file", "it is there to keep its folder"};
    case P::None: break;
    }
    return {"protected", "a protected place", "another program keeps it"};
}

std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

// The names below a folder that a .gitmodules line "path = a/b" names.
void AddSubmodulePath(std::string_view value, std::vector<std::string>& paths)
{
    // Trailing blanks and CR come off first, so a quoted value from a CRLF file still loses its
    // quotes. Example: "\"./libs/foo/\"\r" becomes "libs/foo". An empty or absolute value, ".", or
    // one holding ".." anywhere, adds nothing.
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
        value.remove_suffix(1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    while (!value.empty() && value.back() == '/')
        value.remove_suffix(1);
    while (value.starts_with("./"))
        value.remove_prefix(2);
    if (value.empty() || value.front() == '/' || value == "." || value.find("..") != std::string_view::npos)
        return;
    paths.emplace_back(value);
}

} // namespace

std::string_view ProtectedPlaceName(ProtectedPlace place)
{
    return WordsOf(place).name;
}

std::string_view ProtectedPlaceId(ProtectedPlace place)
{
    return WordsOf(place).id;
}

std::string_view ProtectedPlaceReason(ProtectedPlace place)
{
    return WordsOf(place).reason;
}

// These build the user's messages from the place's name, and KeptText adds the reason too.
std::string NothingListedText(std::string_view root, ProtectedPlace place)
{
    return Joined({"'", root, "' is inside ", ProtectedPlaceName(place), "; nothing in it is listed"});
}

std::string InsideProtectedText(std::string_view path, ProtectedPlace place)
{
    return Joined({"'", path, "' is inside ", ProtectedPlaceName(place), " and is left alone"});
}

std::string IsProtectedText(std::string_view path, ProtectedPlace place)
{
    return Joined({"'", path, "' is ", ProtectedPlaceName(place), " and is left alone"});
}

std::string HoldsProtectedText(std::string_view path, std::string_view place, ProtectedPlace kind)
{
    return Joined({"'", path, "' holds '", place, "' (", ProtectedPlaceName(kind), "), which is kept"});
}

std::string KeptText(std::string_view path, ProtectedPlace place)
{
    return Joined({"'", path, "' is kept: ", ProtectedPlaceName(place), " (", ProtectedPlaceReason(place), ")"});
}

bool IsPlaceholderFile(std::string_view name, PathStyle style)
{
    // The length and first-byte test rejects most names before any compare.
    if (name.size() < 5 || (name.front() != '.' && name.front() != '_'))
        return false;
    for (std::string_view placeholder : kPlaceholders) {
        if (SameName(name, placeholder, style))
            return true;
    }
    return false;
}

ProtectedPlaces::ProtectedPlaces(std::vector<Place> places) : places_(std::move(places))
{
    // A place's last name is what follows its last '/' or '\'; "/home/u/Music" gives "Music", and
    // a path with neither is taken whole.
    lastNames_.reserve(places_.size());
    for (const Place& place : places_) {
        const std::size_t cut = place.path.find_last_of("/\\");
        lastNames_.push_back(place.path.substr(cut == std::string::npos ? 0 : cut + 1));
    }
    // These first bytes cover every name PlaceOf can match: "." for the dotted names, "_" for
    // _darcs, "PG_" for tablespaces, plus lost+found, the mail folders, the recycle bins and each
    // user place's last name.
    std::vector<std::string_view> names{".", "_", "lost+found", "PG_"};
    names.insert(names.end(), kMailFolders.begin(), kMailFolders.end());
    names.insert(names.end(), kRecycleBins.begin(), kRecycleBins.end());
    names.insert(names.end(), lastNames_.begin(), lastNames_.end());
    for (std::string_view name : names) {
        if (name.empty())
            continue;
        const auto first = static_cast<unsigned char>(name.front());
        firstBytes_[first] = true;
        // ORing 0x20 lowers an ASCII capital, so only letters pass, and XOR with 0x20 flips their
        // case; 'R' also marks 'r'. Bytes like '$' or '.' get only their own entry.
        if ((first | 0x20) >= 'a' && (first | 0x20) <= 'z')
            firstBytes_[first ^ 0x20] = true; // the other case
    }
    // A name that isn't ASCII up front may fold to anything: judged in full.
    for (unsigned byte = 0x80; byte < 0x100; ++byte)
        firstBytes_[byte] = true;
}

// A kind the switch doesn't list leaves None. Path and wholeTree are moved over unchanged.
ProtectedPlaces ProtectedPlaces::ForThisUser()
{
    std::vector<Place> places;
    for (UserPlace& place : PlacesOfThisUser()) {
        ProtectedPlace kind = ProtectedPlace::None;
        switch (place.kind) {
        case UserPlace::Kind::Trash: kind = ProtectedPlace::Trash; break;
        case UserPlace::Kind::ContainerStorage: kind = ProtectedPlace::ContainerStorage; break;
        case UserPlace::Kind::UserFolder: kind = ProtectedPlace::UserFolder; break;
        case UserPlace::Kind::Temporary: kind = ProtectedPlace::TemporaryFolder; break;
        case UserPlace::Kind::MountPoint: kind = ProtectedPlace::MountPoint; break;
        case UserPlace::Kind::MhMail: kind = ProtectedPlace::MhMail; break;
        case UserPlace::Kind::Flatpak: kind = ProtectedPlace::Flatpak; break;
        case UserPlace::Kind::AppFolders: kind = ProtectedPlace::AppFolders; break;
        }
        places.push_back(Place{std::move(place.path), kind, place.wholeTree});
    }
    return ProtectedPlaces(std::move(places));
}

// The first-byte filter ends most calls at once. The tests then run from the cheapest to the one
// that builds a path. Every return except a user place's keeps the default wholeTree of true.
Kept ProtectedPlaces::PlaceOf(std::string_view name, PathStyle style, ParentFolder& parent) const
{
    if (name.empty() || !firstBytes_[static_cast<unsigned char>(name.front())])
        return {};
    for (std::string_view vcs : kVersionControlFolders) {
        if (SameName(name, vcs, style))
            return {ProtectedPlace::VersionControl};
    }
    for (std::string_view sync : kSyncMarkers) {
        if (SameName(name, sync, style))
            return {ProtectedPlace::SyncMarker};
    }
    for (std::string_view mail : kMailFolders) {
        // A mail name outside a maildir only breaks out, so "tmp" can still match a user place
        // such as the temporary folder further down.
        if (SameName(name, mail, style)) {
            if (parent.Holds(Marker::Cur) && parent.Holds(Marker::New) && parent.Holds(Marker::Tmp))
                return {ProtectedPlace::MailFolder};
            break;
        }
    }
    bool recycleBin = false;
    // Recycle-bin names compare without case under either path style. Like the mount trash, they
    // count only at the root of a mount.
    for (std::string_view bin : kRecycleBins)
        recycleBin = recycleBin || (name.size() == bin.size() && EqualsIgnoringCase(name, bin));
    if (recycleBin || IsMountTrashName(name, style))
        return parent.IsMountRoot() ? Kept{ProtectedPlace::Trash} : Kept{};
    if (SameName(name, "lost+found", style))
        return parent.IsMountRoot() ? Kept{ProtectedPlace::LostAndFound} : Kept{};
    if (IsTablespaceName(name, style))
        return {ProtectedPlace::PostgreSql};
    // The cheap last-name compare goes first; PathOf, which builds the full path, runs only on a
    // match.
    for (std::size_t i = 0; i < places_.size(); ++i) {
        if (SameName(name, lastNames_[i], style) && SameName(parent.PathOf(name), places_[i].path, style))
            return {places_[i].kind, places_[i].wholeTree};
    }
    return {};
}

// The order of the tests decides what wins when a folder holds several marker sets. For example,
// objects, refs, HEAD and config make it version control, not OSTree. Any of MySQL's three files
// suffices alone, but auto.cnf needs the mysql folder beside it.
ProtectedPlace ProtectedPlaces::StoreOf(PathStyle style, ParentFolder& folder)
{
    (void)style;
    using M = Marker;
    const auto has = [&](M marker) { return folder.Holds(marker); };
    if (has(M::Objects) && has(M::Refs)) {
        if (has(M::Head))
            return ProtectedPlace::VersionControl; // git's own test of a bare repository
        if (has(M::Config))
            return ProtectedPlace::OsTree;
    }
    if (has(M::PgVersion) && has(M::Global))
        return ProtectedPlace::PostgreSql;
    if (has(M::Ibdata1) || has(M::MysqlIbd) || has(M::AriaLogControl) || (has(M::AutoCnf) && has(M::MysqlFolder)))
        return ProtectedPlace::MySql;
    if (has(M::Format) && has(M::Db))
        return ProtectedPlace::SubversionRepository;
    if (has(M::SvnFolder))
        return ProtectedPlace::SubversionWorkingCopy;
    if (has(M::Deploy) && has(M::Files) && has(M::Metadata))
        return ProtectedPlace::Flatpak;
    if (has(M::SystemReg) && has(M::DriveC))
        return ProtectedPlace::WinePrefix;
    // The names alone only make it a candidate; two look-ups tell. The top
    // of the tree ("/", or "Z:\" where Wine shows the host's root) is the
    // running system's own, judged by the system-folder rule instead.
    if (has(M::Etc) && (has(M::Usr) || has(M::Var)) && !IsTopOfTree(folder.PathOf({})) &&
        folder.HoldsAt({"etc", "os-release"}) &&
        ((has(M::Var) && folder.HoldsAt({"var", "lib", "dpkg", "status"})) ||
         (has(M::Usr) && folder.HoldsAt({"usr", "lib", "os-release"}))))
        return ProtectedPlace::SystemRoot;
    return ProtectedPlace::None;
}

// Both markers must be present before the file is read, so a folder without both costs no read.
std::vector<std::string> ProtectedPlaces::SubmodulePaths(ParentFolder& folder)
{
    std::vector<std::string> paths;
    std::string text;
    if (!folder.Holds(Marker::GitModules) || !folder.Holds(Marker::DotGit) || !folder.ReadFile(".gitmodules", text))
        return paths;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without '\n' is taken whole, and rest becomes empty, which ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // A key that only begins with "path", such as "pathname = x", is skipped by the '=' test
        // below. Example: "\tpath = vendor/lib" reaches AddSubmodulePath as "vendor/lib".
        if (!line.starts_with("path"))
            continue;
        line.remove_prefix(4);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() != '=')
            continue;
        line.remove_prefix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        AddSubmodulePath(line, paths);
    }
    return paths;
}

// The folder is first judged as a store itself; after that, each step judges one folder above it
// against the name below it.
ProtectedPlace ProtectedPlaces::Around(FileSystem& fileSystem, const std::string& folder,
                                      const std::atomic<bool>* stop) const
{
    const PathStyle style = fileSystem.Style();
    FolderOnDisk self(fileSystem, FileSystem::kNoHandle, folder, stop);
    if (const ProtectedPlace store = StoreOf(style, self); store != ProtectedPlace::None)
        return store;
    std::string path = folder;
    std::string parent;
    std::string name;
    std::string below; // the names from path down to folder, joined by '/'
    // The loop ends when SplitLastName yields no further parent. Each step rebuilds below, the
    // names from the current parent down to folder, for the submodule compare.
    while (SplitLastName(path, style, parent, name)) {
        below = below.empty() ? name : name + '/' + below;
        FolderOnDisk holder(fileSystem, FileSystem::kNoHandle, parent, stop);
        // A place that keeps only itself (wholeTree false) doesn't protect what lies in it, so it
        // is passed over here.
        if (const Kept kept = PlaceOf(name, style, holder); kept && kept.wholeTree)
            return kept.place;
        if (const ProtectedPlace store = StoreOf(style, holder); store != ProtectedPlace::None)
            return store;
        for (const std::string& submodule : SubmodulePaths(holder)) {
            const bool same = style == PathStyle::Windows ? EqualsIgnoringCase(below, submodule) : below == submodule;
            // Example: at "/w/repo", below is "vendor/lib/src" and submodule is "vendor/lib";
            // below[10] is '/' and the first ten bytes match, so folder lies inside the submodule.
            // The '/' test keeps "vendor/library" from matching.
            const bool inside = below.size() > submodule.size() && below[submodule.size()] == '/' &&
                                SameName(std::string_view(below).substr(0, submodule.size()), submodule, style);
            if (same || inside)
                return ProtectedPlace::Submodule;
        }
        path = parent;
    }
    return ProtectedPlace::None;
}

} // namespace hm
