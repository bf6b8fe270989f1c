/*
 * Carries submodule paths down the tree. Pass files each path, less its first name, under the
 * child that has that name. Take removes a folder's list once, and skips the lock while nothing
 * waits.
 */
#include "scan/submodule_hand_off.h"

#include "scan/folder_rules.h"

namespace hm {

std::vector<std::string> SubmoduleHandOff::Take(std::uint32_t index)
{
    std::vector<std::string> paths;
    // The unlocked count lets most folders, with nothing handed to them, return without touching
    // the mutex.
    if (count_.load(std::memory_order_acquire) == 0)
        return paths;
    std::lock_guard lock(mutex_);
    if (auto it = waiting_.find(index); it != waiting_.end()) {
        paths = std::move(it->second);
        waiting_.erase(it);
        count_.fetch_sub(1, std::memory_order_release);
    }
    return paths;
}

void SubmoduleHandOff::Pass(std::uint32_t first, std::uint32_t count, const std::vector<std::string>& submodules)
{
    for (const std::string& submodule : submodules) {
        const std::size_t cut = submodule.find('/');
        // A path without a slash names a child itself, so nothing lies below it to pass on.
        if (cut == std::string::npos)
            continue;
        const std::string_view top = std::string_view(submodule).substr(0, cut);
        for (std::uint32_t i = first; i < first + count; ++i) {
            const std::string_view name = nodes_.At(i).Name();
            // Windows-style paths match names ignoring case; for example, "Lib/core" reaches child
            // "lib" as "core".
            if (style_ == PathStyle::Windows ? EqualsIgnoringCase(top, name) : top == name) {
                std::lock_guard lock(mutex_);
                auto [it, added] = waiting_.try_emplace(i);
                if (added)
                    count_.fetch_add(1, std::memory_order_release);
                it->second.push_back(submodule.substr(cut + 1));
                // Only the first child that matches receives the path.
                break;
            }
        }
    }
}

} // namespace hm
