#include "scan/read_progress.h"

#include "scan/scan_progress.h"

namespace hm {

void ReadProgress::Count(std::uint64_t& count, std::uint32_t index, std::chrono::steady_clock::time_point started,
                         std::vector<std::uint32_t>& chain)
{
    if (!progress_)
        return;
    if ((++count & 63) == 0) {
        progress_->AddFoldersRead(count);
        count = 0;
    }
    using namespace std::chrono;
    const auto now = duration_cast<milliseconds>(started.time_since_epoch()).count();
    auto last = lastPathShown_.load(std::memory_order_relaxed);
    if (now - last < 10 || !lastPathShown_.compare_exchange_strong(last, now, std::memory_order_relaxed))
        return;
    progress_->SetCurrentPath(PathOf(index, chain));
}

void ReadProgress::Flush(std::uint64_t& count)
{
    if (count && progress_)
        progress_->AddFoldersRead(count);
    count = 0;
}

std::string ReadProgress::PathOf(std::uint32_t index, std::vector<std::uint32_t>& chain) const
{
    chain.clear();
    for (std::uint32_t at = index; at != 0; at = nodes_.At(at).parent)
        chain.push_back(at);
    std::string path = prefix_;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path += separator_;
        path += nodes_.At(*it).Name();
    }
    return path;
}

} // namespace hm
