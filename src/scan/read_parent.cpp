#include "scan/read_parent.h"

#include "scan/folder_on_disk.h"
#include "scan/tree_flags.h"

namespace hm {

bool ReadParent::IsMountRoot()
{
    if (index_ == 0)
        return rootIsMountRoot_;
    return (TreeFlags::Load(nodes_.At(index_)) & SnapshotNode::MountPoint) != 0;
}

bool ReadParent::HoldsAt(std::initializer_list<std::string_view> path)
{
    return HoldsAtThrough(fs_, handle_, path);
}

bool ReadParent::ReadFile(std::string_view name, std::string& content)
{
    return ReadFileThrough(fs_, handle_, name, content);
}

std::string ReadParent::PathOf(std::string_view name)
{
    std::string path = paths_.PathOf(index_, chain_);
    if (!name.empty()) {
        path += paths_.Separator();
        path += name;
    } else if (path.empty()) {
        path += paths_.Separator(); // the root of it all
    }
    return path;
}

} // namespace hm
