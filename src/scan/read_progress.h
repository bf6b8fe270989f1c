#pragma once

#include "scan/snapshot_nodes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace hm {

class ScanProgress;

// What the readers show of their reading: how many folders are read, and now
// and then the one being read, often enough that every repaint of the window
// finds a fresh one, also while a slow disk takes a while over each folder.
class ReadProgress {
public:
    ReadProgress(const SnapshotNodes& nodes, ScanProgress* progress, std::string prefix, char separator)
        : nodes_(nodes), progress_(progress), prefix_(std::move(prefix)), separator_(separator)
    {
    }

    // Counts the folder at index, read by the reader whose count is count
    // from started on; chain is room of the reader's own.
    void Count(std::uint64_t& count, std::uint32_t index, std::chrono::steady_clock::time_point started,
               std::vector<std::uint32_t>& chain);
    // Hands a reader's count over once it is done.
    void Flush(std::uint64_t& count);

    // The folder's path: the root's, the separator and each name.
    std::string PathOf(std::uint32_t index, std::vector<std::uint32_t>& chain) const;
    char Separator() const { return separator_; }

private:
    const SnapshotNodes& nodes_;
    ScanProgress* const progress_;
    const std::string prefix_;
    const char separator_;
    std::atomic<long long> lastPathShown_{0};
};

} // namespace hm
