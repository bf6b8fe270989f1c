#pragma once

#include "platform/filesystem.h"
#include "scan/unsized_files.h"

#include <atomic>
#include <cstdint>

namespace hm {

// A folder whose subfolders are waiting to be read, with the handle they are
// opened through. Each child hands back one reference once it has been opened
// (or abandoned); the last one closes the handle.
struct PendingFolder {
    FileSystem::Handle handle;
    bool ownsHandle;
    std::uint32_t node;
    std::uint32_t firstChild; // the node of its first subfolder; the others follow it
    std::uint32_t next;       // next child to hand out
    std::uint32_t count;      // number of children
    std::atomic<std::uint32_t> references;
    UnsizedFiles unsized; // files whose sizes wait for the subfolders' trees
    // With the handle given up: which folder was read, for proving the one
    // opened again by name is it (or why that can't be told).
    FolderIdentity identity{};
    int identifyError = 0;
    bool junkSeen = false;
};

} // namespace hm
