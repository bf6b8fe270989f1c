#pragma once

#include "scan/scan_listener.h"

#include <cstddef>
#include <string>
#include <vector>

namespace hm {

// How many failed folders one report lists by name.
inline constexpr std::size_t kFailuresListed = 20;

// One line of the walk's failure report: the folder and why it failed.
std::string FailureLine(const ScanFailure& failure);

// The description of the one error report that gathers the walk's failures of
// a run: a line per folder (lines separated by a lone CR, as the window's
// other multi-line messages), the first `listed` of them, then a line with
// the count of the rest, e.g. "and 7 more folders".
std::string WalkFailureDescription(const std::vector<ScanFailure>& failures,
                                   std::size_t listed = kFailuresListed);

} // namespace hm
