#include "scan/folder_snapshot.h"

#include "scan/snapshot_reader.h"

namespace hm {

FolderSnapshot::FolderSnapshot(FileSystem& fileSystem, FileSystem::Handle root, const std::atomic<bool>& stop,
                               const Settings& settings)
    : settings_(settings)
{
    reader_ = std::make_unique<Reader>(*this, fileSystem, root, stop, settings_);
    reader_->Start(/*callerReads=*/!settings_.resultsAsRead);
    if (!settings_.resultsAsRead)
        Finish();
}

FolderSnapshot::~FolderSnapshot()
{
    Finish();
}

void FolderSnapshot::Finish()
{
    if (finished_)
        return;
    reader_->Join();
    reader_.reset();
    // Read as the walk goes, every folder's tree is settled by the readers
    // themselves; only a stop leaves some to work out here. Read first and
    // judged after, the sweep is the whole judgement.
    if (!settings_.resultsAsRead || !(At(0).flags & SnapshotNode::Complete))
        Aggregate();
    finished_ = true;
}

std::uint16_t FolderSnapshot::WaitDecided(std::uint32_t index)
{
    return Wait(index, false);
}

std::uint16_t FolderSnapshot::WaitSettled(std::uint32_t index)
{
    return Wait(index, true);
}

std::uint16_t FolderSnapshot::Wait(std::uint32_t index, bool settledIsEnough)
{
    if (!finished_) {
        const std::uint16_t flags = reader_->WaitFor(index, settledIsEnough);
        if (TreeFlags::Decided(flags, settledIsEnough))
            return flags;
        Finish();
    }
    return At(index).flags;
}

const SnapshotNode& FolderSnapshot::Node(std::uint32_t index) const
{
    return At(index);
}

int FolderSnapshot::ErrorOf(std::uint32_t index) const
{
    return records_.ErrorOf(index);
}

std::vector<FolderSnapshot::KeptEntry> FolderSnapshot::KeptIn(std::uint32_t index) const
{
    return records_.KeptIn(index);
}

// Children always come after their parent, so one backward sweep carries
// every tree fact up to the root.
void FolderSnapshot::Aggregate()
{
    using F = SnapshotNode;
    for (std::size_t i = size_; i-- > 0;) {
        SnapshotNode& node = At(static_cast<std::uint32_t>(i));
        node.flags |= F::Complete; // nothing is read any more
        std::uint16_t up = 0; // what the parent learns of its tree from this node
        if (node.Has(F::NotFolder)) {
            up = F::TreeFiles | F::TreeNonZero;
        } else if (!node.Has(F::Gone)) {
            if (node.Has(F::DirectFiles))
                node.flags |= F::TreeFiles;
            if (node.Has(F::DirectNonZero))
                node.flags |= F::TreeNonZero;
            if (!node.Has(F::Listed) || node.Has(F::Failed))
                node.flags |= F::TreeIncomplete;
            if (node.Has(F::MountPoint) || node.Has(F::HoldsProtected))
                node.flags |= F::TreeMount;
            // A kept place is named to the listener: the walk goes there.
            if (node.Has(F::Failed) || node.Has(F::HoldsProtected) || !node.Has(F::kRuledOut))
                node.flags |= F::Interesting;
            up = node.flags & (F::TreeFiles | F::TreeNonZero | F::TreeIncomplete | F::TreeMount | F::Interesting);
        }
        if (i != 0)
            At(node.parent).flags |= up;
    }
}

} // namespace hm
