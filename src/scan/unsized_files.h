#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// Names of the regular files of one listing whose size it didn't give, each
// followed by a NUL byte.
class UnsizedFiles {
public:
    void Add(std::string_view name)
    {
        ends_.push_back(static_cast<std::uint32_t>(bytes_.size() + name.size()));
        bytes_.append(name);
        bytes_.push_back('\0');
    }
    bool Empty() const { return ends_.empty(); }
    void Clear()
    {
        bytes_.clear();
        ends_.clear();
    }
    // Whether visit says true of any name, asked in the order they came.
    template <typename Visit>
    bool AnyOf(Visit visit) const
    {
        std::size_t start = 0;
        for (std::uint32_t end : ends_) {
            if (visit(std::string_view(bytes_.data() + start, end - start)))
                return true;
            start = end + 1;
        }
        return false;
    }

private:
    std::string bytes_;
    std::vector<std::uint32_t> ends_;
};

} // namespace hm
