#include "platform/memory_settings_store.h"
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
    std::uint64_t ChangeCount() const override { return inner.ChangeCount(); }

    MemorySettingsStore inner;
    mutable std::atomic<int> reads{0};
};

TEST(SettingsKeys, DefaultIgnoreListIsFiveNamesJoinedByCrLf)
{
    const std::string expected = std::string("System Volume Information") + "\r\n" + "RECYCLER" + "\r\n" +
                                 "Recycled" + "\r\n" + "NtUninstall" + "\r\n" + "$RECYCLE.BIN";
    EXPECT_EQ(kDefaultIgnoreList, expected);
    EXPECT_NE(kDefaultIgnoreList.back(), '\n');
    EXPECT_EQ(SplitIgnoreList(kDefaultIgnoreList),
              (Names{"System Volume Information", "RECYCLER", "Recycled", "NtUninstall", "$RECYCLE.BIN"}));
}

TEST(ScanOptionsRead, EmptyStoreEqualsDefaults)
{
    MemorySettingsStore store;
    const ScanOptions read = ScanOptions::Read(store);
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
    SaveSetting(store, keys::Check1, "2");
    SaveSetting(store, keys::Check2, "2");
    SaveSetting(store, keys::Check3, "2");
    const ScanOptions options = ScanOptions::Read(store);
    EXPECT_FALSE(options.zeroByteFilesCountAsEmpty); // on only when it equals 1
    EXPECT_TRUE(options.skipSystemFolders);          // on when it is not 0
    EXPECT_FALSE(options.ignoreHiddenFolders);       // on only when it equals 1
}

TEST(ScanOptionsRead, StoredValuesTurnEachSwitch)
{
    MemorySettingsStore store;
    SaveSetting(store, keys::Check1, "0");
    SaveSetting(store, keys::Check2, "0");
    SaveSetting(store, keys::Check3, " 1 ");
    ScanOptions options = ScanOptions::Read(store);
    EXPECT_FALSE(options.zeroByteFilesCountAsEmpty);
    EXPECT_FALSE(options.skipSystemFolders);
    EXPECT_TRUE(options.ignoreHiddenFolders);

    // Junk reads as the key's default, whichever way the default points.
    SaveSetting(store, keys::Check1, "on");
    SaveSetting(store, keys::Check2, "off");
    SaveSetting(store, keys::Check3, "yes");
    options = ScanOptions::Read(store);
    EXPECT_TRUE(options.zeroByteFilesCountAsEmpty);
    EXPECT_TRUE(options.skipSystemFolders);
    EXPECT_FALSE(options.ignoreHiddenFolders);

    // Rounded decimals: 0.6 is 1, 0.4 is 0.
    SaveSetting(store, keys::Check1, "0.4");
    SaveSetting(store, keys::Check3, "0.6");
    options = ScanOptions::Read(store);
    EXPECT_FALSE(options.zeroByteFilesCountAsEmpty);
    EXPECT_TRUE(options.ignoreHiddenFolders);
}

TEST(ScanOptionsRead, EmptyIgnoreListIsStoredAndIgnoresNothing)
{
    MemorySettingsStore store;
    SaveSetting(store, keys::Text1, "");
    ASSERT_TRUE(store.Stored(keys::Text1).has_value());
    EXPECT_TRUE(ScanOptions::Read(store).ignoreNames.empty());
}

TEST(ScanOptionsRead, IgnoreListIsTakenFromTheStore)
{
    MemorySettingsStore store;
    SaveSetting(store, keys::Text1, "node_modules\r\n\r\n  build\r\nCache");
    EXPECT_EQ(ScanOptions::Read(store).ignoreNames, (Names{"node_modules", "  build", "Cache"}));
}

TEST(SplitIgnoreList, SplitsOnlyAtCrLf)
{
    EXPECT_EQ(SplitIgnoreList("a\r\nb"), (Names{"a", "b"}));
    EXPECT_EQ(SplitIgnoreList("a\nb"), (Names{"a\nb"}));
    EXPECT_EQ(SplitIgnoreList("a\rb"), (Names{"a\rb"}));
    EXPECT_EQ(SplitIgnoreList("a\n\rb"), (Names{"a\n\rb"}));
    // "\r\r\n": the first CR belongs to the piece.
    EXPECT_EQ(SplitIgnoreList("a\r\r\nb"), (Names{"a\r", "b"}));
}

TEST(SplitIgnoreList, DropsBlankPiecesAndKeepsBlanksInNames)
{
    EXPECT_TRUE(SplitIgnoreList("").empty());
    EXPECT_TRUE(SplitIgnoreList("\r\n").empty());
    EXPECT_TRUE(SplitIgnoreList("\r\n\r\n\r\n").empty());
    EXPECT_EQ(SplitIgnoreList("\r\na\r\n\r\nb\r\n"), (Names{"a", "b"}));
    EXPECT_EQ(SplitIgnoreList(" RECYCLER\r\nTemp "), (Names{" RECYCLER", "Temp "}));
    // A line of one blank is not empty: it is kept as the name " ".
    EXPECT_EQ(SplitIgnoreList(" \r\nx"), (Names{" ", "x"}));
}

TEST(ScanOptionsSource, ReadsAgainOnlyAfterAChange)
{
    CountingStore store;
    ScanOptionsSource source(store);
    const int afterConstruction = store.reads.load();
    EXPECT_GT(afterConstruction, 0);

    for (int i = 0; i < 100; ++i)
        (void)source.Current();
    EXPECT_EQ(store.reads.load(), afterConstruction);
    EXPECT_FALSE(source.Current().ignoreHiddenFolders);

    SaveSetting(store, keys::Check3, "1");
    EXPECT_TRUE(source.Current().ignoreHiddenFolders);
    const int afterChange = store.reads.load();
    EXPECT_GT(afterChange, afterConstruction);
    (void)source.Current();
    EXPECT_EQ(store.reads.load(), afterChange);
}

TEST(ScanOptionsSource, SeesEveryKindOfChange)
{
    MemorySettingsStore store;
    ScanOptionsSource source(store);
    EXPECT_TRUE(source.Current().zeroByteFilesCountAsEmpty);
    SaveSetting(store, keys::Check1, "0");
    EXPECT_FALSE(source.Current().zeroByteFilesCountAsEmpty);
    SaveSetting(store, keys::Check2, "0");
    EXPECT_FALSE(source.Current().skipSystemFolders);
    SaveSetting(store, keys::Text1, "tmp");
    EXPECT_EQ(source.Current().ignoreNames, (Names{"tmp"}));
}

TEST(ScanOptionsSource, FixedOptionsNeverChange)
{
    ScanOptions fixed = ScanOptions::Defaults();
    fixed.ignoreHiddenFolders = true;
    fixed.ignoreNames = {"x"};
    ScanOptionsSource source(fixed);
    EXPECT_TRUE(source.Current().ignoreHiddenFolders);
    EXPECT_EQ(source.Current().ignoreNames, (Names{"x"}));
}

} // namespace
} // namespace hm
