#pragma once

#include "scan/entry_verdict.h"
#include "scan/folder_recheck.h"
#include "scan/folder_snapshot.h"
#include "scan/listing_collector.h"
#include "scan/name_arena.h"
#include "scan/reader_pool.h"
#include "scan/read_progress.h"
#include "scan/read_records.h"
#include "scan/submodule_hand_off.h"
#include "scan/tree_flags.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace hm {

class ReadParent;

// Reads one folder at a time for any reader: opens it (below its parent's
// handle, or step by step from the root), lists it, looks up what the listing
// left open, keeps the protected places out, gives its subfolders their
// nodes, and settles its flags.
class FolderReader final : public ReaderPool::Job, public TreeFlags::LateSizes {
public:
    using Handle = FileSystem::Handle;

    // readers: how many read at once, each with its own room.
    FolderReader(SnapshotNodes& nodes, ReadRecords& records, FileSystem& fileSystem, Handle root,
                 const std::atomic<bool>& stop, const FolderSnapshot::Settings& settings, unsigned readers);

    // Reads the root (node 0) on reader 0's room; the root as pending when
    // it has subfolders to hand out.
    PendingFolder* ReadRoot(std::chrono::steady_clock::time_point started);

    PendingFolder* Read(unsigned reader, const ReadTask& task, std::chrono::steady_clock::time_point started) override;

    // The sizes a folder kept for when its subfolders' trees are read, or for
    // when the walk behind the readers can't go on without them: none are
    // looked up when a file with data was found below it, as its own files
    // can change nothing then. Whoever takes them up first looks them up;
    // true when that left the folder complete but for its own flags.
    bool LookUpLateSizes(std::uint32_t index) override;

    // Once the readers are done: takes up the sizes a stop left waiting,
    // closes what the folder still holds, and hands the names and the
    // progress over.
    void LookUpLeftSizes();
    void Drop(PendingFolder* folder) { Finish(folder); }
    void End(std::vector<std::unique_ptr<char[]>>& nameBlocks);

    TreeFlags& Flags() { return flags_; }

private:
    // A reader's own room, kept from folder to folder.
    struct Room {
        NameArena names;
        std::vector<ChildName> children;
        UnsizedFiles unsized;
        std::uint64_t progressCount = 0;
        std::vector<std::uint32_t> chain;
    };

    template <typename Call>
    int Retried(Call call) const;
    bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

    // Lists one open folder, records its files and creates its children.
    // Returns the folder as pending when it has subfolders; otherwise its
    // handle is closed here.
    PendingFolder* ReadFolder(Room& room, std::uint32_t index, Handle handle, bool ownsHandle,
                              std::chrono::steady_clock::time_point started);

    // Takes the protected places out of a folder's subfolders: those kept
    // whole are never read, those kept themselves are marked, and true when
    // the folder holds one. submodules: the paths below the folder that git
    // keeps for its submodules.
    bool KeepOutProtected(Room& room, std::uint32_t index, ReadParent& parent,
                          const std::vector<std::string>& submodules);

    // DirectNonZero unless every file named is a regular file of 0 bytes;
    // Failed (the error recorded) when one can't be looked up, and
    // TreeIncomplete when a stop came first.
    std::uint16_t LookUpSizes(std::uint32_t index, Handle folder, const UnsizedFiles& names);

    // Opens the folder of a pending folder that gave up its handle again,
    // step by step from the root by name, and proves it is the folder that
    // was read (device and inode); kNotTheOneRead when another folder
    // stands there now. Nothing read through another counts.
    int OpenFromRoot(Room& room, const PendingFolder& folder, Handle& handle);

    bool OtherFileSystem(const FolderIdentity& identity) const;
    std::uint32_t Depth(std::uint32_t index) const;

    // A folder left unread by a stop: its tree, and every tree above it, is
    // incomplete.
    void Abandon(std::uint32_t index) { flags_.Settle(index, SnapshotNode::TreeIncomplete, false); }

    void Release(PendingFolder* folder);
    void Finish(PendingFolder* folder);
    void CloseOwned(Handle handle, bool owns);

    SnapshotNodes& nodes_;
    ReadRecords& records_;
    FileSystem& fs_;
    const Handle root_;
    const std::atomic<bool>& stop_;
    const FolderSnapshot::Settings& settings_;
    const PathStyle style_;
    const EntryVerdict verdict_;
    const ListingCollector::Rules listingRules_;
    const FolderRecheck::Rules recheckRules_;
    FolderRecheck recheck_;
    TreeFlags flags_;
    ReadProgress progress_;
    SubmoduleHandOff submodules_;
    std::vector<Room> rooms_;

    std::atomic<std::size_t> openFolders_{0};
    std::mutex lateMutex_;
    std::unordered_map<std::uint32_t, PendingFolder*> late_; // folders whose sizes wait for their trees
};

} // namespace hm
