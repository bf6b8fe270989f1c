#pragma once

namespace hm {

// How this process's heap gives memory back to the system.
//
// A window that lists a million folders, is cleared and fills again must not
// grow from one scan to the next. glibc raises its threshold for mapping large
// blocks each time one is freed, so after the first long list the next one's
// blocks come from the heap, among small allocations that pin them, and stay
// resident. Called once at start-up, before anything is allocated in bulk;
// large blocks are then always mapped and go back when freed.
void KeepLargeBlocksMapped();

// Hands the heap's free pages back to the system, after a long list was let go.
void GiveBackFreeMemory();

} // namespace hm
