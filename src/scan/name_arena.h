#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace hm {

// Folder names of one reader, packed into big blocks, each name followed by
// a NUL byte. A name stays where it is until the blocks are taken.
class NameArena {
public:
    const char* Add(std::string_view name)
    {
        const std::size_t need = name.size() + 1;
        if (need > capacity_ - used_) {
            capacity_ = std::max(kBlockSize, need);
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        std::memcpy(at, name.data(), name.size());
        at[name.size()] = '\0';
        used_ += need;
        return at;
    }

    std::vector<std::unique_ptr<char[]>> TakeBlocks() { return std::move(blocks_); }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace hm
