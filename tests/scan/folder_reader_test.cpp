/*
 * Tests FolderReader against a temporary tree read through a tracing fake file system that can
 * disguise entry types and inject errors. ReadRoot opens the tree's root and reads it into nodes.
 * Node 0 is the root and its subfolders follow. ReadRoot keeps the pending folder that is returned
 * while subfolders still wait, or null when nothing does. ReadChild then reads one waiting
 * subfolder. The tests check the flags that reading leaves on the root.
 */
#include "scan/folder_reader.h"

#include "fakes/filesystem.h"
#include "fakes/temp_tree.h"
#include "scan/folder_rules.h"

#include <gtest/gtest.h>

namespace hm {
namespace {

using F = SnapshotNode;
using testing::TempTree;

// Reads the root of a private tree, and any subfolder asked for.
class FolderReaderTest : public ::testing::Test {
protected:
    void ReadRoot()
    {
        FileSystem::Handle root = FileSystem::kNoHandle;
        // Zero means success; failures come back as error numbers such as EIO.
        ASSERT_EQ(fs.OpenFolder(tree.Root(), true, root), 0);
        reader = std::make_unique<FolderReader>(nodes, records, fs, root, stop, settings, 1);
        pending = reader->ReadRoot(std::chrono::steady_clock::now());
    }
    void ReadChild(std::uint32_t node) { reader->Read(0, ReadTask{pending, node}, std::chrono::steady_clock::now()); }
    std::uint16_t Flags(std::uint32_t index) const { return nodes.At(index).flags; }
    void TearDown() override
    {
        // End runs only when ReadRoot got as far as building the reader.
        if (reader)
            reader->End(blocks);
    }

    TempTree tree;
    fakes::TracingFileSystem fs;
    SnapshotNodes nodes;
    ReadRecords records;
    std::atomic<bool> stop{false};
    FolderSnapshot::Settings settings;
    std::unique_ptr<FolderReader> reader;
    PendingFolder* pending = nullptr;
    std::vector<std::unique_ptr<char[]>> blocks;
};

TEST_F(FolderReaderTest, SubfoldersInNameOrderAndSizesAfterThem)
{
    tree.Folder("b");
    tree.Folder("a");
    tree.File("empty", "");
    ReadRoot();
    ASSERT_NE(pending, nullptr);
    // "b" was made first, yet "a" takes index 1: subfolders are stored in name order.
    ASSERT_EQ(nodes.At(0).childCount, 2u);
    EXPECT_EQ(nodes.At(1).Name(), "a");
    EXPECT_EQ(nodes.At(2).Name(), "b");
    // The empty file lies directly in the root, so DirectFiles is set before any subfolder is
    // read.
    EXPECT_TRUE(Flags(0) & F::DirectFiles);
    ReadChild(1);
    ReadChild(2);
    // The zero-byte file, looked up once both are read, leaves the tree empty.
    EXPECT_TRUE(Flags(0) & F::Complete);
    EXPECT_TRUE(Flags(0) & F::TreeFiles);
    EXPECT_FALSE(Flags(0) & F::kRuledOut);
}

TEST_F(FolderReaderTest, JunkDoesNotCount)
{
    const JunkNames junk = JunkNames::BuiltIn();
    settings.junk = &junk;
    tree.File("Thumbs.db", "data");
    ReadRoot();
    // With only a junk file, nothing waits, so no pending folder is returned and the root is
    // complete after ReadRoot alone.
    EXPECT_EQ(pending, nullptr);
    EXPECT_TRUE(Flags(0) & F::Complete);
    EXPECT_FALSE(Flags(0) & (F::DirectFiles | F::DirectNonZero));
}

TEST_F(FolderReaderTest, WhatTheListingLeavesOpenIsLookedUp)
{
    tree.File("data", "x");
    // The listing now reports regular files as Unknown, so the reader must look the entry up to
    // find that it holds data.
    fs.DisguiseType(EntryType::RegularFile, EntryType::Unknown);
    ReadRoot();
    EXPECT_TRUE(Flags(0) & F::TreeNonZero);
}

TEST_F(FolderReaderTest, ALookUpThatFailsLeavesTheFolderFailed)
{
    tree.File("empty", "");
    fs.DisguiseType(EntryType::RegularFile, EntryType::Unknown); // a listing that leaves the type open
    // Only Inspect calls fail with EIO. The lookup fails, and the root is marked Failed with EIO
    // recorded as its error.
    fs.fault = [](fakes::TracingFileSystem::Call call, const std::string&) {
        return call == fakes::TracingFileSystem::Call::Inspect ? EIO : 0;
    };
    ReadRoot();
    EXPECT_TRUE(Flags(0) & F::Failed);
    EXPECT_TRUE(Flags(0) & F::TreeIncomplete);
    EXPECT_EQ(records.ErrorOf(0), EIO);
}

} // namespace
} // namespace hm
