/*
 * Checks how a folder picked by the user becomes an entry in the root list under POSIX or Windows
 * path rules. A cancelled pick gives nothing, and every entry ends in exactly one separator.
 * Repairs of ":\\" runs and network-path handling apply to Windows only.
 */
#include "mainwindow/folder_entry.h"

#include <gtest/gtest.h>

namespace {

using hm::FolderEntryFromChoice;
using hm::PathStyle;

TEST(FolderEntryPosix, FolderGetsOneTrailingSeparator)
{
    EXPECT_EQ(FolderEntryFromChoice("/home/ann/Data", PathStyle::Posix), "/home/ann/Data/");
    EXPECT_EQ(FolderEntryFromChoice("/home/ann/My Data", PathStyle::Posix), "/home/ann/My Data/");
}

TEST(FolderEntryPosix, RootStaysASingleSeparator)
{
    // A path that already ends in the separator gets no second one.
    EXPECT_EQ(FolderEntryFromChoice("/", PathStyle::Posix), "/");
}

TEST(FolderEntryPosix, CancelledPickerGivesNothing)
{
    // An empty choice means the picker was cancelled, so no entry is made.
    EXPECT_EQ(FolderEntryFromChoice("", PathStyle::Posix), std::nullopt);
}

TEST(FolderEntryPosix, WindowsRepairsDoNothing)
{
    // A leading "//" is no network path here, and ":\\" is just text in a name.
    EXPECT_EQ(FolderEntryFromChoice("//server/x", PathStyle::Posix), "//server/x/");
    EXPECT_FALSE(hm::IsNetworkPath("//server/x/", PathStyle::Posix));
    // On POSIX the doubled backslash after the colon stays as it is.
    EXPECT_EQ(FolderEntryFromChoice("/tmp/a:\\\\b", PathStyle::Posix), "/tmp/a:\\\\b/");
    // Backslashes are ordinary characters of a POSIX name.
    EXPECT_EQ(FolderEntryFromChoice("\\", PathStyle::Posix), "\\/");
}

TEST(FolderEntryWindows, FolderAndDriveRoot)
{
    EXPECT_EQ(FolderEntryFromChoice("C:\\Data", PathStyle::Windows), "C:\\Data\\");
    EXPECT_EQ(FolderEntryFromChoice("C:\\Data\\Old", PathStyle::Windows), "C:\\Data\\Old\\");
    // "C:\" already ends in a separator and stays unchanged.
    EXPECT_EQ(FolderEntryFromChoice("C:\\", PathStyle::Windows), "C:\\");
}

TEST(FolderEntryWindows, NetworkPathIsTakenUnchanged)
{
    EXPECT_TRUE(hm::IsNetworkPath("\\\\server\\share\\", PathStyle::Windows));
    EXPECT_EQ(FolderEntryFromChoice("\\\\server\\share", PathStyle::Windows), "\\\\server\\share\\");
    // No repair inside a network path, even where it would apply elsewhere.
    EXPECT_EQ(FolderEntryFromChoice("\\\\server\\a:\\\\b", PathStyle::Windows), "\\\\server\\a:\\\\b\\");
}

TEST(FolderEntryWindows, CancelAndLoneBackslash)
{
    EXPECT_EQ(FolderEntryFromChoice("", PathStyle::Windows), std::nullopt);
    // On Windows a lone backslash counts as cancelled, while on POSIX "\" becomes the entry "\/".
    EXPECT_TRUE(hm::IsCancelledCandidate("\\", PathStyle::Windows));
    EXPECT_TRUE(hm::IsCancelledCandidate("", PathStyle::Windows));
    EXPECT_FALSE(hm::IsCancelledCandidate("C:\\", PathStyle::Windows));
}

TEST(FolderEntryWindows, EveryColonDoubleBackslashIsRepaired)
{
    // Every ":\\" becomes ":\", not just the first one.
    EXPECT_EQ(hm::RepairRoot("C:\\\\x:\\\\", PathStyle::Windows), "C:\\x:\\");
    // Three backslashes lose one: the replacement does not overlap itself.
    EXPECT_EQ(hm::RepairRoot("C:\\\\\\", PathStyle::Windows), "C:\\\\");
    EXPECT_EQ(hm::RepairRoot("C:\\Data\\", PathStyle::Windows), "C:\\Data\\");
}

} // namespace
