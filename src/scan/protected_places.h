#pragma once

#include "platform/filesystem.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// Places that other programs keep on purpose, empty folders and all. A scan
// never reads one nor lists it, removal never enters one, and every folder
// above one is kept, whatever the options and the ignore list say. Each is
// here because a named program breaks without its empty folders:
enum class ProtectedPlace : std::uint8_t {
    None,
    // The home trash ($XDG_DATA_HOME/Trash, ~/.local/share/Trash), a mount's
    // .Trash and .Trash-UID, and a volume's $RECYCLE.BIN, RECYCLER and
    // Recycled: moving their entries again orphans every record, and nothing
    // restores any more.
    Trash,
    // .git, .hg, .svn, .bzr, _darcs and .jj folders, and everything in a bare
    // git repository (a folder with a HEAD file and objects and refs folders,
    // git's own test of one): git stops with "not a git repository" once
    // refs/heads, refs/tags or objects are gone.
    VersionControl,
    // cur, new and tmp of a maildir: mail programs need all three, empty or not.
    MailFolder,
    // lost+found at a mount's root, where fsck puts what it recovers.
    LostAndFound,
    // The stores of Podman and Buildah (containers/storage) and Docker: an
    // empty folder of an image layer is part of the image, and overlayfs
    // needs its empty work folders.
    ContainerStorage,
};

// How a place is named to the user: "the trash", "version-control data", ...
std::string_view ProtectedPlaceName(ProtectedPlace place);
// "'X' is inside the trash; nothing in it is listed"
std::string NothingListedText(std::string_view root, ProtectedPlace place);
// "'X' is inside the trash and is left alone"
std::string InsideProtectedText(std::string_view path, ProtectedPlace place);
// "'X' holds 'X/.git' (version-control data), which is kept"
std::string HoldsProtectedText(std::string_view path, std::string_view place, ProtectedPlace kind);

// What the rule may ask about the folder that holds the one being judged.
// Asked only when the name calls for it, so a walk answers from what it has
// read and removal looks at the disk only then.
class ParentFolder {
public:
    virtual bool IsMountRoot() = 0;      // the root of a mount, or of a volume
    virtual bool IsMaildir() = 0;        // it holds cur, new and tmp as folders
    virtual bool IsGitRepository() = 0;  // it holds a HEAD file and objects and refs folders
    virtual std::string PathOf(std::string_view name) = 0; // the full path of name in it

protected:
    ~ParentFolder() = default;
};

// What a folder's listing shows of the names ParentFolder asks about.
class ListingMarks {
public:
    void Folder(std::string_view name, PathStyle style);
    void File(std::string_view name, PathStyle style);
    bool Maildir() const;
    bool GitRepository() const;

private:
    std::uint8_t marks_ = 0;
};

// The protected places: the rules by name, and the places of one user by path.
class ProtectedPlaces {
public:
    struct Place {
        std::string path; // absolute, canonical, in the style of the file system
        ProtectedPlace kind;
    };

    ProtectedPlaces() : ProtectedPlaces(std::vector<Place>{}) {} // the rules by name only
    explicit ProtectedPlaces(std::vector<Place> places);
    // The places of the user running the program, from the environment: the
    // home trash and the container stores (none by path on Windows).
    static ProtectedPlaces ForThisUser();

    // Which protected place the folder name inside parent is.
    ProtectedPlace PlaceOf(std::string_view name, PathStyle style, ParentFolder& parent) const;

    // The protected place that folder (a canonical path) is or lies in, or
    // that folder is itself (a bare repository), asking the file system about
    // the folders on its way.
    ProtectedPlace Around(FileSystem& fileSystem, const std::string& folder) const;

private:
    std::vector<Place> places_;
    std::vector<std::string> lastNames_; // of places_, the names compared first
    // The bytes any protected name may begin with, in either case: most
    // folders are judged by one look.
    std::array<bool, 256> firstBytes_{};
};

// A parent folder answered through the file system: by an open handle, or by
// its path (opened when first asked). path is not copied: it must outlive the
// object.
class FolderOnDisk final : public ParentFolder {
public:
    FolderOnDisk(FileSystem& fileSystem, FileSystem::Handle handle, std::string_view path);
    ~FolderOnDisk();
    FolderOnDisk(const FolderOnDisk&) = delete;
    FolderOnDisk& operator=(const FolderOnDisk&) = delete;

    bool IsMountRoot() override;
    bool IsMaildir() override;
    bool IsGitRepository() override;
    std::string PathOf(std::string_view name) override;

private:
    FileSystem::Handle Handle();
    bool Holds(std::string_view name, bool folder);

    FileSystem& fs_;
    FileSystem::Handle handle_;
    bool owned_ = false;
    std::string_view path_;
};

} // namespace hm
