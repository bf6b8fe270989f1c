#pragma once

#include "base/path_tree.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace hm {

// The ticked entries of a result list, over the tree of names their paths
// are held in (as the results spell them, without a trailing separator):
// which folders met inside one being removed may go with it. A folder is
// looked up by its name below its parent, never by its whole path; a path
// that stands in the tree more than once is one folder here, named by the
// first of its nodes.
class TickedFolders {
public:
    explicit TickedFolders(const PathTree& tree);

    // Ticks the folder a node of the tree stands for.
    void Tick(PathTree::Node node) { ticked_[folder_[node]] = true; }
    bool Ticked(PathTree::Node folder) const { return folder != PathTree::kNone && ticked_[folder]; }

    // The folder a node of the tree stands for.
    PathTree::Node FolderOf(PathTree::Node node) const { return folder_[node]; }
    PathTree::Node ParentOf(PathTree::Node folder) const;
    // The folder named name directly inside folder, or kNone.
    PathTree::Node Child(PathTree::Node folder, std::string_view name) const;
    // The folder of path, or kNone.
    PathTree::Node Find(std::string_view path) const;
    // The folder inside parent (kNone for the top) whose piece of path is
    // piece, its name with the separator before it as a tree holds it, or
    // kNone: for following another tree's nodes here, name by name.
    PathTree::Node Lookup(PathTree::Node parent, std::string_view piece) const;
    const PathTree& Tree() const { return tree_; }

private:
    std::size_t SlotOf(PathTree::Node parent, std::string_view piece) const;

    const PathTree& tree_;
    std::vector<PathTree::Node> folder_; // per node
    std::vector<PathTree::Node> slots_;  // open addressing: folder + 1, 0 where free
    std::vector<bool> ticked_;           // per folder
};

} // namespace hm
