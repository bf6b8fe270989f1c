#pragma once

#include "platform/filesystem.h"
#include "scan/listing_marks.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// What other programs keep on purpose, empty folders and all. A scan never
// lists one nor anything above it, removal never touches one, whatever the
// options and the ignore list say. Each is here because a named program
// breaks without its empty folders (see the README's table).
enum class ProtectedPlace : std::uint8_t {
    None,
    // The home trash, a mount's .Trash and .Trash-UID, a volume's
    // $RECYCLE.BIN, RECYCLER and Recycled: moving their entries again orphans
    // every restore record.
    Trash,
    // .git, .hg, .svn, .bzr, _darcs, .jj, and a bare git repository: git stops
    // with "not a git repository" once refs or objects are gone.
    VersionControl,
    // cur, new and tmp of a maildir: mail programs need all three.
    MailFolder,
    // lost+found at a mount's root, where fsck puts what it recovers.
    LostAndFound,
    // Podman, Buildah and Docker: an empty folder of an image layer is part
    // of the image, and overlayfs needs its empty work folders.
    ContainerStorage,
    // A PostgreSQL data folder (PG_VERSION and global/) or tablespace
    // (PG_<version>_<catalog>): the server won't start without pg_notify,
    // pg_tblspc, ...
    PostgreSql,
    // A MySQL or MariaDB data folder: a database without tables is an empty folder.
    MySql,
    // A Subversion repository (format and db/): commits need db/transactions.
    SubversionRepository,
    // A Subversion working copy (.svn/): every folder in it is versioned.
    SubversionWorkingCopy,
    // An OSTree repository (config, objects/, refs/).
    OsTree,
    // A Flatpak installation or deployment (deploy, files/, metadata): a
    // runtime's empty extension points are mounted on by bwrap.
    Flatpak,
    // A Wine or Proton prefix (system.reg and drive_c/): programs need its
    // temporary and known folders.
    WinePrefix,
    // An operating system's root (etc/os-release with var/lib/dpkg/status or
    // usr/lib/os-release): proc, sys, dev/pts, tmp are mounted on or written to.
    SystemRoot,
    // A sync client's marker (.stfolder, .stversions, .dropbox.cache): the
    // client stops, fearing data loss, when it is gone.
    SyncMarker,
    // A git submodule's folder, named in .gitmodules, not yet initialised.
    Submodule,
    // One of the desktop's user folders (user-dirs.dirs) or Windows' known
    // folders: the desktop moves a missing one to the home folder itself.
    UserFolder,
    // The temporary folder (TMPDIR, /tmp, %TEMP%).
    TemporaryFolder,
    // A mount point the system names (/etc/fstab, systemd mount units):
    // mount fails once it is gone.
    MountPoint,
    // MH's mail folders (Path: of ~/.mh_profile).
    MhMail,
    // Packaged apps' folders (%LOCALAPPDATA%\Packages, ...\WindowsApps) and
    // the Start menu.
    AppFolders,
    // A file that keeps its folder (.gitkeep, __init__.py, ...).
    Placeholder,
};

// How a place is named to the user: "the trash", "a PostgreSQL data folder", ...
std::string_view ProtectedPlaceName(ProtectedPlace place);
// One word for machines (--json): "trash", "postgresql", ...
std::string_view ProtectedPlaceId(ProtectedPlace place);
// Why it is kept: "the server won't start without its empty folders".
std::string_view ProtectedPlaceReason(ProtectedPlace place);
// "'X' is inside the trash; nothing in it is listed"
std::string NothingListedText(std::string_view root, ProtectedPlace place);
// "'X' is inside the trash and is left alone"
std::string InsideProtectedText(std::string_view path, ProtectedPlace place);
// "'X' is one of the desktop's user folders and is left alone"
std::string IsProtectedText(std::string_view path, ProtectedPlace place);
// "'X' holds 'X/.git' (version-control data), which is kept"
std::string HoldsProtectedText(std::string_view path, std::string_view place, ProtectedPlace kind);
// "'X' is kept: a PostgreSQL data folder (the server won't start ...)"
std::string KeptText(std::string_view path, ProtectedPlace place);

// Files whose job is to keep their folder: they count as content, whatever
// their size (.gitkeep, .keep, .gitignore, .npmignore, .placeholder, .empty,
// .hgkeep, Python's __init__.py, Syncthing's .stfolder as a file).
bool IsPlaceholderFile(std::string_view name, PathStyle style);

// What the rules may ask about a folder: the one being judged as a whole,
// or the one holding the folder being judged. A walk answers from what it
// has read; removal looks at the disk.
class ParentFolder {
public:
    virtual bool IsMountRoot() = 0; // the root of a mount, or of a volume
    virtual bool Holds(Marker marker) = 0;
    // Whether something lies at path below this folder (the last name of any
    // type, never through a link). A look-up, asked only where the markers
    // call for one.
    virtual bool HoldsAt(std::initializer_list<std::string_view> path) = 0;
    // The bytes of a small regular file directly in it; false when it can't be read.
    virtual bool ReadFile(std::string_view name, std::string& content) = 0;
    // The full path of name in it; with no name, its own path ("/" for the
    // root of all).
    virtual std::string PathOf(std::string_view name) = 0;

protected:
    ~ParentFolder() = default;
};

// What a subfolder is to the rules.
struct Kept {
    ProtectedPlace place = ProtectedPlace::None;
    // Nothing in it is read; otherwise only the folder itself is kept, and
    // what lies in it is judged as anywhere else.
    bool wholeTree = true;
    explicit operator bool() const { return place != ProtectedPlace::None; }
};

// The protected places: the rules by name and by what a folder holds, and
// the places of one user by path.
class ProtectedPlaces {
public:
    struct Place {
        std::string path; // absolute, canonical, in the style of the file system
        ProtectedPlace kind;
        bool wholeTree = true;
    };

    ProtectedPlaces() : ProtectedPlaces(std::vector<Place>{}) {} // the rules by name only
    explicit ProtectedPlaces(std::vector<Place> places);
    // The places of the user running the program (user_places.h).
    static ProtectedPlaces ForThisUser();

    // Which protected place the folder name inside parent is.
    Kept PlaceOf(std::string_view name, PathStyle style, ParentFolder& parent) const;

    // Which store the folder is, told by what lies at its top: nothing in it
    // is read, and it is kept with every folder above it.
    static ProtectedPlace StoreOf(PathStyle style, ParentFolder& folder);

    // The submodules' paths (names joined by '/') that the .gitmodules of a
    // git working tree names; empty elsewhere.
    static std::vector<std::string> SubmodulePaths(ParentFolder& folder);

    // The protected place whose tree folder (a canonical path) lies in, or
    // that folder is itself, asking the file system about the folders on its
    // way; no call begins once stop is true (the answer is then None).
    ProtectedPlace Around(FileSystem& fileSystem, const std::string& folder,
                          const std::atomic<bool>* stop = nullptr) const;

    const std::vector<Place>& Places() const { return places_; }

private:
    std::vector<Place> places_;
    std::vector<std::string> lastNames_; // of places_, the names compared first
    // The bytes any protected name may begin with, in either case: most
    // folders are judged by one look.
    std::array<bool, 256> firstBytes_{};
};

} // namespace hm
