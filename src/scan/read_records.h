#pragma once

#include "scan/protected_places.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hm {

// What the readers of a snapshot note beside the nodes, from any thread: why
// a folder failed, and the protected places kept in a folder.
class ReadRecords {
public:
    struct KeptEntry {
        std::string name; // a subfolder's; empty: the folder itself
        ProtectedPlace place;
    };

    void RecordError(std::uint32_t index, int error);
    void RecordKept(std::uint32_t index, std::string_view name, ProtectedPlace place);

    int ErrorOf(std::uint32_t index) const; // 0 when none was recorded
    std::vector<KeptEntry> KeptIn(std::uint32_t index) const;

private:
    mutable std::mutex errorsMutex_;
    std::unordered_map<std::uint32_t, int> errors_;
    mutable std::mutex keptMutex_;
    std::unordered_map<std::uint32_t, std::vector<KeptEntry>> kept_;
};

} // namespace hm
