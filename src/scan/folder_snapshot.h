#pragma once

#include "platform/filesystem.h"
#include "scan/protected_places.h"
#include "scan/read_records.h"
#include "scan/snapshot_node.h"
#include "scan/snapshot_nodes.h"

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
    using KeptEntry = ReadRecords::KeptEntry;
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

    static constexpr std::uint32_t kNoParent = SnapshotNodes::kNone;

private:
    class Reader;
    friend class Reader;

    SnapshotNode& At(std::uint32_t index) const { return nodes_.At(index); }
    std::uint16_t Wait(std::uint32_t index, bool settledIsEnough);
    void Aggregate();

    SnapshotNodes nodes_;
    ReadRecords records_;
    Settings settings_;
    std::unique_ptr<Reader> reader_;
    std::size_t size_ = 0;
    bool finished_ = false;
    std::vector<std::unique_ptr<char[]>> nameBlocks_;
};

} // namespace hm
