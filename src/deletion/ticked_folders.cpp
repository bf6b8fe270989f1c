/*
 * Collapses the tree's nodes into folders with an open-addressed table keyed by parent folder and
 * piece. Two nodes spelling the same path share the folder of the first one, and lookups go piece
 * by piece.
 */
#include "deletion/ticked_folders.h"

namespace hm {

TickedFolders::TickedFolders(const PathTree& tree)
    : tree_(tree), folder_(tree.Size()), ticked_(tree.Size(), false)
{
    std::size_t slots = 64;
    // The size is a power of two, at least 64 and at least twice the node count, so the mask works
    // and the table stays at most half full: 100 nodes give 256 slots.
    while (slots < tree.Size() * 2)
        slots *= 2;
    slots_.assign(slots, 0);
    // A node's parent comes before it: its folder is known by then.
    for (PathTree::Node node = 0; node < tree.Size(); ++node) {
        const PathTree::Node parent = tree.Parent(node);
        std::size_t slot = SlotOf(parent == PathTree::kNone ? PathTree::kNone : folder_[parent], tree.Piece(node));
        // A free slot makes this node the folder, stored as node + 1 since 0 marks free. A taken
        // slot means an earlier node already spells this path.
        if (slots_[slot] == 0)
            slots_[slot] = node + 1;
        folder_[node] = slots_[slot] - 1;
    }
}

PathTree::Node TickedFolders::ParentOf(PathTree::Node folder) const
{
    const PathTree::Node parent = tree_.Parent(folder);
    return parent == PathTree::kNone ? PathTree::kNone : folder_[parent];
}

std::size_t TickedFolders::SlotOf(PathTree::Node parent, std::string_view piece) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = (std::hash<std::string_view>{}(piece) ^ (std::size_t{parent} * 0x9E3779B97F4A7C15ull)) & mask;
    // Linear probing ends at a free slot or at the slot of the same parent and piece. Free slots
    // always remain, so the loop ends.
    for (;; slot = (slot + 1) & mask) {
        const PathTree::Node held = slots_[slot];
        if (held == 0 || (ParentOf(held - 1) == parent && tree_.Piece(held - 1) == piece))
            return slot;
    }
}

PathTree::Node TickedFolders::Lookup(PathTree::Node parent, std::string_view piece) const
{
    const PathTree::Node held = slots_[SlotOf(parent, piece)];
    return held == 0 ? PathTree::kNone : held - 1;
}

PathTree::Node TickedFolders::Child(PathTree::Node folder, std::string_view name) const
{
    // The tree holds each name with the separator before it, so the piece is built the same way.
    std::string piece(1, tree_.Separator());
    piece += name;
    return Lookup(folder, piece);
}

PathTree::Node TickedFolders::Find(std::string_view path) const
{
    PathTree::Node at = PathTree::kNone;
    // Pieces keep the separator before them: "/a/b" looks up "/a" at the top, then "/b" inside it.
    // The first miss gives kNone, and an empty path gives kNone too.
    for (std::size_t begin = 0; begin < path.size() && (begin == 0 || at != PathTree::kNone);) {
        std::size_t end = path.find(tree_.Separator(), begin + 1);
        if (end == std::string_view::npos)
            end = path.size();
        at = Lookup(at, path.substr(begin, end - begin));
        begin = end;
    }
    return at;
}

} // namespace hm
