/*
 * Tests TreeFlags on a four-node SnapshotNodes tree. It covers the static helpers that turn a
 * folder's own flags into tree flags, and Settle, which completes a folder and carries completion
 * and ruling-out up to its ancestors. The fixture also serves as the LateSizes callback: it
 * records each index it is asked about and returns lateAnswer.
 */
#include "scan/tree_flags.h"

#include <gtest/gtest.h>

#include <vector>

namespace hm {
namespace {

using F = SnapshotNode;

// The root (0) with two subfolders (1, 2); 1 holds 3.
class TreeFlagsTest : public ::testing::Test, public TreeFlags::LateSizes {
protected:
    TreeFlagsTest()
    {
        std::uint32_t first = 0;
        nodes.Reserve(4, first);
        nodes.At(0) = SnapshotNode{"", SnapshotNodes::kNone, 1, 2, 0, F::Settled | F::Listed, 2};
        nodes.At(1) = SnapshotNode{"a", 0, 3, 1, 1, F::Settled | F::Listed, 1};
        nodes.At(2) = SnapshotNode{"b", 0, 0, 0, 1, 0, 0};
        nodes.At(3) = SnapshotNode{"c", 1, 0, 0, 1, 0, 0};
    }
    bool LookUpLateSizes(std::uint32_t index) override
    {
        asked.push_back(index);
        return lateAnswer;
    }
    std::uint16_t Flags(std::uint32_t index) const { return nodes.At(index).flags; }

    SnapshotNodes nodes;
    // flags is declared after nodes, so nodes is built before TreeFlags takes a reference to it;
    // *this answers LookUpLateSizes.
    TreeFlags flags{nodes, *this};
    std::vector<std::uint32_t> asked;
    bool lateAnswer = true;
};

TEST_F(TreeFlagsTest, WhatOwnFlagsSayOfTheTree)
{
    EXPECT_EQ(TreeFlags::TreeFlagsOf(F::DirectFiles | F::DirectNonZero), F::TreeFiles | F::TreeNonZero);
    EXPECT_EQ(TreeFlags::TreeFlagsOf(F::Failed), F::TreeIncomplete);
    EXPECT_EQ(TreeFlags::TreeFlagsOf(F::HoldsProtected), F::TreeMount);
    EXPECT_FALSE(TreeFlags::Decided(F::Settled));
    // Settled alone counts as decided only when settledIsEnough is passed; with TreeNonZero added
    // it is decided either way.
    EXPECT_TRUE(TreeFlags::Decided(F::Settled, /*settledIsEnough=*/true));
    EXPECT_TRUE(TreeFlags::Decided(F::Settled | F::TreeNonZero));
    // Only zero-byte or junk files are judged again.
    EXPECT_TRUE(TreeFlags::NeedsRecheck(F::DirectFiles, false));
    EXPECT_TRUE(TreeFlags::NeedsRecheck(0, true));
    EXPECT_FALSE(TreeFlags::NeedsRecheck(0, false));
    EXPECT_FALSE(TreeFlags::NeedsRecheck(F::DirectFiles | F::DirectNonZero, false));
}

TEST_F(TreeFlagsTest, TheLastSubfolderCompletesTheFoldersAbove)
{
    // Node 2 has no files and no subfolders, so it is complete and Interesting at once; the root
    // still waits for node 1's branch.
    flags.Settle(2, F::Listed, false); // empty
    EXPECT_TRUE(Flags(2) & F::Complete);
    EXPECT_TRUE(Flags(2) & F::Interesting);
    EXPECT_FALSE(Flags(0) & F::Complete);
    // Settling 3, the only folder under 1, completes 1 and then the root; zero-byte files give the
    // root TreeFiles without ruling it out.
    flags.Settle(3, F::Listed | F::DirectFiles, false); // zero-byte files only
    EXPECT_TRUE(Flags(1) & F::Complete);
    EXPECT_TRUE(Flags(0) & F::Complete);
    EXPECT_TRUE(Flags(0) & F::TreeFiles);
    EXPECT_FALSE(Flags(0) & F::kRuledOut);
}

TEST_F(TreeFlagsTest, RulingOutReachesTheRootAtOnce)
{
    // A non-zero file in 3 sets TreeNonZero on 1 and on the root right away, while the root stays
    // incomplete because 2 has not settled.
    flags.Settle(3, F::Listed | F::DirectFiles | F::DirectNonZero, false);
    EXPECT_TRUE(Flags(1) & F::TreeNonZero);
    EXPECT_TRUE(Flags(0) & F::TreeNonZero); // before 2 is read
    EXPECT_FALSE(Flags(0) & F::Complete);
}

TEST_F(TreeFlagsTest, SizesLeftWaitForTheLastSubfolder)
{
    // The late-sizes mark is added to node 1's pending count, so settling its last subfolder asks
    // LookUpLateSizes about node 1; a false answer leaves it incomplete.
    nodes.At(1).pending = 1 + 1 + TreeFlags::kLateSizes;
    lateAnswer = false; // the walk took them up already
    flags.Settle(3, F::Listed, false);
    EXPECT_EQ(asked, std::vector<std::uint32_t>{1});
    EXPECT_FALSE(Flags(1) & F::Complete);
    lateAnswer = true;
    // Pending and node 3's flags are reset so the same Settle can run again; this time the true
    // answer lets node 1 complete.
    nodes.At(1).pending = 1 + 1 + TreeFlags::kLateSizes;
    nodes.At(3).flags = 0;
    flags.Settle(3, F::Listed, false);
    EXPECT_TRUE(Flags(1) & F::Complete);
}

} // namespace
} // namespace hm
