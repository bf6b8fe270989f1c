#include "scan/reading_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hm {
namespace {

// A folder whose count children are the nodes from first on.
std::unique_ptr<PendingFolder> Folder(std::uint32_t node, std::uint32_t first, std::uint32_t count)
{
    return std::unique_ptr<PendingFolder>(new PendingFolder{
        FileSystem::kNoHandle, false, node, first, 0, count, {count}, {}, {}, 0, false});
}

constexpr std::uint32_t kNothing = 0xFFFFFFFFu; // nothing handed out

std::uint32_t TakeNode(ReadingOrder& order, ReadingOrder::Place*& place)
{
    ReadTask task{};
    place = order.Take(task);
    return place ? task.node : kNothing;
}

TEST(ReadingOrderTest, OneReaderGoesDepthFirst)
{
    // 0 holds 1 and 2; 1 holds 3 and 4.
    auto root = Folder(0, 1, 2);
    auto one = Folder(1, 3, 2);
    ReadingOrder order;
    order.Begin(root.get());
    ReadingOrder::Place* place = nullptr;
    EXPECT_EQ(TakeNode(order, place), 1u);
    order.Fill(place, one.get());
    std::vector<std::uint32_t> read;
    for (std::uint32_t node; (node = TakeNode(order, place)) != kNothing;) {
        read.push_back(node);
        order.Fill(place, nullptr);
    }
    EXPECT_EQ(read, (std::vector<std::uint32_t>{3, 4, 2}));
}

TEST(ReadingOrderTest, WhatAnEarlierFolderHoldsComesFirst)
{
    auto root = Folder(0, 1, 2);
    auto one = Folder(1, 3, 1);
    auto two = Folder(2, 4, 1);
    ReadingOrder order;
    order.Begin(root.get());
    ReadingOrder::Place* first = nullptr;
    ReadingOrder::Place* second = nullptr;
    EXPECT_EQ(TakeNode(order, first), 1u);
    EXPECT_EQ(TakeNode(order, second), 2u); // two readers at once
    ReadingOrder::Place* none = nullptr;
    EXPECT_EQ(TakeNode(order, none), kNothing); // nothing left to hand out now
    // 2 is read first, but 1's subfolder still comes before 2's.
    order.Fill(second, two.get());
    order.Fill(first, one.get());
    ReadingOrder::Place* place = nullptr;
    EXPECT_EQ(TakeNode(order, place), 3u);
    EXPECT_EQ(TakeNode(order, place), 4u);
}

} // namespace
} // namespace hm
