/*
 * Keeps each folder's flags current across reader threads with atomic ORs on its node. Settle
 * records what a folder's own reading found and sends its tree flags up at once, so folders above
 * are ruled out early; Complete marks a finished tree, decides whether it is Interesting and
 * counts down the parent's pending, going on upward while a count reaches zero.
 */
#include "scan/snapshot_reader.h"

// What a folder's flags say, and how they travel up the tree as soon as
// they are known.

namespace hm {

bool FolderSnapshot::Reader::Decided(std::uint16_t flags, bool settledIsEnough)
{
    // A verdict is final once the tree is complete, or once the folder's own reading is over and a
    // ruled-out flag is set, since flags are only ever added.
    if (flags & SnapshotNode::Complete)
        return true;
    return (flags & SnapshotNode::Settled) && (settledIsEnough || (flags & SnapshotNode::kRuledOut));
}

std::uint16_t FolderSnapshot::Reader::OrFlags(std::uint32_t index, std::uint16_t bits)
{
    return std::atomic_ref<std::uint16_t>(snapshot_.At(index).flags).fetch_or(bits);
}

void FolderSnapshot::Reader::Propagate(std::uint32_t index, std::uint16_t bits)
{
    while (true) {
        // Bits the folder already has stop the climb: whoever set them carries them up.
        bits &= static_cast<std::uint16_t>(~LoadFlags(snapshot_.At(index)));
        if (bits == 0)
            return;
        // Bits the OR found already set were set by another thread, which climbs with them.
        bits &= static_cast<std::uint16_t>(~OrFlags(index, bits));
        if (bits == 0 || index == 0)
            return;
        index = snapshot_.At(index).parent;
    }
}

std::uint16_t FolderSnapshot::Reader::TreeFlagsOf(std::uint16_t flags)
{
    using F = SnapshotNode;
    std::uint16_t tree = 0;
    if (flags & F::DirectFiles)
        tree |= F::TreeFiles;
    if (flags & F::DirectNonZero)
        tree |= F::TreeNonZero;
    if (flags & F::Failed)
        tree |= F::TreeIncomplete;
    if (flags & (F::MountPoint | F::HoldsProtected))
        tree |= F::TreeMount;
    return tree;
}

void FolderSnapshot::Reader::Settle(std::uint32_t index, std::uint16_t ownFlags, bool hasChildren)
{
    // With no subfolders its own reading is its whole tree, so it completes at once.
    if (!hasChildren) {
        Complete(index, ownFlags | SnapshotNode::Settled);
        return;
    }
    const std::uint16_t tree = TreeFlagsOf(ownFlags);
    OrFlags(index, ownFlags | tree | SnapshotNode::Settled);
    if (tree != 0 && index != 0)
        Propagate(snapshot_.At(index).parent, tree);
}

void FolderSnapshot::Reader::Complete(std::uint32_t index, std::uint16_t extra)
{
    using F = SnapshotNode;
    while (true) {
        SnapshotNode& node = snapshot_.At(index);
        const std::uint16_t flags = LoadFlags(node) | extra;
        std::uint16_t up = 0;
        std::uint16_t own = extra | F::Complete;
        // A folder that turned out a link or file counts in its parent as a file with data; a Gone
        // one passes nothing up.
        if (flags & F::NotFolder) {
            up = F::TreeFiles | F::TreeNonZero;
        } else if (!(flags & F::Gone)) {
            own |= TreeFlagsOf(flags);
            const std::uint16_t tree = flags | own;
            // Interesting when a failure or protected place is to report, or nothing rules the
            // folder out.
            if ((tree & (F::Failed | F::HoldsProtected)) || !(tree & F::kRuledOut))
                own |= F::Interesting;
            up = (tree | own) & (F::TreeFiles | F::TreeNonZero | F::TreeIncomplete | F::TreeMount | F::Interesting);
        }
        if (index == 0) {
            OrFlags(index, own);
            return;
        }
        const std::uint32_t parent = node.parent;
        // What the folder above learns goes there before the count below
        // lets anyone call it complete.
        if ((up & F::Interesting) && !(LoadFlags(snapshot_.At(parent)) & F::Interesting))
            OrFlags(parent, F::Interesting);
        Propagate(parent, up & kEagerTreeFlags);
        OrFlags(index, own);
        std::atomic_ref<std::uint32_t> pending(snapshot_.At(parent).pending);
        const std::uint32_t before = pending.fetch_sub(1, std::memory_order_acq_rel);
        // A folder without late sizes and with more children still pending may also see this
        // value; it has no entry in the late map, so the lookup returns false and the walk stops.
        if (before == kLateSizes + 2) {
            // The last subfolder is read: the sizes left are the last
            // thing the folder waits for, unless the walk took them up.
            if (!LookUpLateSizes(parent))
                return;
        } else if (before != 1) {
            return;
        }
        index = parent;
        extra = 0;
    }
}

void FolderSnapshot::Reader::RecordError(std::uint32_t index, int error)
{
    {
        std::lock_guard lock(snapshot_.errorsMutex_);
        // One error a folder; a later one replaces the earlier.
        snapshot_.errors_[index] = error;
    }
}

void FolderSnapshot::Reader::RecordKept(std::uint32_t index, std::string_view name, ProtectedPlace place)
{
    std::lock_guard lock(snapshot_.keptMutex_);
    snapshot_.kept_[index].push_back(KeptEntry{std::string(name), place});
}

} // namespace hm
