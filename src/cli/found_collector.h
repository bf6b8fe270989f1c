#pragma once

#include "base/path_tree.h"

#include <string>
#include <vector>

namespace hm::cli {

// Keeps what the scan finds instead of printing it, for a removal after the
// scan: as a tree of names, so a deep chain costs a name a folder.
class FoundCollector {
public:
    explicit FoundCollector(char separator) : found_(separator) {}

    void Add(const std::string& path);

    const PathTree& Found() const { return found_; }
    // The folders in result order.
    const std::vector<PathTree::Node>& Rows() const { return rows_; }

private:
    PathTree found_;
    std::vector<PathTree::Node> rows_;
};

} // namespace hm::cli
