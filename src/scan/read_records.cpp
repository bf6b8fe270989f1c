#include "scan/read_records.h"

namespace hm {

void ReadRecords::RecordError(std::uint32_t index, int error)
{
    std::lock_guard lock(errorsMutex_);
    errors_[index] = error;
}

void ReadRecords::RecordKept(std::uint32_t index, std::string_view name, ProtectedPlace place)
{
    std::lock_guard lock(keptMutex_);
    kept_[index].push_back(KeptEntry{std::string(name), place});
}

int ReadRecords::ErrorOf(std::uint32_t index) const
{
    std::lock_guard lock(errorsMutex_);
    auto it = errors_.find(index);
    return it != errors_.end() ? it->second : 0;
}

std::vector<ReadRecords::KeptEntry> ReadRecords::KeptIn(std::uint32_t index) const
{
    std::lock_guard lock(keptMutex_);
    auto it = kept_.find(index);
    return it != kept_.end() ? it->second : std::vector<KeptEntry>{};
}

} // namespace hm
