#pragma once

#include "platform/settings_store.h"
#include "scan/scan_options_source.h"

#include <cstdint>

namespace hm {

// The scan options as the settings store holds them (Check1, Check2, Check3,
// Text1). Reads them again only after the store has changed, so that a change
// made during a scan takes effect from the next folder judged without a store
// read per folder; the ignore list is split and folded once per change, not
// per folder.
class StoredScanOptions final : public ScanOptionsSource {
public:
    explicit StoredScanOptions(const SettingsStore& store);

    const ScanOptions& Current() override;

    // The options as store holds them now, each missing one at its default.
    static ScanOptions Read(const SettingsStore& store);

private:
    const SettingsStore* store_;
    std::uint64_t seen_;
};

} // namespace hm
