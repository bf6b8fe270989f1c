#pragma once

#include "platform/filesystem.h"
#include "platform/trash.h"

#include <cstddef>
#include <string>
#include <vector>

namespace hm {

// One folder that a removal moved to the trash: where it came from and what
// the trash said of the move.
struct TrashedFolder {
    std::string path;
    TrashService::Result entry;
};

struct PutBackReport {
    std::vector<std::size_t> back;   // indexes into the folders given, in the order they went back
    std::vector<std::string> stayed; // one line for each folder that stays in the trash
};

// Puts folders (in the order they went to the trash) back, newest first, so
// that a parent is back before its child. Each goes only to its own path,
// only when the trash's record of it is this program's and names that path,
// only into a parent reached from the root one name at a time without
// following a link, and only while nothing stands there; the rename never
// replaces nor crosses into another file system. Any other stays in the trash
// and is named, with the reason, in stayed.
PutBackReport PutBackNewestFirst(const std::vector<TrashedFolder>& folders, TrashService& trash, FileSystem& fs);

// The line naming a folder that stays in the trash.
std::string StaysInTrashText(const std::string& path, const std::string& trashedPath, const std::string& reason);

} // namespace hm
