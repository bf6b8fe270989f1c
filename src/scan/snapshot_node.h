#pragma once

#include <cstdint>
#include <string_view>

namespace hm {

// What one folder of a snapshot knows of itself and, once its tree is read, of
// its whole tree. 32 bytes a folder plus its name.
struct SnapshotNode {
    enum Flag : std::uint16_t {
        Hidden = 1u << 0,
        Listed = 1u << 1,        // every entry was read
        Failed = 1u << 2,        // it could not be opened or listed (see ErrorOf)
        NotFolder = 1u << 3,     // listed as a folder, but a link or file by the time it was opened
        Gone = 1u << 4,          // vanished between listing and opening
        DirectFiles = 1u << 5,   // something other than a folder lies directly in it
        DirectNonZero = 1u << 6, // ... and not all of it is regular files of 0 bytes; or the folder or a
                                 // file here that doesn't count is newer than the age limit
        TreeFiles = 1u << 7,     // the same two, for the whole tree
        TreeNonZero = 1u << 8,
        TreeIncomplete = 1u << 9, // some folder of the tree was not read completely
        Interesting = 1u << 10,   // the tree holds a failure or a folder that may qualify
        MountPoint = 1u << 11,    // another file system (or a bind mount) begins here
        TreeMount = 1u << 12,     // the tree holds a mount point or a protected place: it can't be
                                  // removed as a whole
        Settled = 1u << 13,       // its own reading is over (listed, failed, gone, ...)
        Complete = 1u << 14,      // ... and that of every folder below it: the tree flags are final
        HoldsProtected = 1u << 15, // a protected place lies directly in it, or it is one (see KeptIn)
    };
    // Any of these, and neither the folder nor any folder above it can qualify.
    static constexpr std::uint16_t kRuledOut = TreeNonZero | TreeIncomplete | TreeMount;

    const char* name; // NUL-terminated
    std::uint32_t parent;
    std::uint32_t firstChild; // children are contiguous and sorted by FolderNameLess
    std::uint32_t childCount;
    std::uint16_t nameLength;
    std::uint16_t flags;
    std::uint32_t pending; // children whose trees are still being read

    bool Has(std::uint16_t flag) const { return (flags & flag) != 0; }
    std::string_view Name() const { return {name, nameLength}; }
};

} // namespace hm
