#pragma once

#include "platform/filesystem.h"
#include "scan/listing_marks.h"
#include "scan/protected_places.h"
#include "scan/read_progress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// A folder being read, as the protected places ask about it: from its
// listing, and through its handle where a rule needs a look-up.
class ReadParent final : public ParentFolder {
public:
    // rootIsMountRoot: what the root (index 0) is; any other folder is a
    // mount root when the reading marked it so. chain: room of the reader's
    // own.
    ReadParent(FileSystem& fs, const SnapshotNodes& nodes, const ReadProgress& paths, bool rootIsMountRoot,
               std::uint32_t index, const ListingMarks& marks, FileSystem::Handle handle,
               std::vector<std::uint32_t>& chain)
        : fs_(fs), nodes_(nodes), paths_(paths), rootIsMountRoot_(rootIsMountRoot), index_(index), marks_(marks),
          handle_(handle), chain_(chain)
    {
    }

    bool IsMountRoot() override;
    bool Holds(Marker marker) override { return marks_.Has(marker); }
    bool HoldsAt(std::initializer_list<std::string_view> path) override;
    bool ReadFile(std::string_view name, std::string& content) override;
    std::string PathOf(std::string_view name) override;

private:
    FileSystem& fs_;
    const SnapshotNodes& nodes_;
    const ReadProgress& paths_;
    const bool rootIsMountRoot_;
    const std::uint32_t index_;
    const ListingMarks& marks_;
    const FileSystem::Handle handle_;
    std::vector<std::uint32_t>& chain_;
};

} // namespace hm
