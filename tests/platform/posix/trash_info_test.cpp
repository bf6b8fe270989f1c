// The freedesktop.org trash's record: the .trashinfo text and the names of
// entries in files/.

#include "platform/posix/trash_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace hm {
namespace {

TEST(TrashRecord, PathIsPercentEncodedByteByByte)
{
    EXPECT_EQ(TrashPathEncoded("/home/u/plain-name_1.x~"), "/home/u/plain-name_1.x~");
    EXPECT_EQ(TrashPathEncoded("/a b/50%/x\ny"), "/a%20b/50%25/x%0Ay");
    EXPECT_EQ(TrashPathEncoded(std::string("/\xFF\x01 \xC3\xA9")), "/%FF%01%20%C3%A9");
    EXPECT_EQ(TrashPathEncoded("rel/#?&=+:@"), "rel/%23%3F%26%3D%2B%3A%40");
}

TEST(TrashRecord, TextHoldsPathAndLocalDeletionDate)
{
    ::setenv("TZ", "CET-1", 1);
    ::tzset();
    // 2024-02-29 23:30:05 UTC is already March 1st in Central Europe.
    EXPECT_EQ(TrashInfoText("/a%20b", 1709249405),
              "[Trash Info]\nPath=/a%20b\nDeletionDate=2024-03-01T00:30:05\n");
}

TEST(TrashRecord, LongNamesAreCutToLeaveRoomForTheRecordAndNumber)
{
    const std::string shortName = "tmp";
    EXPECT_EQ(TrashEntryName(shortName, 1), "tmp");
    EXPECT_EQ(TrashEntryName(shortName, 2), "tmp.2");
    EXPECT_EQ(TrashEntryName(shortName, 123), "tmp.123");

    const std::string longName(255, 'a');
    EXPECT_EQ(TrashEntryName(longName, 1).size() + 10, 255u);
    EXPECT_EQ(TrashEntryName(longName, 77), std::string(255 - 10 - 3, 'a') + ".77");

    // 'é' is two bytes: the cut never leaves half of one.
    std::string accented;
    while (accented.size() < 250)
        accented += "\xC3\xA9";
    const std::string cut = TrashEntryName(accented, 1);
    EXPECT_LE(cut.size(), 245u);
    EXPECT_EQ(cut.size() % 2, 0u);
    EXPECT_EQ(accented.compare(0, cut.size(), cut), 0);
}

} // namespace
} // namespace hm
