#include "scan/scan_options.h"

#include <utility>

namespace hm {

ScanOptionsSource::ScanOptionsSource(const SettingsStore& store)
    : store_(&store), seen_(store.ChangeCount()), options_(ScanOptions::Read(store))
{
}

ScanOptionsSource::ScanOptionsSource(ScanOptions fixed) : options_(std::move(fixed))
{
    // The names may have been set after the options were made.
    options_.ignored = IgnoredNames(options_.ignoreNames);
}

const ScanOptions& ScanOptionsSource::Current()
{
    if (store_) {
        const std::uint64_t now = store_->ChangeCount();
        if (now != seen_) {
            // Read the count first: a write racing with this read is seen next time.
            seen_ = now;
            options_ = ScanOptions::Read(*store_);
        }
    }
    return options_;
}

} // namespace hm
