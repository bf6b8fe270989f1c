#pragma once

#include "platform/filesystem.h"
#include "scan/protected_places.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hm {

class JunkNames;
class ScanProgress;

// What one folder of a snapshot knows of itself and, once its tree is read, of
// its whole tree. 32 bytes a folder plus its name.
struct SnapshotNode {
    enum Flag : std::uint16_t {
        Hidden = 1u << 0,
        Listed = 1u << 1,        // every entry was read
        Failed = 1u << 2,        // it could not be opened or listed (see ErrorOf)
        NotFolder = 1u << 3,     // listed as a folder, but a link or file by the time it was opened
        Gone = 1u << 4,          // vanished between listing and opening
        DirectFiles = 1u << 5,   // something other than a folder lies directly in it
        DirectNonZero = 1u << 6, // ... and not all of it is regular files of 0 bytes; or the folder or a
                                 // file here that doesn't count is newer than the age limit
        TreeFiles = 1u << 7,     // the same two, for the whole tree
        TreeNonZero = 1u << 8,
        TreeIncomplete = 1u << 9, // some folder of the tree was not read completely
        Interesting = 1u << 10,   // the tree holds a failure or a folder that may qualify
        MountPoint = 1u << 11,    // another file system (or a bind mount) begins here
        TreeMount = 1u << 12,     // the tree holds a mount point or a protected place: it can't be
                                  // removed as a whole
        Settled = 1u << 13,       // its own reading is over (listed, failed, gone, ...)
        Complete = 1u << 14,      // ... and that of every folder below it: the tree flags are final
        HoldsProtected = 1u << 15, // a protected place lies directly in it, or it is one (see KeptIn)
    };
    // Any of these, and neither the folder nor any folder above it can qualify.
    static constexpr std::uint16_t kRuledOut = TreeNonZero | TreeIncomplete | TreeMount;

    const char* name; // NUL-terminated
    std::uint32_t parent;
    std::uint32_t firstChild; // children are contiguous and sorted by FolderNameLess
    std::uint32_t childCount;
    std::uint16_t nameLength;
    std::uint16_t flags;
    std::uint32_t pending; // children whose trees are still being read

    bool Has(std::uint16_t flag) const { return (flags & flag) != 0; }
    std::string_view Name() const { return {name, nameLength}; }
};

// The folders of one tree, read once, in parallel across folders. Node 0 is
// the root. A parent's index is always below its children's, and children sit
// side by side in name order, so a pre-order walk needs no sorting.
//
// With resultsAsRead, the constructor returns once the root is read and the
// reading goes on on helper threads; WaitDecided lets the caller walk the tree
// in pre-order behind them, one folder as soon as its result is known.
class FolderSnapshot {
public:
    struct Settings {
        unsigned threads = 1;            // the calling thread included
        std::size_t maxOpenFolders = 128; // open handles held for folders still to be read
        ScanProgress* progress = nullptr;
        std::string progressPrefix;       // the root's path, which folder paths begin with
        char separator = '/';
        bool resultsAsRead = false;       // read on helper threads while the caller walks behind
        // Folders these rules protect are never read and rule out the folders above them.
        const ProtectedPlaces* protectedPlaces = nullptr;
        bool rootIsMountRoot = false;
        FolderIdentity rootIdentity;
        // The scanner's own rules (ScanOptions), off unless asked for.
        const JunkNames* junk = nullptr;                 // regular files with these names don't count
        std::optional<std::int64_t> modifiedAtOrBefore; // anything newer rules its tree out
        bool oneFileSystem = false;                      // no other mount is entered
        std::optional<std::uint32_t> maxDepth;           // folders below this depth are not read
        // Whether a folder holding only files of 0 bytes is told apart from
        // one holding data. Without it no file's size is looked up, and every
        // file counts as holding data (DirectNonZero).
        bool fileSizesMatter = true;
    };

    // Reads the tree below root, an open folder handle that the snapshot
    // takes over and closes. Stops reading once stop is true; folders not read
    // by then lack the Listed flag.
    FolderSnapshot(FileSystem& fileSystem, FileSystem::Handle root, const std::atomic<bool>& stop,
                   const Settings& settings);
    ~FolderSnapshot();
    FolderSnapshot(const FolderSnapshot&) = delete;
    FolderSnapshot& operator=(const FolderSnapshot&) = delete;

    // After Finish: the number of folders.
    std::size_t Size() const { return size_; }
    // While reading goes on, only the name and the children of a Settled node
    // are fixed; its flags come from WaitDecided.
    const SnapshotNode& Node(std::uint32_t index) const;
    // The error that made a node Failed: an errno value, or kKeptChanging.
    int ErrorOf(std::uint32_t index) const;
    static constexpr int kKeptChanging = -1; // its entries changed each time it was read
    static constexpr int kNotTheOneRead = -2; // opened again by name, another folder stood there
    // The protected places kept in a HoldsProtected node, once it is Settled:
    // its subfolders by name, or (name empty) the node itself.
    struct KeptEntry {
        std::string name;
        ProtectedPlace place;
    };
    std::vector<KeptEntry> KeptIn(std::uint32_t index) const;

    // Blocks until the node's result is known and returns its flags: its tree
    // is Complete, or it is Settled with a tree that already can't qualify
    // (its children are then known). index must be the root or a child of a
    // Settled node. Once reading is over, the flags are final.
    std::uint16_t WaitDecided(std::uint32_t index);
    // Blocks until the node's own reading is over (its children are known).
    std::uint16_t WaitSettled(std::uint32_t index);
    // Waits for the reading to end and makes every tree flag final.
    void Finish();
    bool Finished() const { return finished_; }

    static constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;

private:
    class Reader;
    friend class Reader;

    // Chunks are large but only touched as they fill; 4096 of them cover
    // every index a node can have.
    static constexpr unsigned kChunkBits = 20;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
    static constexpr std::size_t kMaxChunks = std::size_t{1} << (32 - kChunkBits);

    SnapshotNode& At(std::uint32_t index) const;
    std::uint16_t Wait(std::uint32_t index, bool settledIsEnough);
    void Aggregate();

    std::unique_ptr<std::atomic<SnapshotNode*>[]> chunks_;
    Settings settings_;
    std::unique_ptr<Reader> reader_;
    std::size_t size_ = 0;
    bool finished_ = false;
    mutable std::mutex errorsMutex_;
    std::unordered_map<std::uint32_t, int> errors_;
    mutable std::mutex keptMutex_;
    std::unordered_map<std::uint32_t, std::vector<KeptEntry>> kept_;
    std::vector<std::unique_ptr<char[]>> nameBlocks_;
};

} // namespace hm
