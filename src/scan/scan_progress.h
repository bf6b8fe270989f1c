#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace hm {

// What a running scan shows of itself: how many folders it has read and one
// folder it is reading now. Written by the scan, read by anyone at any time.
class ScanProgress {
public:
    std::uint64_t FoldersRead() const { return foldersRead_.load(std::memory_order_relaxed); }
    std::string CurrentPath() const;

    // For the scan.
    void AddFoldersRead(std::uint64_t n) { foldersRead_.fetch_add(n, std::memory_order_relaxed); }
    void SetCurrentPath(std::string path);

private:
    std::atomic<std::uint64_t> foldersRead_{0};
    mutable std::mutex mutex_;
    std::string currentPath_;
};

} // namespace hm
