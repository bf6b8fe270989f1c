/*
 * Tests ListModel, a list of texts with a checked flag whose public positions count from 1. Its
 * observer is told each change as 0-based, inclusive ranges. RecordingObserver turns each callback
 * into a string, so a test compares the whole sequence in order. The PathTree tests store paths as
 * nodes sharing their parent folders, merge a batch built elsewhere, and spell paths back with
 * PathSpeller.
 */
#include "presentation/list_model.h"

#ifndef _WIN32
#include "fakes/watchdog.h"
#endif

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records what a view would be told, in order.
struct RecordingObserver : hm::ListModel::Observer {
    std::vector<std::string> events;
    void ItemsAboutToBeAppended(std::size_t first, std::size_t last) override
    {
        events.push_back("append " + std::to_string(first) + "-" + std::to_string(last));
    }
    void ItemsAppended() override { events.push_back("appended"); }
    void ItemsAboutToBeRemoved(std::size_t first, std::size_t last) override
    {
        events.push_back("remove " + std::to_string(first) + "-" + std::to_string(last));
    }
    void ItemsRemoved() override { events.push_back("removed"); }
    void ItemsChanged(std::size_t first, std::size_t last) override
    {
        events.push_back("changed " + std::to_string(first) + "-" + std::to_string(last));
    }
    void AboutToReset() override { events.push_back("reset"); }
    void Reset() override { events.push_back("was reset"); }
};

std::vector<std::string> Texts(const hm::ListModel& list)
{
    std::vector<std::string> texts;
    // Positions run from 1 to Count.
    for (std::size_t i = 1; i <= list.Count(); ++i)
        texts.push_back(list.Text(i));
    return texts;
}

TEST(ListModel, KeepsOrderAndDuplicatesAndCountsFromOne)
{
    hm::ListModel list;
    list.Add("/b");
    list.Add("/a", true);
    list.Add("/b");
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"/b", "/a", "/b"}));
    EXPECT_FALSE(list.Checked(1));
    EXPECT_TRUE(list.Checked(2));

    list.Remove(1); // later items move up
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"/a", "/b"}));
}

TEST(ListModel, PositionsOutsideTheListFail)
{
    hm::ListModel list;
    EXPECT_THROW(list.Text(1), std::out_of_range);
    list.Add("/x");
    // Position 0 and any position past Count throw out_of_range and leave the list as it was.
    EXPECT_THROW(list.Text(0), std::out_of_range);
    EXPECT_THROW(list.Checked(2), std::out_of_range);
    EXPECT_THROW(list.SetChecked(2, true), std::out_of_range);
    EXPECT_THROW(list.Remove(2), std::out_of_range);
    EXPECT_EQ(list.Count(), 1u);
}

TEST(ListModel, TellsTheObserverEveryChange)
{
    hm::ListModel list;
    RecordingObserver observer;
    list.SetObserver(&observer);

    list.Add("/a");
    list.Append({{"/b", true}, {"/c", true}});
    list.Append({}); // nothing to tell
    list.SetChecked(1, true);
    list.SetAllChecked(false);
    list.Remove(2);
    list.Clear();
    list.SetAllChecked(true); // empty list: nothing to tell

    // Add gives 0-0 and the two-item Append 1-2. SetChecked(1) gives 0-0 and SetAllChecked over
    // three rows 0-2. Remove(2) gives 1-1, and Clear is told as a reset.
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"append 0-0", "appended", "append 1-2", "appended", "changed 0-0",
                                        "changed 0-2", "remove 1-1", "removed", "reset", "was reset"}));
}

TEST(ListModel, RemovesManyIndexesAtOnceKeepingTheRest)
{
    hm::ListModel list;
    for (int i = 0; i < 6; ++i)
        list.Add(std::string(1, '/').append(std::to_string(i)), i % 2 == 0);
    RecordingObserver observer;
    list.SetObserver(&observer);

    // Indexes here are 0-based. Removing 0, 3 and 5 from /0 … /5 leaves /1, /2 and /4 with their
    // flags (even i was checked), and several removals are told as one reset.
    list.RemoveIndexes({0, 3, 5});
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"/1", "/2", "/4"}));
    EXPECT_FALSE(list.Checked(1));
    EXPECT_TRUE(list.Checked(2));
    EXPECT_TRUE(list.Checked(3));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"reset", "was reset"}));

    observer.events.clear();
    // Index 1 is now "/2".
    list.RemoveIndexes({1}); // one removal is told as one row
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"/1", "/4"}));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"remove 1-1", "removed"}));
}

