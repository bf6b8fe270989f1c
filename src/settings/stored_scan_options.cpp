#include "settings/stored_scan_options.h"

#include "settings/options.h"

namespace hm {

StoredScanOptions::StoredScanOptions(const SettingsStore& store)
    : ScanOptionsSource(ScanOptions{}), store_(&store), seen_(store.ChangeCount())
{
    // Read after the count: a write racing with this read is seen next time.
    options_ = Read(store);
}

const ScanOptions& StoredScanOptions::Current()
{
    const std::uint64_t now = store_->ChangeCount();
    if (now != seen_) {
        // Read the count first: a write racing with this read is seen next time.
        seen_ = now;
        options_ = Read(*store_);
    }
    return options_;
}

ScanOptions StoredScanOptions::Read(const SettingsStore& store)
{
    ScanOptions options;
    options.zeroByteFilesCountAsEmpty = ReadIntegerSetting(store, keys::Check1, defaults::Check1) == 1;
    options.skipSystemFolders = ReadIntegerSetting(store, keys::Check2, defaults::Check2) != 0;
    options.ignoreHiddenFolders = ReadIntegerSetting(store, keys::Check3, defaults::Check3) == 1;
    options.ignoreNames = SplitIgnoreList(GetSetting(store, keys::Text1, kDefaultIgnoreList));
    options.ignored = IgnoredNames(options.ignoreNames);
    return options;
}

} // namespace hm
