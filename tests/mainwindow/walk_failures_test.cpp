/*
 * Checks how failed folders from a folder walk become one message text. Up to twenty are listed in
 * order, one per line, and lines are separated by a lone CR, never LF. A longer list ends with a
 * single "and N more folder(s)" line, and the count listed can be passed as a second argument.
 */
#include "mainwindow/walk_failures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds n failures, /data/f1 to /data/fn, all at the list-folder step with the same reason.
std::vector<hm::ScanFailure> Failures(int n)
{
    std::vector<hm::ScanFailure> failures;
    for (int i = 1; i <= n; ++i)
        failures.push_back({"/data/f" + std::to_string(i), hm::kStepListFolder, "Permission denied"});
    return failures;
}

// Counts CRs plus one, so "a\rb" gives 2 and empty text gives 0; a text split by LF alone would
// count as one line.
int Lines(const std::string& text)
{
    int lines = text.empty() ? 0 : 1;
    for (char c : text)
        lines += c == '\r';
    return lines;
}

TEST(WalkFailures, OneFolderIsOneLineWithItsReason)
{
    EXPECT_EQ(hm::WalkFailureDescription(Failures(1)), "/data/f1: Permission denied");
    // An empty reason leaves the bare path, with no colon after it.
    EXPECT_EQ(hm::FailureLine({"/x", 112, ""}), "/x");
}

TEST(WalkFailures, TwentyAreListedInOrderWithoutACount)
{
    const std::string text = hm::WalkFailureDescription(Failures(20));
    EXPECT_EQ(Lines(text), 20);
    EXPECT_EQ(text.find("more folder"), std::string::npos);
    // The twentieth entry must be the very end of the text, with nothing after it.
    EXPECT_EQ(text.rfind("/data/f20: Permission denied"), text.size() - std::string("/data/f20: Permission denied").size());
    EXPECT_EQ(text.find('\n'), std::string::npos) << "lines are separated by a lone CR";
}

TEST(WalkFailures, MoreThanTwentyEndWithTheCountOfTheRest)
{
    const std::string text = hm::WalkFailureDescription(Failures(27));
    // With 27 failures: 20 listed lines plus the summary line make 21, and the 7 unlisted are
    // counted.
    EXPECT_EQ(Lines(text), 21);
    EXPECT_NE(text.find("/data/f20: "), std::string::npos);
    EXPECT_EQ(text.find("/data/f21"), std::string::npos);
    EXPECT_EQ(text.substr(text.rfind('\r') + 1), "and 7 more folders");

    const std::string one = hm::WalkFailureDescription(Failures(21));
    // One left over takes the singular "folder".
    EXPECT_EQ(one.substr(one.rfind('\r') + 1), "and 1 more folder");
}

TEST(WalkFailures, ListedCountCanBeChosen)
{
    // Listing none leaves only the summary, while no failures at all give empty text.
    const std::string text = hm::WalkFailureDescription(Failures(3), 0);
    EXPECT_EQ(text, "and 3 more folders");
    EXPECT_EQ(hm::WalkFailureDescription({}), "");
}

} // namespace
