#pragma once

#include "scan/snapshot_nodes.h"

#include <atomic>
#include <cstdint>

namespace hm {

// What a folder's flags say, and how they travel up the tree as soon as they
// are known, from any reader: every change is one atomic or of a node's
// flags, and a folder is complete once the count of its children still being
// read (SnapshotNode::pending) runs out.
class TreeFlags {
public:
    // Takes up the sizes a folder kept for when its subfolders' trees are
    // read (see kLateSizes); true when that left the folder complete but for
    // its own flags.
    class LateSizes {
    public:
        virtual bool LookUpLateSizes(std::uint32_t index) = 0;

    protected:
        ~LateSizes() = default;
    };

    // Tree facts that, once true of a folder, are true of every folder above
    // it (most of them ruling those out): carried up as soon as they are known.
    static constexpr std::uint16_t kEagerTreeFlags = SnapshotNode::TreeFiles | SnapshotNode::kRuledOut;
    // Marks the count of a folder's children still being read while sizes of
    // its own files wait for them.
    static constexpr std::uint32_t kLateSizes = 1u << 31;

    TreeFlags(SnapshotNodes& nodes, LateSizes& late) : nodes_(nodes), late_(late) {}

    static std::uint16_t Load(const SnapshotNode& node)
    {
        return std::atomic_ref<std::uint16_t>(const_cast<std::uint16_t&>(node.flags)).load(std::memory_order_acquire);
    }

    // Whether a node's result is known: its tree is complete, or it is
    // settled and its tree can't qualify (or, settledIsEnough, just settled).
    static bool Decided(std::uint16_t flags, bool settledIsEnough = false);

    // What a folder's own facts say of its tree.
    static std::uint16_t TreeFlagsOf(std::uint16_t flags);

    // Whether a folder's own files leave it empty only because they are of 0
    // bytes or junk: such a judgement rests on a listing and look-ups made at
    // different moments, and is made again.
    static bool NeedsRecheck(std::uint16_t flags, bool junkSeen);

    // Returns the flags before.
    std::uint16_t Or(std::uint32_t index, std::uint16_t bits);

    // Carries tree facts from a folder up to the root, stopping where they
    // are known already (every folder above knows them then too). A look
    // before each change: most of the time the folder above knows already.
    void Propagate(std::uint32_t index, std::uint16_t bits);

    // The folder's own reading is over and found ownFlags; without
    // subfolders its tree is read too. One change of the folder's flags.
    void Settle(std::uint32_t index, std::uint16_t ownFlags, bool hasChildren);

    // The folder's whole tree is read (with extra, what it found of itself
    // when it has no subfolders): its tree flags are final, and the folder
    // above may be complete in turn.
    void Complete(std::uint32_t index, std::uint16_t extra);

private:
    SnapshotNodes& nodes_;
    LateSizes& late_;
};

} // namespace hm
