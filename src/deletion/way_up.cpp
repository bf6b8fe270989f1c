/*
 * Climbs from an open folder one parent at a time and compares each parent's identity with the one
 * expected at that step. HolderInPlace supplies the way from the root read backwards, so the
 * nearest folder is checked first and the root last.
 */
#include "deletion/way_up.h"

#include "platform/filesystem.h"

namespace hm {

int WayUp::Check(Handle start, std::size_t count, const std::function<const FolderIdentity&(std::size_t)>& up)
{
    OwnedHandle at(fs_);
    Handle from = start;
    for (std::size_t i = 0; i < count; ++i) {
        Handle parent = FileSystem::kNoHandle;
        if (const int error = fs_.OpenParent(from, parent))
            return error;
        at.Reset(parent);
        from = parent;
        FolderIdentity identity;
        if (const int error = fs_.Identify(parent, identity))
            return error;
        if (!identity.SameFolder(up(i)))
            return kMoved;
    }
    return 0;
}

int HolderInPlace(FileSystem& fs, FileSystem::Handle holder, const std::vector<FolderIdentity>& way)
{
    if (way.size() < 2)
        return 0; // the root itself, or a file system that can't tell
    // With way = [root, A, holder], count is 2: up(0) is way[1] = A, then up(1) is way[0] = root.
    return WayUp(fs).Check(holder, way.size() - 1,
                           [&](std::size_t i) -> const FolderIdentity& { return way[way.size() - 2 - i]; });
}

} // namespace hm
