/*
 * A mutex guards the current path, so readers get a whole copy while the scan replaces it.
 */
#include "scan/scan_progress.h"

#include <utility>

namespace hm {

std::string ScanProgress::CurrentPath() const
{
    std::lock_guard lock(mutex_);
    return currentPath_;
}

void ScanProgress::SetCurrentPath(std::string path)
{
    std::lock_guard lock(mutex_);
    currentPath_ = std::move(path);
}

} // namespace hm
