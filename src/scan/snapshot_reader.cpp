#include "scan/snapshot_reader.h"

namespace hm {

FolderSnapshot::Reader::Reader(FolderSnapshot& snapshot, FileSystem& fileSystem, FileSystem::Handle root,
                               const std::atomic<bool>& stop, const Settings& settings)
    : snapshot_(snapshot), folders_(snapshot.nodes_, snapshot.records_, fileSystem, root, stop, settings,
                                    std::max(1u, settings.threads)),
      pool_(settings.threads, stop, folders_)
{
}

void FolderSnapshot::Reader::Start(bool callerReads)
{
    const auto started = std::chrono::steady_clock::now();
    PendingFolder* root = folders_.ReadRoot(started);
    if (!root)
        return;
    const bool cold = std::chrono::steady_clock::now() - started >= ReaderPool::kSlowRead;
    pool_.Start(root, cold, callerReads);
}

void FolderSnapshot::Reader::Join()
{
    pool_.Join();
    // Whatever a stop left behind: sizes first, as folders still in the
    // reading order are dropped with it.
    folders_.LookUpLeftSizes();
    pool_.ClearOrder([this](PendingFolder* folder) { folders_.Drop(folder); });
    folders_.End(snapshot_.nameBlocks_);
    snapshot_.size_ = snapshot_.nodes_.Reserved();
}

std::uint16_t FolderSnapshot::Reader::WaitFor(std::uint32_t index, bool settledIsEnough)
{
    const SnapshotNode& node = snapshot_.nodes_.At(index);
    std::uint16_t flags = TreeFlags::Load(node);
    if (TreeFlags::Decided(flags, settledIsEnough))
        return flags;
    // A folder listed but waiting for its subfolders before its sizes
    // are looked up: the walk needs them now.
    if ((flags & SnapshotNode::Settled) &&
        (std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(node.pending)).load(std::memory_order_acquire) &
         TreeFlags::kLateSizes)) {
        if (folders_.LookUpLateSizes(index))
            folders_.Flags().Complete(index, 0);
    }
    pool_.WaitUntil([&] { return TreeFlags::Decided(flags = TreeFlags::Load(node), settledIsEnough); });
    return flags;
}

} // namespace hm
