#pragma once

#include "scan/snapshot_node.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace hm {

// The nodes of one snapshot, handed out in runs (a folder's children side by
// side) from any thread. Chunks are large but only touched as they fill; 4096
// of them cover every index a node can have, and a node never moves.
class SnapshotNodes {
public:
    SnapshotNodes();
    ~SnapshotNodes();
    SnapshotNodes(const SnapshotNodes&) = delete;
    SnapshotNodes& operator=(const SnapshotNodes&) = delete;

    // No index reaches this: it is the root's parent.
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // count nodes side by side, the first at first; false when the indexes
    // have run out.
    bool Reserve(std::uint32_t count, std::uint32_t& first);
    // How many nodes were handed out.
    std::size_t Reserved() const { return static_cast<std::size_t>(next_.load(std::memory_order_relaxed)); }

    SnapshotNode& At(std::uint32_t index) const
    {
        return chunks_[index >> kChunkBits].load(std::memory_order_relaxed)[index & (kChunkSize - 1)];
    }

private:
    static constexpr unsigned kChunkBits = 20;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
    static constexpr std::size_t kMaxChunks = std::size_t{1} << (32 - kChunkBits);

    std::unique_ptr<std::atomic<SnapshotNode*>[]> chunks_;
    std::atomic<std::uint64_t> next_{0};
};

} // namespace hm
