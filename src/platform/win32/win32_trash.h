#pragma once

#include "platform/trash.h"

namespace hm {

// The Windows recycle bin through IFileOperation. Nothing is ever deleted for
// good: an item the recycle bin can't take (a network share, too large) is
// refused in the progress sink, and the folder stays with a reason. Where
// IFileOperation is missing (Wine has none), every folder stays.
class Win32RecycleBin final : public TrashService {
public:
    Result MoveToTrash(const std::string& path) override;
};

} // namespace hm
