#pragma once

#include "scan/folder_reader.h"
#include "scan/folder_snapshot.h"
#include "scan/reader_pool.h"

#include <atomic>
#include <cstdint>

namespace hm {

// The reading of one snapshot: a folder reader for the folders, and a pool
// of readers that takes them in the reading order.
class FolderSnapshot::Reader {
public:
    Reader(FolderSnapshot& snapshot, FileSystem& fileSystem, FileSystem::Handle root, const std::atomic<bool>& stop,
           const Settings& settings);

    // Reads the root; then the helpers read the rest. With callerReads the
    // calling thread reads with them and Start returns when all is read.
    void Start(bool callerReads);

    // Waits for the helpers and hands their gains to the snapshot.
    void Join();

    // For the walk behind the readers: waits until the node is decided or
    // the reading is over, and returns its flags as they stand.
    std::uint16_t WaitFor(std::uint32_t index, bool settledIsEnough);

private:
    FolderSnapshot& snapshot_;
    FolderReader folders_;
    ReaderPool pool_;
};

} // namespace hm
