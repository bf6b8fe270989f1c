#include "scan/reader_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace hm {
namespace {

// A tree of 40 folders, each of the first 13 holding three: node n's
// subfolders are 3n+1 to 3n+3. Reading a folder notes it and hands out
// its subfolders.
class TreeJob final : public ReaderPool::Job {
public:
    static constexpr std::uint32_t kNodes = 40;

    PendingFolder* Folder(std::uint32_t node)
    {
        if (3 * node + 1 >= kNodes)
            return nullptr;
        std::lock_guard lock(mutex_);
        folders_.emplace_back(new PendingFolder{FileSystem::kNoHandle, false, node, 3 * node + 1, 0, 3, {3}, {},
                                                {}, 0, false});
        return folders_.back().get();
    }

    PendingFolder* Read(unsigned, const ReadTask& task, std::chrono::steady_clock::time_point) override
    {
        {
            std::lock_guard lock(mutex_);
            read.push_back(task.node);
        }
        if (afterRead)
            afterRead();
        return Folder(task.node);
    }

    std::vector<std::uint32_t> read;
    std::function<void()> afterRead;

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<PendingFolder>> folders_;
};

void PreOrder(std::uint32_t node, std::vector<std::uint32_t>& into)
{
    if (node != 0)
        into.push_back(node);
    for (std::uint32_t child = 3 * node + 1; child <= 3 * node + 3 && child < TreeJob::kNodes; ++child)
        PreOrder(child, into);
}

TEST(ReaderPoolTest, OneReaderReadsInResultOrder)
{
    std::atomic<bool> stop{false};
    TreeJob job;
    ReaderPool pool(1, stop, job);
    pool.Start(job.Folder(0), false, /*callerReads=*/true);
    pool.Join();
    std::vector<std::uint32_t> expected;
    PreOrder(0, expected);
    EXPECT_EQ(job.read, expected);
}

TEST(ReaderPoolTest, HelpersReadEveryFolderOnce)
{
    std::atomic<bool> stop{false};
    TreeJob job;
    ReaderPool pool(4, stop, job);
    pool.Start(job.Folder(0), /*coldDevice=*/true, /*callerReads=*/false);
    pool.WaitUntil([] { return false; }); // until the reading is over
    EXPECT_FALSE(pool.Reading());
    pool.Join();
    std::vector<std::uint32_t> read = job.read;
    std::sort(read.begin(), read.end());
    ASSERT_EQ(read.size(), TreeJob::kNodes - 1);
    for (std::uint32_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], i + 1);
}

TEST(ReaderPoolTest, AStopLeavesTheRestInTheOrder)
{
    std::atomic<bool> stop{false};
    TreeJob job;
    job.afterRead = [&] {
        if (job.read.size() == 5)
            stop = true;
    };
    ReaderPool pool(1, stop, job);
    pool.Start(job.Folder(0), false, true);
    pool.Join();
    EXPECT_EQ(job.read.size(), 5u);
    std::vector<std::uint32_t> left;
    pool.ClearOrder([&](PendingFolder* folder) { left.push_back(folder->node); });
    EXPECT_FALSE(left.empty());
}

TEST(ReaderPoolTest, SlowReadsLetMoreReadersIn)
{
    EXPECT_EQ(ReaderPool::LetIn(2, 32, 1), 2u);
    EXPECT_EQ(ReaderPool::LetIn(2, 32, 2), 4u);
    EXPECT_EQ(ReaderPool::LetIn(2, 32, 5), 32u);
    EXPECT_EQ(ReaderPool::LetIn(31, 32, 3), 32u);
    EXPECT_EQ(ReaderPool::LetIn(32, 32, 8), 32u);
}

} // namespace
} // namespace hm
