#pragma once

#include "base/path_style.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The separator of this system's own paths.
inline constexpr char kNativeSeparator = Separator(kNativeStyle);

// Paths held as a tree of their names, so that the beginning a path shares
// with the path added before it is held once: memory grows with the number
// of names, not with the sum of the paths' lengths (a chain of 100,000
// folders has 100,000 names, but paths of 10 GB together). A node is one
// name with the separator before it ("/name"); what comes before a path's
// first separator ("C:") is a node of its own.
//
// Paths added in pre-order, as a walk's results come, share every folder
// above them; adding one costs its new names and one comparison with the
// path before. A path that comes back later gets nodes of its own: nodes are
// places in the order paths came, not a path's identity (see
// TickedFolders for looking folders up by name).
//
// Reading (Path, Parent, PathSpeller, ...) may go on from several threads at
// once while nothing is added.
class PathTree {
public:
    using Node = std::uint32_t;
    static constexpr Node kNone = 0xFFFFFFFFu;

    explicit PathTree(char separator = '/') : separator_(separator) {}
    PathTree(PathTree&&) noexcept = default;
    PathTree& operator=(PathTree&&) noexcept = default;

    char Separator() const { return separator_; }
    std::size_t Size() const { return nodes_.size(); }

    // The node of path, after the nodes above it.
    Node Add(std::string_view path);
    // Every node of other added after ours, sharing the folders above other's
    // first path with the path added here last; the result maps other's
    // nodes to ours. Costs a node of other, however deep.
    std::vector<Node> Merge(const PathTree& other);
    // The paths of other's nodes, added here in the order given, each with
    // the folders above it that no path before it brought: costs the names
    // copied, however deep, and spells no path out whole.
    std::vector<Node> Copy(const PathTree& other, const std::vector<Node>& nodes);

    Node Parent(Node node) const { return nodes_[node].parent; }
    // The node's own part of the path: its name with the separator before it.
    std::string_view Piece(Node node) const { return {nodes_[node].text, nodes_[node].length}; }

    std::string Path(Node node) const;
    // Appends the path of node to out.
    void AppendPath(Node node, std::string& out) const;

    void Clear();

private:
    struct NodeData {
        const char* text;
        Node parent;
        std::uint32_t length;
    };
    struct Step {
        Node node;
        std::size_t end; // where the node ends in last_
    };

    Node Append(Node parent, std::string_view text);
    // Where the name that begins at at ends in path.
    std::size_t NameEnd(std::string_view path, std::size_t at) const;

    char separator_;
    std::vector<NodeData> nodes_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockSize_ = 0;
    // The path added last and its nodes, for the next Add or Merge.
    std::string last_;
    std::vector<Step> steps_;
};

// Spells the paths of nodes one after another, keeping what a path has in
// common with the one before: in pre-order, a path costs only its new names,
// however deep it lies. The tree must not change meanwhile.
class PathSpeller {
public:
    explicit PathSpeller(const PathTree& tree) : tree_(tree) {}

    // The path of node; valid until the next call.
    const std::string& Spell(PathTree::Node node);

private:
    struct Step {
        PathTree::Node node;
        std::size_t end; // where the node ends in path_
    };

    const PathTree& tree_;
    std::string path_;
    std::vector<Step> steps_;
    std::vector<std::uint32_t> place_; // per node: its index in steps_ + 1, or 0
    std::vector<PathTree::Node> above_;
};

} // namespace hm
