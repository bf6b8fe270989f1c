#pragma once

namespace hm {

// How ticked folders go: into the user's trash, or removed for good.
enum class DeleteMode { ToTrash, Directly };

} // namespace hm
