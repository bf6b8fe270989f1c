#include "scan/scan_options_source.h"

#include <utility>

namespace hm {

ScanOptionsSource::ScanOptionsSource(ScanOptions fixed) : options_(std::move(fixed))
{
    // The names may have been set after the options were made.
    options_.ignored = IgnoredNames(options_.ignoreNames);
}

const ScanOptions& ScanOptionsSource::Current()
{
    return options_;
}

} // namespace hm
