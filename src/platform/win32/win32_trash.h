#pragma once

#include "platform/trash.h"

namespace hm {

// The Windows recycle bin through IFileOperation. Nothing is ever deleted for
// good: an item the recycle bin can't take (a network share, too large) is
// refused in the progress sink, and the folder stays with a reason. Where
// IFileOperation can't act (Wine's methods all answer E_NOTIMPL), every folder
// stays: SHFileOperation is no way round, since with FOF_ALLOWUNDO it deletes
// for good, without a word, what the recycle bin can't take, and never says
// where an item went.
class Win32RecycleBin final : public TrashService {
public:
    // recycledAs: where the recycle bin keeps the item ($R... in
    // $Recycle.Bin), as the progress sink's new item says; trashedPath stays
    // empty.
    Result MoveToTrash(const std::string& path) override;
    // where is the $R... item; it becomes recycledAs.
    Result EntryAt(const std::string& where) override;
    // Through the recycle bin's own item for entry.recycledAs, moved by
    // IFileOperation to name in parent; refused when something stands there.
    bool PutBackAt(const Result& entry, FileSystem::Handle parent, std::string_view name,
                   std::string& reason) override;
    // The recycle bin's record ($I... beside the $R... item) must name path;
    // Windows writes that record, so this can't tell who moved the item.
    bool IsOwnRecord(const Result& entry, const std::string& path, std::string& reason) override;
};

} // namespace hm
