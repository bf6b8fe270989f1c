#pragma once

#include "deletion/put_back.h"
#include "platform/trash.h"

#include <mutex>
#include <vector>

namespace hm {

// A trash that hands every call to another and keeps what went there and
// stays, in order, so that the moves can be undone. Entries put back (by the
// removal itself, when a folder gained a file on its way) are forgotten.
// One thread moves at a time; Moved may be read from another once it's done.
class RecordingTrash final : public TrashService {
public:
    explicit RecordingTrash(TrashService& trash) : trash_(trash) {}

    Result MoveToTrash(const std::string& path) override;
    Result MoveToTrashAt(FileSystem::Handle parent, std::string_view name, const std::string& path) override;
    bool PutBackAt(const Result& entry, FileSystem::Handle parent, std::string_view name,
                   std::string& reason) override;
    bool IsOwnRecord(const Result& entry, const std::string& path, std::string& reason) override
    {
        return trash_.IsOwnRecord(entry, path, reason);
    }

    // What went, oldest first.
    std::vector<TrashedFolder> Moved() const;

private:
    Result Keep(const std::string& path, Result result);

    TrashService& trash_;
    mutable std::mutex lock_;
    std::vector<TrashedFolder> moved_;
};

} // namespace hm
