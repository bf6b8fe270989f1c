/*
 * Tests RegistrySettingsStore on the live HKEY_CURRENT_USER hive. The fixture's store is rooted at
 * a throwaway key, and its values land in kSection below it. ReadRaw can then see the raw type and
 * text that SaveSetting left. The tests cover defaults for missing or mistyped values, exact CR LF
 * and non-ASCII text, long values and the change counter. The last test checks where a
 * default-built store writes.
 */
#include "platform/win32/registry_settings_store.h"

#include "settings/options.h"
#include "settings/stored_scan_options.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace hm {
namespace {

// Each test works below a key of its own and removes it at the end.
class RegistryStoreTest : public ::testing::Test {
protected:
    // Both deletions run, so the test key is gone whatever the first call leaves.
    void TearDown() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, kTestKey);
    }

    static constexpr const wchar_t* kTestKey = L"Software\\Hollowmere registry test";
    // kTestKey plus the Quillfern\Hollowmere path under which the store keeps its values, as the
    // raw reads expect.
    static constexpr const wchar_t* kSection = L"Software\\Hollowmere registry test\\Quillfern\\Hollowmere";
    RegistrySettingsStore store{"Software\\Hollowmere registry test"};
};

// type is reset first, so a failed read leaves no stale type. Any failure, a value too large for
// 512 characters included, gives the "<missing>" marker.
std::wstring ReadRaw(const wchar_t* subKey, const wchar_t* name, DWORD& type)
{
    wchar_t buffer[512] = {};
    DWORD bytes = sizeof buffer;
    type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, subKey, name, RRF_RT_ANY, &type, buffer, &bytes) != ERROR_SUCCESS)
        return L"<missing>";
    return buffer;
}

TEST_F(RegistryStoreTest, ValuesRoundTripAsRegSzStrings)
{
    // Nothing is stored yet, so the given default comes back.
    EXPECT_EQ(GetSetting(store, keys::Check1, "1"), "1"); // missing: the default
    // Every save must raise ChangeCount.
    const std::uint64_t before = store.ChangeCount();
    SaveSetting(store, keys::Check1, "0");
    EXPECT_GT(store.ChangeCount(), before);
    EXPECT_EQ(GetSetting(store, keys::Check1, "1"), "0");

    // The ignore list keeps its CR LF, and text outside ASCII stays exact.
    const std::string list = "System Volume Information\r\nÄrger\r\n\r\n 中文 \r\n";
    SaveSetting(store, keys::Text1, list);
    EXPECT_EQ(GetSetting(store, keys::Text1, "default"), list);
    SaveSetting(store, keys::Text1, "");
    // An empty text is a stored value, so the default doesn't replace it.
    EXPECT_EQ(GetSetting(store, keys::Text1, "default"), ""); // stored empty, not missing

    DWORD type = 0;
    // Read past the store: the value is plain REG_SZ text.
    EXPECT_EQ(ReadRaw(kSection, L"Check1", type), L"0");
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
}

TEST_F(RegistryStoreTest, LongValuesAreReadWhole)
{
    std::string names;
    // 3000 lines of "name<i>\r\n" make 28,890 characters.
    for (int i = 0; i < 3000; ++i)
        names += "name" + std::to_string(i) + "\r\n";
    SaveSetting(store, keys::Text1, names);
    EXPECT_EQ(GetSetting(store, keys::Text1, ""), names);
}

TEST_F(RegistryStoreTest, ValueOfAnotherTypeReadsAsTheDefault)
{
    // Neither REG_DWORD nor REG_EXPAND_SZ is REG_SZ, so both reads give their defaults.
    const DWORD number = 0;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kSection, L"Check2", REG_DWORD, &number, sizeof number),
              ERROR_SUCCESS);
    const wchar_t expandable[] = L"%SystemRoot%";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kSection, L"Check3", REG_EXPAND_SZ, expandable, sizeof expandable),
              ERROR_SUCCESS);
    EXPECT_EQ(GetSetting(store, keys::Check2, "1"), "1");
    EXPECT_EQ(GetSetting(store, keys::Check3, "0"), "0");
    // StoredScanOptions reading the same mistyped values still has skipSystemFolders on.
    EXPECT_TRUE(StoredScanOptions(store).Current().skipSystemFolders);
}

TEST(RegistryStoreLocation, TheOriginalProgramsKey)
{
    // Where the original program's settings live, so they carry over.
    RegistrySettingsStore store;
    // Read before the save and compared only after the probe is deleted, so the test leaves the
    // key as it found it.
    const std::string old = GetSetting(store, "RegistryTestProbe", "<none>");
    SaveSetting(store, "RegistryTestProbe", "probe");
    DWORD type = 0;
    EXPECT_EQ(ReadRaw(L"Software\\VB and VBA Program Settings\\Quillfern\\Hollowmere", L"RegistryTestProbe", type),
              L"probe");
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\VB and VBA Program Settings\\Quillfern\\Hollowmere",
                       L"RegistryTestProbe");
    EXPECT_EQ(old, "<none>");
}

} // namespace
} // namespace hm
