#pragma once

#include "platform/trash.h"

namespace hm {

// The Windows recycle bin through IFileOperation. Nothing is ever deleted for
// good: an item the recycle bin can't take (a network share, too large) is
// refused in the progress sink, and the folder stays with a reason. Where
// IFileOperation is missing (Wine has none), every folder stays.
class Win32RecycleBin final : public TrashService {
public:
    // recycledAs: where the recycle bin keeps the item ($R... in
    // $Recycle.Bin), when it says.
    Result MoveToTrash(const std::string& path) override;
    // Through the recycle bin's own item for entry.recycledAs, moved by
    // IFileOperation to name in parent; refused when something stands there.
    bool PutBackAt(const Result& entry, FileSystem::Handle parent, std::string_view name,
                   std::string& reason) override;
    // The recycle bin's record ($I... beside the $R... item) must name path;
    // Windows writes that record, so this can't tell who moved the item.
    bool IsOwnRecord(const Result& entry, const std::string& path, std::string& reason) override;
};

} // namespace hm
