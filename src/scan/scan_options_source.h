#pragma once

#include "scan/scan_options.h"

namespace hm {

// Where the engine takes the options in force from, at every folder it
// judges. As made here, a fixed set that never changes; a source that follows
// the user's settings (settings/stored_scan_options.h) reads them again after
// each change, so that a change made during a scan takes effect from the next
// folder judged.
class ScanOptionsSource {
public:
    explicit ScanOptionsSource(ScanOptions fixed);
    virtual ~ScanOptionsSource() = default;

    // The options in force now. The reference stays valid until the next call.
    virtual const ScanOptions& Current();

protected:
    ScanOptions options_;
};

} // namespace hm
