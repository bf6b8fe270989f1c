#include "mainwindow/list_file_parse.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>
#include <vector>

namespace {

std::vector<std::string> Paths(std::string_view text)
{
    hm::ListFileReader reader(text);
    std::vector<std::string> paths;
    std::string path;
    while (reader.Next(path))
        paths.push_back(path);
    return paths;
}

using Lines = std::vector<std::string>;

TEST(ListFileReader, EveryLineEndStyleGivesOnePathPerLine)
{
    const Lines expected{"/data/test", "/data/test2/"};
    EXPECT_EQ(Paths("/data/test\r\n/data/test2/\r\n"), expected);
    EXPECT_EQ(Paths("/data/test\r/data/test2/\r"), expected);
    EXPECT_EQ(Paths("/data/test\n/data/test2/"), expected);  // no final line end
    EXPECT_EQ(Paths("/data/test\r\n/data/test2/"), expected);
    EXPECT_EQ(Paths("/data/test\n\r/data/test2/\r\n"), expected); // LF then CR: two ends
    EXPECT_EQ(Paths("/data/test\r/data/test2/\n"), expected);   // mixed
}

TEST(ListFileReader, EmptyLinesAndTheTextAfterTheLastLineEndAreSkipped)
{
    EXPECT_TRUE(Paths("").empty());
    EXPECT_TRUE(Paths("\r\n\r\n\n\r").empty());
    EXPECT_EQ(Paths("\r\n/a\r\n\r\n\n/b\n"), (Lines{"/a", "/b"}));
}

TEST(ListFileReader, NothingIsTrimmedOrChanged)
{
    EXPECT_EQ(Paths(" /a \r\n\t/b\r\n/C//d\\e\r\n"), (Lines{" /a ", "\t/b", "/C//d\\e"}));
    // A blank line of spaces is a path, not an empty line.
    EXPECT_EQ(Paths("  \r\n"), (Lines{"  "}));
}

TEST(ListFileReader, ByteOrderMarkStaysPartOfTheFirstLine)
{
    EXPECT_EQ(Paths("\xEF\xBB\xBF/a\r\n/b\r\n"), (Lines{"\xEF\xBB\xBF/a", "/b"}));
}

TEST(ListFileReader, DuplicatesStay)
{
    EXPECT_EQ(Paths("/a\n/a\n"), (Lines{"/a", "/a"}));
}

TEST(FolderEntry, AppendsOneSeparatorWhereMissing)
{
    EXPECT_EQ(hm::FolderEntry("/data/test"), "/data/test/");
    EXPECT_EQ(hm::FolderEntry("/data/test/"), "/data/test/");
    EXPECT_EQ(hm::FolderEntry("/"), "/");
    EXPECT_EQ(hm::FolderEntry("/a "), "/a /");
    EXPECT_EQ(hm::FolderEntry(""), "/");
    EXPECT_EQ(hm::FolderEntry("C:\\test", '\\'), "C:\\test\\");
    EXPECT_EQ(hm::FolderEntry("C:\\", '\\'), "C:\\");
    EXPECT_EQ(hm::FolderEntry("C:", '\\'), "C:\\");
    EXPECT_EQ(hm::FolderEntry("/data/test", '\\'), "/data/test\\");
}

// Lines are never converted, only checked: on UTF-8 (and the C locale) any
// bytes go; on another encoding a line that isn't text of it names no folder.
TEST(ListFileEncoding, ChecksOnlyWhereTheLocaleIsNotUtf8)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16: lines are converted from the code page (next test)";
#endif
    for (const char* codeset : {"UTF-8", "utf8", "ANSI_X3.4-1968", ""}) {
        hm::ListFileEncoding encoding(codeset);
        EXPECT_TRUE(encoding.Accepts("/data/\xff")) << codeset;
        EXPECT_TRUE(encoding.Accepts("/data/\xEF\xBF\xBD")) << codeset;
    }
    hm::ListFileEncoding eucJp("EUC-JP");
    EXPECT_TRUE(eucJp.Accepts("/data/\xA4\xA2"));
    EXPECT_FALSE(eucJp.Accepts("/data/\xff"));
    EXPECT_FALSE(eucJp.Accepts("/data/\xA4")); // cut short
    EXPECT_TRUE(eucJp.Accepts("/data/plain"));
    hm::ListFileEncoding latin9("ISO-8859-15");
    EXPECT_TRUE(latin9.Accepts("/data/\xff"));

    // A UTF-16 list's lines, now UTF-8, are spelled as the locale spells names.
    std::string line = "/data/Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", cjk = "/\xE6\x97\xA5";
    EXPECT_TRUE(latin9.FromUtf8(line) && line == "/data/Gr\xFC\xDF" "e \xA4") << line;
    EXPECT_FALSE(latin9.FromUtf8(cjk)); // no spelling in Latin-9
}

#ifdef _WIN32
// A line is text of the ANSI code page and becomes the core's spelling of the
// UTF-16 name it stands for; what the code page doesn't define names nothing.
TEST(ListFileEncoding, WindowsLinesAreConvertedFromTheCodePageStrictly)
{
    const auto path = [](const char* codeset, std::string line) {
        hm::ListFileEncoding encoding(codeset);
        return encoding.ToPath(line) ? line : std::string("(none)");
    };
    EXPECT_EQ(path("CP1252", "C:\\Caf\xE9"), "C:\\Caf\xC3\xA9");
    EXPECT_EQ(path("CP932", "C:\\\x82\xA0"), "C:\\\xE3\x81\x82");
    EXPECT_EQ(path("CP932", "C:\\\x82"), "(none)"); // a lead byte cut short
    EXPECT_EQ(path("UTF-8", "C:\\\xFF"), "(none)");
    EXPECT_EQ(hm::ListFileEncoding::LocaleCodeset(), "CP" + std::to_string(GetACP()));
}
#endif

} // namespace