TEST(ListModel, BatchesKeepEveryTextExactly)
{
    hm::ListModel list;
    hm::ListModel::Batch batch;
    const std::string huge(3 << 20, 'x'); // larger than a block of texts
    // Three bytes with a NUL inside, so lengths must be kept rather than terminators.
    const std::string withNul("a\0b", 3);
    for (const std::string& text : {std::string("/one"), std::string(), withNul, huge, std::string("/last")})
        batch.Add(text);
    list.Add("/first", false);
    // Every row from the batch is checked, and "/first" keeps its false flag.
    list.Append(batch, true);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"/first", "/one", "", withNul, huge, "/last"}));
    EXPECT_FALSE(list.Checked(1));
    for (std::size_t i = 2; i <= list.Count(); ++i)
        EXPECT_TRUE(list.Checked(i));

    // Indexes 0 and 2 are "/first" and the empty text.
    list.RemoveIndexes({0, 2});
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"/one", withNul, huge, "/last"}));
    list.Clear();
    list.Add("/again", true);
    EXPECT_EQ(Texts(list), std::vector<std::string>{"/again"});
}

TEST(PathTree, PathsInPreOrderShareTheFoldersAboveThem)
{
    // With '\\' the "C:" top is a node of its own, so three paths make four nodes instead of
    // three.
    for (const char separator : {'/', '\\'}) {
        const std::string s(1, separator);
        const std::string top = separator == '/' ? "" : "C:";
        hm::PathTree tree(separator);
        const hm::PathTree::Node a = tree.Add(top + s + "a");
        const hm::PathTree::Node ab = tree.Add(top + s + "a" + s + "b");
        const hm::PathTree::Node abc = tree.Add(top + s + "a" + s + "bc");
        EXPECT_EQ(tree.Size(), separator == '/' ? 3u : 4u);
        EXPECT_EQ(tree.Parent(ab), a);
        EXPECT_EQ(tree.Parent(abc), a);
        EXPECT_EQ(tree.Path(abc), top + s + "a" + s + "bc");

        // A batch made elsewhere shares the folders above its first path.
        hm::PathTree batch(separator);
        const hm::PathTree::Node c = batch.Add(top + s + "a" + s + "c");
        // The result maps each batch node to its node in tree, so mapped[c] hangs under the
        // existing a.
        const std::vector<hm::PathTree::Node> mapped = tree.Merge(batch);
        EXPECT_EQ(tree.Parent(mapped[c]), a);
        EXPECT_EQ(tree.Parent(tree.Add(top + s + "a" + s + "d")), a);
        hm::PathSpeller speller(tree);
        EXPECT_EQ(speller.Spell(ab), top + s + "a" + s + "b");
        EXPECT_EQ(speller.Spell(mapped[c]), top + s + "a" + s + "c");
        EXPECT_EQ(speller.Spell(a), top + s + "a");
    }
}

#ifndef _WIN32
// A 30,000-deep chain's rows hold 30,000 names, not 900 MB of paths twice.
TEST(ListModel, DeepChainTakesMemoryForItsNamesNotItsPaths)
{
    // Each path is the previous one plus "/d", so path i is 2i characters. All 30,000 together
    // come to about 900 million.
    const auto filled = [] {
        hm::ListModel::Batch batch;
        std::string path;
        for (int i = 0; i < 30000; ++i)
            batch.Add(path += "/d");
        hm::ListModel list;
        list.Append(batch, true);
        return list.Count() == 30000 && list.Text(30000) == path && list.Text(1) == "/d";
    };
    // Runs in a child with a one-minute limit and must end as Passed.
    EXPECT_EQ(hm::testing::RunWithin(std::chrono::minutes(1), filled), hm::testing::ChildEnd::Passed);
}
#endif

} // namespace
