/*
 * Hands out runs of node indexes from one atomic counter and allocates each chunk of 2^20 nodes
 * the first time a run reaches it, so a node stays where it was reserved.
 */
#include "scan/snapshot_nodes.h"

namespace hm {

SnapshotNodes::SnapshotNodes() : chunks_(new std::atomic<SnapshotNode*>[kMaxChunks]()) {}

SnapshotNodes::~SnapshotNodes()
{
    for (std::size_t i = 0; i < kMaxChunks; ++i)
        delete[] chunks_[i].load(std::memory_order_relaxed);
}

bool SnapshotNodes::Reserve(std::uint32_t count, std::uint32_t& first)
{
    const std::uint64_t start = next_.fetch_add(count, std::memory_order_relaxed);
    const std::uint64_t end = start + count;
    // end is 64-bit, so a run past the last 32-bit index is seen here and its count handed back.
    if (end > kNone) {
        next_.fetch_sub(count, std::memory_order_relaxed);
        return false;
    }
    // A run may span chunks; for example, start 1048570 with count 10 touches chunks 0 and 1.
    for (std::uint64_t chunk = start >> kChunkBits; chunk <= (end - 1) >> kChunkBits; ++chunk) {
        std::atomic<SnapshotNode*>& slot = chunks_[chunk];
        if (slot.load(std::memory_order_acquire))
            continue;
        auto* fresh = new SnapshotNode[kChunkSize]; // left untouched until used
        SnapshotNode* expected = nullptr;
        // Another thread may install the chunk first; the allocation that lost is freed.
        if (!slot.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
            delete[] fresh;
    }
    first = static_cast<std::uint32_t>(start);
    return true;
}

} // namespace hm
