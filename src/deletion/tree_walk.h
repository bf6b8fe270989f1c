#pragma once

// The walk removal makes through a folder's tree, once to judge it and once
// more to empty it. Used by DeleteFolder only.

#include "deletion/ticked_folders.h"
#include "platform/filesystem.h"
#include "scan/entry_verdict.h"
#include "scan/listing_marks.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

class JunkNames;
class ProtectedPlaces;

// Judges a folder's tree once more, and with remove also empties it,
// bottom-up: only folders that are ticked entries and, with the zero-byte
// rule, regular files of 0 bytes may be in it; no link is followed and no
// mount point entered. What an entry counts as is the scan's own verdict
// (EntryVerdict). Iterative, holding a bounded number of handles: a folder
// high above the one being read gives up its handle and is reached again
// through its child's parent, checked to be the same folder.
class TreeWalk {
public:
    using Handle = FileSystem::Handle;

    struct Rules {
        bool zeroByteFiles = true;
        const JunkNames* junk = nullptr; // regular files with these names don't count, and go too
        bool everyFolder = false;               // any folder may go (a copy in the trash)
        const TickedFolders* ticked = nullptr;  // otherwise only these; none without it
        bool remove = false;
        // While removing: the folders from the root down to the one holding
        // the top, to look at again on the way (empty: not looked at).
        const std::vector<FolderIdentity>* way = nullptr;
        const std::function<void(const std::string&)>* betweenFolders = nullptr;
        const ProtectedPlaces* places = nullptr; // never entered; the folders above stay
    };

    TreeWalk(FileSystem& fs, PathStyle style, const Rules& rules);
    ~TreeWalk();
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    // Walks the folder at path whose open handle is top (taken over); node is
    // its place among the ticked folders. Empty when the tree qualifies (and,
    // with remove, is now empty); otherwise why not.
    std::string Run(const std::string& path, Handle top, const FolderIdentity& topIdentity,
                    PathTree::Node node = PathTree::kNone);

private:
    static constexpr std::size_t kHandlesKept = 32;
    // How many folders the removal may go on through before it looks again
    // whether the folder at hand still lies below the root; in a tree deeper
    // than twice that, half as many as it is deep, so that looking costs two
    // steps a folder at most.
    static constexpr std::size_t kLookAgainAfter = 256;
    // The longest path whose folder ProveWayUp asks the system about (POSIX
    // takes no longer one at once).
    static constexpr std::size_t kLongestPathAsked = 4095;

    struct Frame {
        Handle handle;
        FolderIdentity identity;
        std::vector<std::string> folders; // subfolders still to walk
        std::size_t next;
        std::size_t pathLength;
        std::string name; // in its parent
        PathTree::Node node; // among the ticked folders, kNone outside them
        ListingMarks marks;
        std::vector<std::string> submodules; // paths below it that git keeps for submodules
    };

    class FrameParent;
    class Collector;

    void Close(Handle& handle);
    // The way up from the newest frame still leads through every frame and
    // then the way from the root, when it is time to look again.
    std::string LookAgainWhenDue();
    // Right before a folder goes out of parent: parent still lies where the
    // walk reached it, below the root.
    std::string ProveWayUp(const Frame& parent);
    std::string Enter();
    std::string Leave();
    bool CrossesMount(const FolderIdentity& identity) const;
    // Whether two names are one on this file system.
    bool SameName(std::string_view a, std::string_view b) const;
    // A folder that may not go: removal stops; a check goes on, to name a
    // file anywhere first.
    std::string Keep(std::string why);
    // Lists one folder: subfolders are kept for later, everything else is
    // judged (and with remove, zero-byte and junk files go).
    std::string Read(Frame& frame);

    FileSystem& fs_;
    PathStyle style_;
    char separator_;
    Rules rules_;
    EntryVerdict verdict_;
    std::string base_;
    FolderIdentity top_;
    std::string path_;
    std::string kept_; // why, for the first folder met that may not go
    std::vector<Frame> frames_;
    bool checking_ = false; // whether the way up is looked at again
    bool topPathKnown_ = false; // the system's own path of the top, for ProveWayUp
    std::string topPath_;
    std::string expected_;
    std::string now_;
    std::size_t steps_ = 0; // folders gone through since it was
};

} // namespace hm
