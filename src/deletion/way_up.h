#pragma once

// The look up from a folder to its root that removal makes on its way.

#include "platform/filesystem.h"

#include <cerrno>
#include <cstddef>
#include <functional>
#include <vector>

namespace hm {

inline bool IsLinkError(int error)
{
    return error == ELOOP || error == ENOTDIR;
}

// What WayUp says when something on the way was moved (errno values are
// positive).
inline constexpr int kMoved = -1;

// Whether the folder open as start still lies where it was reached from the
// root: going up from it, folder by folder, each one met is the one expected,
// nearest first (up(0) is start's parent). 0 when it is; kMoved when
// something on the way was moved; otherwise why it could not be told.
class WayUp {
public:
    using Handle = FileSystem::Handle;

    explicit WayUp(FileSystem& fs) : fs_(fs) {}

    int Check(Handle start, std::size_t count, const std::function<const FolderIdentity&(std::size_t)>& up);

private:
    FileSystem& fs_;
};

// Whether the holder reached with way (root first) still lies there.
int HolderInPlace(FileSystem& fs, FileSystem::Handle holder, const std::vector<FolderIdentity>& way);

} // namespace hm
