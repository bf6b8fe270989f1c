/*
 * Checks the two export texts. In the file, the header and each ticked row are padded to one
 * column width, followed by a tab and CRLF, with an empty line at the end. The clipboard gets
 * ticked rows with trailing blanks removed, one CRLF each. The column width is the longest
 * character count among the header and all rows, unticked ones included. A yield callback runs
 * while the text is built, so tests can change the list mid-export.
 */
#include "mainwindow/export_format.h"

#include "presentation/list_model.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

constexpr char kHeader[] = "Empty Folders";

TEST(ExportFormat, WindowsStyleExampleByteForByte)
{
    hm::ListModel list;
    list.Add("C:\\A\\Empty\\", true);
    list.Add("C:\\B\\Longer folder name\\", false);
    // The width is 24, from the unticked "C:\B\Longer folder name\". The 13-character header gets
    // 11 spaces, and the 11-character ticked row gets 13.
    EXPECT_EQ(hm::ExportFileText(list, kHeader),
              "Empty Folders           \t\r\nC:\\A\\Empty\\             \t\r\n\r\n");
    EXPECT_EQ(hm::ClipboardText(list), "C:\\A\\Empty\\\r\n");
}

TEST(ExportFormat, EmptyListFileHoldsHeaderAndEmptyLine)
{
    hm::ListModel list;
    // With no rows the header sets the width itself, so it gets no padding. The clipboard answer
    // is nullopt here but an empty string when rows exist and none is ticked.
    EXPECT_EQ(hm::ExportFileText(list, kHeader), "Empty Folders\t\r\n\r\n");
    EXPECT_EQ(hm::ClipboardText(list), std::nullopt);
}

TEST(ExportFormat, NothingTicked)
{
    hm::ListModel list;
    list.Add("/x/", false);
    list.Add("/a much longer unticked path/", false);
    // Unticked rows are left out but still set the width: 29 characters, so the header gets 16
    // spaces.
    EXPECT_EQ(hm::ExportFileText(list, kHeader), "Empty Folders" + std::string(16, ' ') + "\t\r\n\r\n");
    EXPECT_EQ(hm::ClipboardText(list), std::string());
}

TEST(ExportFormat, TrailingBlanksStayInTheFileAndLeaveTheClipboard)
{
    hm::ListModel list;
    list.Add("/tmp/a  ", true);
    list.Add("/tmp/bb", true);
    list.Add("/tmp/c c", false);
    // The width is the header's 13, since no row is longer. The 8-character "/tmp/a  " keeps its
    // blanks and gets 5 more.
    const std::string pad(13 - 8, ' ');
    EXPECT_EQ(hm::ExportFileText(list, kHeader),
              "Empty Folders\t\r\n/tmp/a  " + pad + "\t\r\n/tmp/bb" + std::string(6, ' ') + "\t\r\n\r\n");
    EXPECT_EQ(hm::ClipboardText(list), "/tmp/a\r\n/tmp/bb\r\n");
}

TEST(ExportFormat, WidthsCountCharactersNotBytes)
{
    EXPECT_EQ(hm::CharacterCount("\xC3\xA9t\xC3\xA9"), 3u); // "été"
    EXPECT_EQ(hm::CharacterCount("\xE2\x82\xAC"), 1u);      // euro sign
    hm::ListModel list;
    list.Add("/\xC3\xA9t\xC3\xA9/", true); // 5 characters, 7 bytes
    // "/été/" counts 5 characters, so it gets 8 spaces to reach 13.
    EXPECT_EQ(hm::ExportFileText(list, kHeader), "Empty Folders\t\r\n/\xC3\xA9t\xC3\xA9/" + std::string(8, ' ') +
                                                     "\t\r\n\r\n");
}

TEST(ExportFormat, RowStateIsTakenWhenTheRowIsReached)
{
    hm::ListModel list;
    list.Add("/one/", true);
    list.Add("/two/", false);
    int calls = 0;
    // Measuring takes two yields; the first build yield comes before the header.
    // Untick row 1 and tick row 2 just before the rows are built.
    const hm::ExportYield yield = [&] {
        // Rows are numbered from 1 here. The output lists only "/two/", which shows each row's
        // tick is read when that row is written, not when widths are measured.
        if (++calls == 3) {
            list.SetChecked(1, false);
            list.SetChecked(2, true);
        }
    };
    EXPECT_EQ(hm::ExportFileText(list, kHeader, yield), "Empty Folders\t\r\n/two/" + std::string(8, ' ') + "\t\r\n\r\n");
    EXPECT_GE(calls, 5);
}

TEST(ExportFormat, RowRemovedDuringTheExportFailsInsteadOfReadingPastTheEnd)
{
    hm::ListModel list;
    list.Add("/one/", true);
    list.Add("/two/", true);
    bool removed = false;
    const hm::ExportYield yield = [&] {
        if (!removed) {
            removed = true;
            list.Remove(2);
        }
    };
    // The first yield removes row 2 after the count was taken. The exporter throws out_of_range
    // rather than reading past the end.
    EXPECT_THROW(hm::ExportFileText(list, kHeader, yield), std::out_of_range);
    removed = false;
    // The flag is reset and the row re-added, so the clipboard path meets the same removal.
    list.Add("/two/", true);
    EXPECT_THROW(hm::ClipboardText(list, yield), std::out_of_range);
}

// A name that isn't valid UTF-8 is written as its bytes, and each bad byte
// takes one column, as the list shows it as one mark: the columns stay
// aligned under the header.
TEST(ExportFormat, NamesThatAreNotTextKeepTheirBytesAndTheColumns)
{
    EXPECT_EQ(hm::CharacterCount("a\xff" "b"), 3u);
    EXPECT_EQ(hm::CharacterCount("\x80\x80"), 2u);     // stray continuation bytes
    EXPECT_EQ(hm::CharacterCount("\xE2\x82"), 2u);     // a sequence cut short
    EXPECT_EQ(hm::CharacterCount("\xC0\xAF"), 2u);     // overlong
    EXPECT_EQ(hm::CharacterCount("\xED\xA0\x80"), 3u); // a surrogate
    hm::ListModel list;
    // The width is 23, from the unticked long name. The bad byte counts as one column, as does
    // each valid U+FFFD, so both ticked rows get padded to 23.
    list.Add("/data/\xff", true);                    // 7 characters
    list.Add("/data/\xEF\xBF\xBD\xEF\xBF\xBD", true); // 8 characters
    list.Add("/data/long name 1234567", false);         // 23 characters
    EXPECT_EQ(hm::ExportFileText(list, kHeader),
              "Empty Folders" + std::string(10, ' ') + "\t\r\n/data/\xff" + std::string(16, ' ') +
                  "\t\r\n/data/\xEF\xBF\xBD\xEF\xBF\xBD" + std::string(15, ' ') + "\t\r\n\r\n");
    EXPECT_EQ(hm::ClipboardText(list), "/data/\xff\r\n/data/\xEF\xBF\xBD\xEF\xBF\xBD\r\n");
}

} // namespace
