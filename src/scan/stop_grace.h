#pragma once

#include <chrono>

namespace hm {

// How long a stopped scan may take to end. Past it, a read still stuck in the
// file system (a network or FUSE file system that stopped answering) is left
// behind, and whoever asked for the stop goes on without it.
inline constexpr std::chrono::milliseconds kStopGrace{500};

} // namespace hm
