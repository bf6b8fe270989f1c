/*
 * Tests how EntryVerdict::Of sorts one folder entry into a Kind, from its name, its entry type,
 * whether its size is known, and the size. The settings given to the constructor are a path style,
 * an optional list of junk names and a flag that turns the zero-byte rule on or off. LeavesEmpty
 * tells which kinds still let a folder count as empty.
 */
#include "scan/entry_verdict.h"

#include "scan/folder_rules.h"

#include <gtest/gtest.h>

namespace hm {
namespace {

using Kind = EntryVerdict::Kind;

TEST(EntryVerdictTest, RegularFilesBySize)
{
    const EntryVerdict verdict({PathStyle::Posix, nullptr, true});
    EXPECT_EQ(verdict.Of("a", EntryType::RegularFile, true, 0), Kind::ZeroByte);
    EXPECT_EQ(verdict.Of("a", EntryType::RegularFile, true, 1), Kind::Data);
    // With an unknown size, a regular file can't be called zero-byte, and SizeUnknown does not
    // leave a folder empty.
    EXPECT_EQ(verdict.Of("a", EntryType::RegularFile, false, 0), Kind::SizeUnknown);
    EXPECT_EQ(verdict.Of("a", EntryType::Folder, false, 0), Kind::Folder);
    // Whatever can't be told is a file, never nothing.
    EXPECT_EQ(verdict.Of("a", EntryType::Link, true, 0), Kind::NotRegular);
    EXPECT_EQ(verdict.Of("a", EntryType::Other, true, 0), Kind::NotRegular);
    EXPECT_EQ(verdict.Of("a", EntryType::Unknown, true, 0), Kind::NotRegular);
    EXPECT_TRUE(EntryVerdict::LeavesEmpty(Kind::ZeroByte));
    EXPECT_FALSE(EntryVerdict::LeavesEmpty(Kind::SizeUnknown));
}

TEST(EntryVerdictTest, WithoutTheZeroByteRuleEveryFileHoldsData)
{
    // The third setting is false here, so size no longer matters and every regular file is Data.
    const EntryVerdict verdict({PathStyle::Posix, nullptr, false});
    EXPECT_EQ(verdict.Of("a", EntryType::RegularFile, true, 0), Kind::Data);
    EXPECT_EQ(verdict.Of("a", EntryType::RegularFile, false, 0), Kind::Data);
}

TEST(EntryVerdictTest, PlaceholderBeforeJunkAndType)
{
    const JunkNames junk({"Thumbs.db", ".gitkeep"});
    const EntryVerdict verdict({PathStyle::Posix, &junk, true});
    EXPECT_EQ(verdict.Of(".gitkeep", EntryType::RegularFile, true, 0), Kind::Placeholder);
    // The name is checked before the type: .gitkeep is a placeholder even as a link.
    EXPECT_EQ(verdict.Of(".gitkeep", EntryType::Link, true, 0), Kind::Placeholder);
    // The junk match ignores case, and a non-zero size does not stop a regular file from being
    // junk.
    EXPECT_EQ(verdict.Of("thumbs.DB", EntryType::RegularFile, true, 5), Kind::Junk);
    // Only a regular file is junk: a link of that name counts.
    EXPECT_EQ(verdict.Of("Thumbs.db", EntryType::Link, true, 0), Kind::NotRegular);
    EXPECT_TRUE(EntryVerdict::LeavesEmpty(Kind::Junk));
    EXPECT_FALSE(EntryVerdict::LeavesEmpty(Kind::Placeholder));
}

} // namespace
} // namespace hm
