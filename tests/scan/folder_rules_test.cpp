#include "scan/folder_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hm {
namespace {

TEST(IsSystemFolderTest, PosixMatchesWholeComponents)
{
    for (const char* path : {"/usr", "/usr/local/x", "/var/tmp", "/proc/1", "/lib64", "/libx32/a", "/boot"})
        EXPECT_TRUE(IsSystemFolder(path, PathStyle::Posix)) << path;
    for (const char* path : {"/", "/usr2", "/home/x/usr", "/home/etc", "usr/x", "/Usr", "/opt", "/varx/y", ""})
        EXPECT_FALSE(IsSystemFolder(path, PathStyle::Posix)) << path;
}

TEST(IsSystemFolderTest, WindowsIsACaseInsensitiveSubstringSearch)
{
    const char* windows = "C:\\Windows";
    const char* system = "C:\\Windows\\system32";
    EXPECT_TRUE(IsSystemFolder("C:\\Windows\\Temp\\x", PathStyle::Windows, windows, system));
    EXPECT_TRUE(IsSystemFolder("c:\\windows.old\\y", PathStyle::Windows, windows, system));
    EXPECT_TRUE(IsSystemFolder("C:\\WINDOWS", PathStyle::Windows, windows, system));
    EXPECT_FALSE(IsSystemFolder("D:\\Windows", PathStyle::Windows, windows, system));
    EXPECT_FALSE(IsSystemFolder("C:\\Data", PathStyle::Windows, windows, system));
    // The system folder alone, when the Windows folder is elsewhere.
    EXPECT_TRUE(IsSystemFolder("E:\\Sys32\\drivers", PathStyle::Windows, "C:\\Win", "e:\\SYS32"));
    // No folder paths: nothing matches.
    EXPECT_FALSE(IsSystemFolder("C:\\Windows", PathStyle::Windows, "", ""));
    // The POSIX trees mean nothing in the Windows style.
    EXPECT_FALSE(IsSystemFolder("/usr", PathStyle::Windows, windows, system));
}

TEST(IsIgnoredFolderNameTest, WholeNameWithoutRegardToCase)
{
    const std::vector<std::string> names{"RECYCLER", "NtUninstall", " Spaced", "ÄRGER", ""};
    EXPECT_TRUE(IsIgnoredFolderName("recycler", names));
    EXPECT_TRUE(IsIgnoredFolderName("ReCyClEr", names));
    EXPECT_TRUE(IsIgnoredFolderName("ärger", names));
    EXPECT_TRUE(IsIgnoredFolderName(" spaced", names));
    EXPECT_FALSE(IsIgnoredFolderName("Spaced", names));
    EXPECT_FALSE(IsIgnoredFolderName("$NtUninstallKB12345$", names));
    EXPECT_FALSE(IsIgnoredFolderName("RECYCLER ", names));
    EXPECT_FALSE(IsIgnoredFolderName("", names));
    EXPECT_FALSE(IsIgnoredFolderName("recycler", {}));
}

TEST(IsIgnoredFolderNameTest, LongListMatchesItsLastName)
{
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i)
        names.push_back("Name" + std::to_string(i));
    names.back() = "Último Ordner";
    const IgnoredNames ignored(names);
    EXPECT_EQ(ignored.Size(), 10000u);
    EXPECT_TRUE(IsIgnoredFolderName("último ORDNER", ignored));
    EXPECT_TRUE(IsIgnoredFolderName("name0", ignored));
    EXPECT_TRUE(IsIgnoredFolderName("NAME9998", ignored));
    EXPECT_FALSE(IsIgnoredFolderName("Name10000", ignored));
    EXPECT_FALSE(IsIgnoredFolderName("Último Ordner ", ignored));
    // Bytes that aren't text match only themselves.
    const IgnoredNames raw(std::vector<std::string>{"a\xff"});
    EXPECT_TRUE(IsIgnoredFolderName("A\xff", raw));
    EXPECT_FALSE(IsIgnoredFolderName("A\xfe", raw));
}

TEST(CaseFoldingTest, NonAsciiAndBrokenUtf8)
{
    EXPECT_TRUE(EqualsIgnoringCase("ÉCOLE", "école"));
    EXPECT_TRUE(EqualsIgnoringCase("ΣΟΦΙΑ", "σοφια"));
    EXPECT_FALSE(EqualsIgnoringCase("e", "é"));
    // Invalid bytes compare as themselves and never equal real text.
    EXPECT_TRUE(EqualsIgnoringCase("a\xff", "A\xff"));
    EXPECT_FALSE(EqualsIgnoringCase("\xc3", "\xc3\xa9"));
    EXPECT_FALSE(EqualsIgnoringCase("\xc0\x80", std::string_view("\0", 1)));
    EXPECT_LT(CompareIgnoringCase("abc", "ABD"), 0);
    EXPECT_GT(CompareIgnoringCase("abcd", "ABC"), 0);
}

TEST(FolderNameLessTest, CaseInsensitiveThenBytes)
{
    std::vector<std::string> names{"b", "B", "a", "Ab", "aa", "_", "é", "É", "z"};
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
        return FolderNameLess(x, y);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"_", "a", "aa", "Ab", "B", "b", "z", "É", "é"}));
    EXPECT_FALSE(FolderNameLess("same", "same"));
}

} // namespace
} // namespace hm
