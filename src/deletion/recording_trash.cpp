/*
 * Forwards every trash call to another TrashService and, under one mutex, records each successful
 * move in order, so Moved returns them oldest first. A successful put-back drops the newest record
 * with the same trashed and info paths.
 */
#include "deletion/recording_trash.h"

#include <algorithm>

namespace hm {

TrashService::Result RecordingTrash::Keep(const std::string& path, Result result)
{
    // Only results marked moved are recorded; the inner result reaches the caller unchanged.
    if (result.moved) {
        std::lock_guard<std::mutex> hold(lock_);
        moved_.push_back(TrashedFolder{path, result});
    }
    return result;
}

TrashService::Result RecordingTrash::MoveToTrash(const std::string& path)
{
    return Keep(path, trash_.MoveToTrash(path));
}

TrashService::Result RecordingTrash::MoveToTrashAt(FileSystem::Handle parent, std::string_view name,
                                                   const std::string& path)
{
    return Keep(path, trash_.MoveToTrashAt(parent, name, path));
}

bool RecordingTrash::PutBackAt(const Result& entry, FileSystem::Handle parent, std::string_view name,
                               std::string& reason)
{
    // A failed put-back leaves its record, since the folder is still in the trash.
    if (!trash_.PutBackAt(entry, parent, name, reason))
        return false;
    std::lock_guard<std::mutex> hold(lock_);
    // The newest of its kind: a removal puts back what it has just moved.
    for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
        if (it->entry.trashedPath == entry.trashedPath && it->entry.infoPath == entry.infoPath) {
            // std::next(it).base() is the forward iterator to the element it points at.
            moved_.erase(std::next(it).base());
            break;
        }
    }
    return true;
}

std::vector<TrashedFolder> RecordingTrash::Moved() const
{
    std::lock_guard<std::mutex> hold(lock_);
    // Returns a copy taken under the lock.
    return moved_;
}

} // namespace hm
