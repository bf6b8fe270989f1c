/*
 * Tests the default ignore list and SplitIgnoreList. The list is five names joined by CR LF with
 * no trailing break. Splitting happens only at a full CR LF pair, empty pieces are dropped, and
 * blanks inside a piece are kept.
 */
#include "settings/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hm {
namespace {

using Names = std::vector<std::string>;

TEST(SettingsKeys, DefaultIgnoreListIsFiveNamesJoinedByCrLf)
{
    const std::string expected = std::string("System Volume Information") + "\r\n" + "RECYCLER" + "\r\n" +
                                 "Recycled" + "\r\n" + "NtUninstall" + "\r\n" + "$RECYCLE.BIN";
    EXPECT_EQ(kDefaultIgnoreList, expected);
    EXPECT_NE(kDefaultIgnoreList.back(), '\n');
    EXPECT_EQ(SplitIgnoreList(kDefaultIgnoreList),
              (Names{"System Volume Information", "RECYCLER", "Recycled", "NtUninstall", "$RECYCLE.BIN"}));
}

TEST(SplitIgnoreList, SplitsOnlyAtCrLf)
{
    EXPECT_EQ(SplitIgnoreList("a\r\nb"), (Names{"a", "b"}));
    // A lone LF, a lone CR or an LF CR pair is not a separator, so each of these inputs stays one
    // name with the break characters inside it.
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
    // Leading, doubled and trailing CR LF pairs all produce empty pieces, and each of those is
    // dropped.
    EXPECT_EQ(SplitIgnoreList("\r\na\r\n\r\nb\r\n"), (Names{"a", "b"}));
    EXPECT_EQ(SplitIgnoreList(" RECYCLER\r\nTemp "), (Names{" RECYCLER", "Temp "}));
    // A line of one blank is not empty: it is kept as the name " ".
    EXPECT_EQ(SplitIgnoreList(" \r\nx"), (Names{" ", "x"}));
}

} // namespace
} // namespace hm
