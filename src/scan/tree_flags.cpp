/*
 * Records folder facts as atomic ORs into node flags and carries them up by parent index. Settle
 * marks a folder's own reading done, and lets tree facts climb at once. Complete finalises a
 * folder's tree flags and counts down its parent's pending children. It then loops upward while
 * that leaves the parent complete too, and LateSizes lets deferred size look-ups take part.
 */
#include "scan/tree_flags.h"

namespace hm {

bool TreeFlags::Decided(std::uint16_t flags, bool settledIsEnough)
{
    if (flags & SnapshotNode::Complete)
        return true;
    // Being settled is enough when the caller allows it, or when a ruled-out bit already fixes the
    // result.
    return (flags & SnapshotNode::Settled) && (settledIsEnough || (flags & SnapshotNode::kRuledOut));
}

std::uint16_t TreeFlags::TreeFlagsOf(std::uint16_t flags)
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

bool TreeFlags::NeedsRecheck(std::uint16_t flags, bool junkSeen)
{
    using F = SnapshotNode;
    return !(flags & (F::DirectNonZero | F::Failed | F::HoldsProtected | F::kRuledOut)) &&
           ((flags & F::DirectFiles) || junkSeen);
}

std::uint16_t TreeFlags::Or(std::uint32_t index, std::uint16_t bits)
{
    return std::atomic_ref<std::uint16_t>(nodes_.At(index).flags).fetch_or(bits);
}

void TreeFlags::Propagate(std::uint32_t index, std::uint16_t bits)
{
    while (true) {
        // Bits the node already shows are dropped before any write.
        bits &= static_cast<std::uint16_t>(~Load(nodes_.At(index)));
        if (bits == 0)
            return;
        // fetch_or gives the flags from before, so bits another thread set first are dropped too.
        // Index 0 is the root and ends the climb.
        bits &= static_cast<std::uint16_t>(~Or(index, bits));
        if (bits == 0 || index == 0)
            return;
        index = nodes_.At(index).parent;
    }
}

void TreeFlags::Settle(std::uint32_t index, std::uint16_t ownFlags, bool hasChildren)
{
    // A folder without subfolders is settled and complete in one step.
    if (!hasChildren) {
        Complete(index, ownFlags | SnapshotNode::Settled);
        return;
    }
    const std::uint16_t tree = TreeFlagsOf(ownFlags);
    Or(index, ownFlags | tree | SnapshotNode::Settled);
    // The root, index 0, has no parent to tell.
    if (tree != 0 && index != 0)
        Propagate(nodes_.At(index).parent, tree);
}

void TreeFlags::Complete(std::uint32_t index, std::uint16_t extra)
{
    using F = SnapshotNode;
    while (true) {
        SnapshotNode& node = nodes_.At(index);
        const std::uint16_t flags = Load(node) | extra;
        std::uint16_t up = 0;
        std::uint16_t own = extra | F::Complete;
        // A non-folder reports files and data upward. A Gone folder reports nothing but still
        // counts down its parent.
        if (flags & F::NotFolder) {
            up = F::TreeFiles | F::TreeNonZero;
        } else if (!(flags & F::Gone)) {
            own |= TreeFlagsOf(flags);
            const std::uint16_t tree = flags | own;
            // A tree is interesting when it failed or holds protected content, or when nothing
            // rules it out.
            if ((tree & (F::Failed | F::HoldsProtected)) || !(tree & F::kRuledOut))
                own |= F::Interesting;
            up = (tree | own) & (F::TreeFiles | F::TreeNonZero | F::TreeIncomplete | F::TreeMount | F::Interesting);
        }
        // The root has no parent count to lower, so only its own flags are set.
        if (index == 0) {
            Or(index, own);
            return;
        }
        const std::uint32_t parent = node.parent;
        // What the folder above learns goes there before the count below
        // lets anyone call it complete.
        if ((up & F::Interesting) && !(Load(nodes_.At(parent)) & F::Interesting))
            Or(parent, F::Interesting);
        // Only eager facts go past the parent now; the rest climbs when the parent itself
        // completes.
        Propagate(parent, up & kEagerTreeFlags);
        Or(index, own);
        std::atomic_ref<std::uint32_t> pending(nodes_.At(parent).pending);
        const std::uint32_t before = pending.fetch_sub(1, std::memory_order_acq_rel);
        // With the late marker set, a before of kLateSizes + 2 means this was the last subfolder.
        // LookUpLateSizes then decides whether the parent completes now. A before of 1 means the
        // count reached zero.
        if (before == kLateSizes + 2) {
            // The last subfolder is read: the sizes left are the last
            // thing the folder waits for, unless the walk took them up.
            if (!late_.LookUpLateSizes(parent))
                return;
        } else if (before != 1) {
            return;
        }
        // The parent is complete too; its own facts are already in its flags, so extra is 0.
        index = parent;
        extra = 0;
    }
}

} // namespace hm
