#include "base/path_tree.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace hm {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// How many bytes a and b begin with alike: memcmp over big pieces first, as
// paths deep in a chain share hundreds of kilobytes.
std::size_t SameStart(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    constexpr std::size_t kPiece = 4096;
    std::size_t at = 0;
    while (at + kPiece <= n && std::memcmp(a.data() + at, b.data() + at, kPiece) == 0)
        at += kPiece;
    while (at < n && a[at] == b[at])
        ++at;
    return at;
}

} // namespace

std::size_t PathTree::NameEnd(std::string_view path, std::size_t at) const
{
    const std::size_t end = path.find(separator_, at + 1);
    return end == std::string_view::npos ? path.size() : end;
}

PathTree::Node PathTree::Add(std::string_view path)
{
    // Keep the nodes of the path before as far as this one begins the same,
    // up to the end of a name.
    const std::size_t same = SameStart(path, last_);
    while (!steps_.empty() && (steps_.back().end > same ||
                               (steps_.back().end < path.size() && path[steps_.back().end] != separator_)))
        steps_.pop_back();
    Node at = steps_.empty() ? kNone : steps_.back().node;
    std::size_t begin = steps_.empty() ? 0 : steps_.back().end;
    last_.resize(begin);
    if (path.empty())
        at = Append(kNone, {});
    while (begin < path.size()) {
        const std::size_t end = NameEnd(path, begin);
        at = Append(at, path.substr(begin, end - begin));
        last_.append(path.substr(begin, end - begin));
        steps_.push_back({at, end});
        begin = end;
    }
    return at;
}

std::vector<PathTree::Node> PathTree::Merge(const PathTree& other)
{
    // A node's parent always comes before it, and other's first nodes are
    // the folders above its first path, one inside the next.
    std::vector<Node> mapped(other.nodes_.size());
    std::size_t shared = 0;
    for (std::size_t i = 0; i < other.nodes_.size(); ++i) {
        const Node parent = other.nodes_[i].parent;
        const std::string_view text = other.Piece(static_cast<Node>(i));
        if (shared == i && shared < steps_.size() && parent == (i == 0 ? kNone : i - 1) &&
            Piece(steps_[shared].node) == text) {
            mapped[i] = steps_[shared++].node;
            continue;
        }
        mapped[i] = Append(parent == kNone ? kNone : mapped[parent], text);
    }
    steps_.clear();
    for (const Step& step : other.steps_)
        steps_.push_back({mapped[step.node], step.end});
    last_ = other.last_;
    return mapped;
}

std::vector<PathTree::Node> PathTree::Copy(const PathTree& other, const std::vector<Node>& nodes)
{
    // Other's nodes as they are here, kNone until copied. Nodes appended
    // this way leave what Add compares with alone: a path Add spells later
    // still finds the nodes of the path it spelled before.
    std::vector<Node> mapped(other.nodes_.size(), kNone);
    std::vector<Node> above;
    std::vector<Node> copied;
    copied.reserve(nodes.size());
    for (const Node node : nodes) {
        above.clear();
        Node at = node;
        while (at != kNone && mapped[at] == kNone) {
            above.push_back(at);
            at = other.nodes_[at].parent;
        }
        for (auto it = above.rbegin(); it != above.rend(); ++it) {
            const Node parent = other.nodes_[*it].parent;
            mapped[*it] = Append(parent == kNone ? kNone : mapped[parent], other.Piece(*it));
        }
        copied.push_back(mapped[node]);
    }
    return copied;
}

std::string PathTree::Path(Node node) const
{
    std::string path;
    AppendPath(node, path);
    return path;
}

void PathTree::AppendPath(Node node, std::string& out) const
{
    // Once up to measure, once up to fill from the end: no list of the nodes
    // on the way, however deep.
    std::size_t length = 0;
    for (Node at = node; at != kNone; at = nodes_[at].parent)
        length += nodes_[at].length;
    const std::size_t start = out.size();
    out.resize(start + length);
    std::size_t end = start + length;
    for (Node at = node; at != kNone; at = nodes_[at].parent) {
        end -= nodes_[at].length;
        if (nodes_[at].length != 0)
            std::memcpy(out.data() + end, nodes_[at].text, nodes_[at].length);
    }
}

void PathTree::Clear()
{
    std::vector<NodeData>().swap(nodes_);
    blocks_.clear();
    blockUsed_ = blockSize_ = 0;
    std::string().swap(last_);
    std::vector<Step>().swap(steps_);
}

PathTree::Node PathTree::Append(Node parent, std::string_view text)
{
    if (nodes_.size() >= kNone - 1 || text.size() > 0xFFFFFFFFu)
        throw std::length_error("Too many folder names");
    const char* stored = "";
    if (!text.empty()) {
        if (text.size() > blockSize_ - blockUsed_) {
            blockSize_ = std::max(kBlockSize, text.size());
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
            blockUsed_ = 0;
        }
        char* at = blocks_.back().get() + blockUsed_;
        std::memcpy(at, text.data(), text.size());
        blockUsed_ += text.size();
        stored = at;
    }
    nodes_.push_back({stored, parent, static_cast<std::uint32_t>(text.size())});
    return static_cast<Node>(nodes_.size() - 1);
}

const std::string& PathSpeller::Spell(PathTree::Node node)
{
    if (place_.size() < tree_.Size())
        place_.resize(tree_.Size(), 0);
    // Up from node to the first folder the path before passed through.
    above_.clear();
    PathTree::Node at = node;
    while (at != PathTree::kNone && place_[at] == 0) {
        above_.push_back(at);
        at = tree_.Parent(at);
    }
    const std::size_t keep = at == PathTree::kNone ? 0 : place_[at];
    for (std::size_t i = keep; i < steps_.size(); ++i)
        place_[steps_[i].node] = 0;
    steps_.resize(keep);
    path_.resize(keep == 0 ? 0 : steps_.back().end);
    for (auto it = above_.rbegin(); it != above_.rend(); ++it) {
        path_.append(tree_.Piece(*it));
        steps_.push_back({*it, path_.size()});
        place_[*it] = static_cast<std::uint32_t>(steps_.size());
    }
    return path_;
}

} // namespace hm
