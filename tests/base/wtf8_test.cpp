#include "base/wtf8.h"

#include <gtest/gtest.h>

namespace hm {
namespace {

TEST(Wtf8Test, TextRoundTripsAsUtf8)
{
    const std::u16string units = u"C:\\Daten\\Ärger \u00e9t\u00e9 \u4e2d\u6587 \U0001F600";
    const std::string text = Utf16ToWtf8(units);
    EXPECT_EQ(text, "C:\\Daten\\Ärger été 中文 😀");
    EXPECT_EQ(Wtf8ToUtf16(text), units);
    EXPECT_EQ(Wtf8ToUtf16(""), std::u16string());
}

TEST(Wtf8Test, UnpairedSurrogatesSurviveTheRoundTrip)
{
    for (const std::u16string& units : {std::u16string{u'a', char16_t(0xD800), u'b'},
                                        std::u16string{char16_t(0xDC00)}, std::u16string{char16_t(0xDBFF)},
                                        std::u16string{char16_t(0xDC00), char16_t(0xD800)}, // trail before lead
                                        std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}}) {
        const std::string text = Utf16ToWtf8(units);
        EXPECT_EQ(Wtf8ToUtf16(text), units);
    }
    EXPECT_EQ(Utf16ToWtf8(std::u16string{char16_t(0xD800)}), "\xED\xA0\x80");
    // A real pair is one four-byte character, never two halves.
    EXPECT_EQ(Utf16ToWtf8(std::u16string{char16_t(0xD83D), char16_t(0xDE00)}), "\xF0\x9F\x98\x80");
}

TEST(Wtf8Test, RefusesWhatWouldNameTwoFilesAlike)
{
    // Every accepted text has one spelling: these would give a second one,
    // or are not text at all.
    for (const char* bad : {"\x80", "a\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xF5\x80\x80\x80", "\xF4\x90\x80\x80",
                            "\xFF", "\xED\xA0\xBD\xED\xB8\x80" /* a pair as two halves */}) {
        EXPECT_FALSE(Wtf8ToUtf16(bad).has_value()) << bad;
    }
    EXPECT_TRUE(Wtf8ToUtf16("\xED\xB8\x80\xED\xA0\xBD").has_value()); // trail then lead: two lone ones
}

} // namespace
} // namespace hm
