/*
 * Tests for turning command-line arguments into HandedFolders and for the message that carries
 * them between starts. Paths are made absolute against a given base in POSIX or Windows style. The
 * message must round-trip any bytes and reject text that is not a complete message.
 */
#include "mainwindow/handed_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hm::PathStyle;

TEST(HandedFolders, FoldersAreMadeAbsoluteAndScanIsAnOption)
{
    // "--scan" only sets the flag and an unknown option such as "-x" is dropped. After "--",
    // "-dash" is taken as a relative folder; trailing separators, doubled separators and "." steps
    // are removed.
    const hm::HandedFolders handed = hm::HandedFoldersFromArguments(
        {"Projects/", "--scan", "/srv//data/./old/", "-x", "--", "-dash", "/"}, "/home/ann", PathStyle::Posix);
    EXPECT_TRUE(handed.scan);
    EXPECT_EQ(handed.folders, (std::vector<std::string>{"/home/ann/Projects", "/srv/data/old", "/home/ann/-dash", "/"}));
    EXPECT_EQ(hm::AbsoluteFolder(".", "/home/ann", PathStyle::Posix), "/home/ann");
    // ".." is kept as a step and not resolved, so the result can sit above the base.
    EXPECT_EQ(hm::AbsoluteFolder("..", "/home/ann", PathStyle::Posix), "/home/ann/..");
}

TEST(HandedFolders, WindowsPathsKeepTheirRoots)
{
    EXPECT_EQ(hm::AbsoluteFolder("C:\\", "D:\\x", PathStyle::Windows), "C:\\");
    EXPECT_EQ(hm::AbsoluteFolder("C:\"", "D:\\x", PathStyle::Windows), "C:\\"); // "C:\" as Explorer quotes it
    EXPECT_EQ(hm::AbsoluteFolder("Data\\Old\\", "D:\\x", PathStyle::Windows), "D:\\x\\Data\\Old");
    // A path starting with a single backslash keeps only the drive of the base.
    EXPECT_EQ(hm::AbsoluteFolder("\\Data", "D:\\x", PathStyle::Windows), "D:\\Data");
    EXPECT_EQ(hm::AbsoluteFolder("\\\\server\\share\\dir\\", "D:\\x", PathStyle::Windows), "\\\\server\\share\\dir");
}

TEST(HandedFolders, MessageCarriesEveryByteAndRefusesOthers)
{
    hm::HandedFolders handed;
    handed.folders = {"/tmp/\xff\xfe name", "/tmp/b\nc"};
    handed.scan = true;
    const std::string message = hm::EncodeHandedFolders(handed);
    const auto back = hm::DecodeHandedFolders(message);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->folders, handed.folders);
    EXPECT_TRUE(back->scan);
    // Text that is not a message, and a message one byte short, both decode to no value.
    EXPECT_FALSE(hm::DecodeHandedFolders("GET / HTTP/1.0\r\n\r\n").has_value());
    EXPECT_FALSE(hm::DecodeHandedFolders(message.substr(0, message.size() - 1)).has_value());
}

} // namespace
