/*
 * Records each found path's node in a PathTree, keeping their order.
 */
#include "cli/found_collector.h"

namespace hm::cli {

void FoundCollector::Add(const std::string& path)
{
    rows_.push_back(found_.Add(path));
}

} // namespace hm::cli
