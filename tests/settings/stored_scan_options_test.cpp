/*
 * Tests StoredScanOptions. Read turns the stored Check1, Check2, Check3 and Text1 values into
 * ScanOptions, and an empty store gives the defaults. A StoredScanOptions object keeps the options
 * it read and reads the store again only after a save. CountingStore counts GetSetting calls so
 * the tests can see when a re-read happens.
 */
#include "settings/stored_scan_options.h"

#include "fakes/memory_settings_store.h"
#include "settings/options.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace hm {
namespace {

using Names = std::vector<std::string>;

// Passes everything to a memory store and counts the reads, so a test can see
// when options are read again.
class CountingStore final : public SettingsStore {
public:
    std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view defaultValue) const override
    {
        ++reads;
        return inner.GetSetting(app, section, key, defaultValue);
    }
    void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                     std::string_view value) override
    {
        inner.SaveSetting(app, section, key, value);
    }
    // The change count comes from the inner store, so saves made through this wrapper are visible
    // to a source built on it.
    std::uint64_t ChangeCount() const override { return inner.ChangeCount(); }

    MemorySettingsStore inner;
    // Mutable and atomic, so the const GetSetting can increment it.
    mutable std::atomic<int> reads{0};
};

TEST(ScanOptionsRead, EmptyStoreEqualsDefaults)
{
    MemorySettingsStore store;
    // A read from an empty store must match Defaults field by field, including the five default
    // ignore names.
    const ScanOptions read = StoredScanOptions::Read(store);
    const ScanOptions fixed = ScanOptions::Defaults();
    EXPECT_TRUE(read.zeroByteFilesCountAsEmpty);
    EXPECT_TRUE(read.skipSystemFolders);
    EXPECT_FALSE(read.ignoreHiddenFolders);
    EXPECT_EQ(read.ignoreNames, fixed.ignoreNames);
    EXPECT_EQ(read.ignoreNames.size(), 5u);
    EXPECT_EQ(fixed.zeroByteFilesCountAsEmpty, read.zeroByteFilesCountAsEmpty);
    EXPECT_EQ(fixed.skipSystemFolders, read.skipSystemFolders);
    EXPECT_EQ(fixed.ignoreHiddenFolders, read.ignoreHiddenFolders);
}

TEST(ScanOptionsRead, SwitchesOfTwoAreOnOrOffByTheirOwnTest)
{
    MemorySettingsStore store;
    // A value of 2 tells the rules apart: Check1 and Check3 need exactly 1, while Check2 only
    // needs to be non-zero.
    SaveSetting(store, keys::Check1, "2");
    SaveSetting(store, keys::Check2, "2");
    SaveSetting(store, keys::Check3, "2");
    const ScanOptions options = StoredScanOptions::Read(store);
    EXPECT_FALSE(options.zeroByteFilesCountAsEmpty); // on only when it equals 1
    EXPECT_TRUE(options.skipSystemFolders);          // on when it is not 0
    EXPECT_FALSE(options.ignoreHiddenFolders);       // on only when it equals 1
}

TEST(ScanOptionsRead, StoredValuesTurnEachSwitch)
{
    MemorySettingsStore store;
    SaveSetting(store, keys::Check1, "0");
    SaveSetting(store, keys::Check2, "0");
    // Blanks around the 1 are accepted.
    SaveSetting(store, keys::Check3, " 1 ");
    ScanOptions options = StoredScanOptions::Read(store);
    EXPECT_FALSE(options.zeroByteFilesCountAsEmpty);
    EXPECT_FALSE(options.skipSystemFolders);
    EXPECT_TRUE(options.ignoreHiddenFolders);

    // Junk reads as the key's default, whichever way the default points.
    SaveSetting(store, keys::Check1, "on");
    // The word off does not turn Check2 off either; it reads as the key's default, which is on.
    SaveSetting(store, keys::Check2, "off");
    SaveSetting(store, keys::Check3, "yes");
    options = StoredScanOptions::Read(store);
    EXPECT_TRUE(options.zeroByteFilesCountAsEmpty);
    EXPECT_TRUE(options.skipSystemFolders);
    EXPECT_FALSE(options.ignoreHiddenFolders);

    // Rounded decimals: 0.6 is 1, 0.4 is 0.
    SaveSetting(store, keys::Check1, "0.4");
    // Check1 stays as "0.4" and rounds to 0, which turns it off; Check2 still holds "off" and
    // reads as its default.
    SaveSetting(store, keys::Check3, "0.6");
    options = StoredScanOptions::Read(store);
    EXPECT_FALSE(options.zeroByteFilesCountAsEmpty);
    EXPECT_TRUE(options.ignoreHiddenFolders);
}

TEST(ScanOptionsRead, EmptyIgnoreListIsStoredAndIgnoresNothing)
{
    MemorySettingsStore store;
    // An empty Text1 counts as a stored value, not as an absent one, so it does not fall back to
    // the default list.
    SaveSetting(store, keys::Text1, "");
    ASSERT_TRUE(store.Stored(keys::Text1).has_value());
    EXPECT_TRUE(StoredScanOptions::Read(store).ignoreNames.empty());
}

TEST(ScanOptionsRead, IgnoreListIsTakenFromTheStore)
{
    MemorySettingsStore store;
    // The blank line in the middle is dropped, and the two leading blanks of "  build" are kept.
    SaveSetting(store, keys::Text1, "node_modules\r\n\r\n  build\r\nCache");
    EXPECT_EQ(StoredScanOptions::Read(store).ignoreNames, (Names{"node_modules", "  build", "Cache"}));
}

TEST(ScanOptionsSource, ReadsAgainOnlyAfterAChange)
{
    CountingStore store;
    StoredScanOptions source(store);
    // Construction reads the store at least once; this count is the baseline.
    const int afterConstruction = store.reads.load();
    EXPECT_GT(afterConstruction, 0);

    for (int i = 0; i < 100; ++i)
        (void)source.Current();
    EXPECT_EQ(store.reads.load(), afterConstruction);
    EXPECT_FALSE(source.Current().ignoreHiddenFolders);

    // After a save, the next Current reads again and shows the new value; the call after it adds
    // no reads.
    SaveSetting(store, keys::Check3, "1");
    EXPECT_TRUE(source.Current().ignoreHiddenFolders);
    const int afterChange = store.reads.load();
    EXPECT_GT(afterChange, afterConstruction);
    (void)source.Current();
    EXPECT_EQ(store.reads.load(), afterChange);
}

TEST(ScanOptionsSource, SeesEveryKindOfChange)
{
    // A plain MemorySettingsStore: Check1, Check2 and Text1 are each saved in turn, and each shows
    // up in the next Current.
    MemorySettingsStore store;
    StoredScanOptions source(store);
    EXPECT_TRUE(source.Current().zeroByteFilesCountAsEmpty);
    SaveSetting(store, keys::Check1, "0");
    EXPECT_FALSE(source.Current().zeroByteFilesCountAsEmpty);
    SaveSetting(store, keys::Check2, "0");
    EXPECT_FALSE(source.Current().skipSystemFolders);
    SaveSetting(store, keys::Text1, "tmp");
    EXPECT_EQ(source.Current().ignoreNames, (Names{"tmp"}));
}

} // namespace
} // namespace hm
