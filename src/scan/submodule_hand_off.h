#pragma once

#include "base/path_style.h"
#include "scan/snapshot_nodes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace hm {

// The paths git keeps for submodules, handed down the tree as it is read: a
// folder's paths go to the child each begins with, less its first name, until
// one names a folder itself.
class SubmoduleHandOff {
public:
    SubmoduleHandOff(const SnapshotNodes& nodes, PathStyle style) : nodes_(nodes), style_(style) {}

    // The paths the folder was handed from above, taken out.
    std::vector<std::string> Take(std::uint32_t index);
    // Hands the paths below the folder's children (count nodes from first)
    // to them.
    void Pass(std::uint32_t first, std::uint32_t count, const std::vector<std::string>& submodules);

private:
    const SnapshotNodes& nodes_;
    const PathStyle style_;
    std::mutex mutex_;
    std::unordered_map<std::uint32_t, std::vector<std::string>> waiting_; // by the folder they lie below
    std::atomic<std::size_t> count_{0};
};

} // namespace hm
