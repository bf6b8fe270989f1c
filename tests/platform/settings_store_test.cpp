/*
 * Tests the settings helpers over an in-memory store: missing keys give the caller's default,
 * saves create and then replace values, and keys are looked up by application and section.
 * ReadIntegerSetting and ReadNumberSetting turn stored text into numbers and fall back to the
 * default whenever the text is not a plain decimal.
 */
#include "fakes/memory_settings_store.h"
#include "settings/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace hm {
namespace {

TEST(SettingsStore, MissingKeyGivesTheDefaultAndWritesNothing)
{
    MemorySettingsStore store;
    EXPECT_EQ(GetSetting(store, keys::Check1, "1"), "1");
    EXPECT_EQ(GetSetting(store, "NoSuchKey", "fallback"), "fallback");
    EXPECT_EQ(GetSetting(store, keys::Text1, ""), "");
    // A read of a missing key stores nothing and counts neither a write nor a change.
    EXPECT_FALSE(store.Stored(keys::Check1).has_value());
    EXPECT_EQ(store.WriteCount(), 0u);
    EXPECT_EQ(store.ChangeCount(), 0u);
}

TEST(SettingsStore, SaveCreatesThenReplaces)
{
    MemorySettingsStore store;
    SaveSetting(store, keys::Check3, "1");
    EXPECT_EQ(GetSetting(store, keys::Check3, "0"), "1");
    SaveSetting(store, keys::Check3, "0");
    EXPECT_EQ(GetSetting(store, keys::Check3, "1"), "0");
    // Replacing a value counts as a change just as creating it does, so two saves give 2.
    EXPECT_EQ(store.ChangeCount(), 2u);
}

TEST(SettingsStore, KeysAreAddressedByApplicationAndSection)
{
    MemorySettingsStore store;
    store.SaveSetting("Other", kSection, keys::Check1, "0");
    store.SaveSetting(kAppName, "Other", keys::Check1, "0");
    // Values saved under another application or section are not seen by the program's own lookup.
    EXPECT_EQ(GetSetting(store, keys::Check1, "1"), "1");
    EXPECT_EQ(store.GetSetting("Other", kSection, keys::Check1, "1"), "0");
}

TEST(ReadIntegerSetting, EmptyStoreGivesEachDefault)
{
    MemorySettingsStore store;
    EXPECT_EQ(ReadIntegerSetting(store, keys::Check1, defaults::Check1), 1);
    EXPECT_EQ(ReadIntegerSetting(store, keys::Check2, defaults::Check2), 1);
    EXPECT_EQ(ReadIntegerSetting(store, keys::Check3, defaults::Check3), 0);
    EXPECT_EQ(ReadIntegerSetting(store, keys::Combo1, defaults::Combo1), 0);
    EXPECT_EQ(ReadNumberSetting(store, keys::ShowAgain, defaults::ShowAgain), 0.0);
}

struct IntegerCase {
    const char* stored;
    // A result of 7 marks text that was rejected.
    std::int64_t expected; // with a default of 7
};

class StoredIntegerText : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(StoredIntegerText, ReadsWithoutFailing)
{
    MemorySettingsStore store;
    SaveSetting(store, keys::Combo1, GetParam().stored);
    EXPECT_EQ(ReadIntegerSetting(store, keys::Combo1, 7), GetParam().expected) << '"' << GetParam().stored << '"';
}

// In these cases spaces and tabs around the number are dropped, and decimals round to the nearest
// integer with halves going to even, so 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. Exponents, hex,
// inner spaces, a trailing CR LF, overflow, nan and inf give the default, while 12345678901 shows
// that values wider than 32 bits are kept.
INSTANTIATE_TEST_SUITE_P(
    AnyText, StoredIntegerText,
    ::testing::Values(IntegerCase{"1", 1}, IntegerCase{"0", 0}, IntegerCase{"abc", 7}, IntegerCase{"", 7},
                      IntegerCase{" ", 7}, IntegerCase{" 1 ", 1}, IntegerCase{"\t2\t", 2},
                      IntegerCase{"0.5", 0}, IntegerCase{"1.5", 2}, IntegerCase{"2.5", 2},
                      IntegerCase{"2.7", 3}, IntegerCase{"-0", 0}, IntegerCase{"-1", -1},
                      IntegerCase{"+3", 3}, IntegerCase{".5", 0}, IntegerCase{"3.", 3},
                      IntegerCase{"1e3", 7}, IntegerCase{"0x10", 7}, IntegerCase{"1 2", 7},
                      IntegerCase{"-", 7}, IntegerCase{".", 7}, IntegerCase{"1\r\n", 7},
                      IntegerCase{"99999999999999999999999999", 7}, IntegerCase{"nan", 7},
                      IntegerCase{"inf", 7}, IntegerCase{"12345678901", 12345678901}));

TEST(ReadNumberSetting, DecimalsAreKeptAndJunkGivesTheDefault)
{
    MemorySettingsStore store;
    SaveSetting(store, keys::ShowAgain, " 0.25 ");
    EXPECT_EQ(ReadNumberSetting(store, keys::ShowAgain, 0), 0.25);
    SaveSetting(store, keys::ShowAgain, "yes");
    // Text that is not a number gives the default, here 0.
    EXPECT_EQ(ReadNumberSetting(store, keys::ShowAgain, 0), 0.0);
    SaveSetting(store, keys::ShowAgain, "1");
    EXPECT_EQ(ReadNumberSetting(store, keys::ShowAgain, 0), 1.0);
}

} // namespace
} // namespace hm
