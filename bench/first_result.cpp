// Runs the engine on one tree with the built-in options and prints when the
// listener got its first result and when the scan ended, in milliseconds.
//
// usage: first_result ROOT   prints "first_ms total_ms results"

#include "platform/filesystem.h"
#include "scan/scan_engine.h"
#include "settings/options.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

class Timing final : public hm::ScanListener {
public:
    explicit Timing(Clock::time_point start) : start_(start) {}
    void FolderFound(const std::string&) override
    {
        if (count++ == 0)
            first = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    }
    void ScanFailed(const hm::ScanFailure&) override {}

    double first = -1;
    long long count = 0;

private:
    Clock::time_point start_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: first_result ROOT\n");
        return 2;
    }
    hm::ScanOptionsSource options(hm::ScanOptions::Defaults());
    hm::ScanEngine engine(hm::NativeFileSystem(), options);
    const std::atomic<bool> stop{false};
    const auto start = Clock::now();
    Timing timing(start);
    engine.SearchEmptyFoldersinFolder(argv[1], timing, stop);
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%.1f %.1f %lld\n", timing.first, total, timing.count);
    return 0;
}
