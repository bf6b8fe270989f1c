/*
 * Checks the path helpers in both path styles: which characters separate, which strings are roots,
 * how SplitRoot finds the root and where the rest begins, and how SplitLastName parts a path into
 * the folder holding it and its last name, including the inputs each one refuses.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace hm {
namespace {

TEST(Paths, WindowsTakesBothSeparatorsAndPosixOnlyTheSlash)
{
    EXPECT_TRUE(IsSeparator('/', PathStyle::Posix));
    EXPECT_FALSE(IsSeparator('\\', PathStyle::Posix));
    EXPECT_TRUE(IsSeparator('\\', PathStyle::Windows));
    EXPECT_TRUE(IsSeparator('/', PathStyle::Windows));
    EXPECT_FALSE(IsSeparator(':', PathStyle::Windows));
}

TEST(Paths, RootsOfBothStyles)
{
    EXPECT_TRUE(IsRoot("/", PathStyle::Posix));
    EXPECT_FALSE(IsRoot("/a", PathStyle::Posix));
    EXPECT_FALSE(IsRoot("\\", PathStyle::Posix));
    EXPECT_TRUE(IsRoot("C:\\", PathStyle::Windows));
    EXPECT_TRUE(IsRoot("C:/", PathStyle::Windows));
    EXPECT_TRUE(IsRoot("\\", PathStyle::Windows));
    // A drive letter with no separator after it is not a root.
    EXPECT_FALSE(IsRoot("C:", PathStyle::Windows));
    EXPECT_FALSE(IsRoot("C:\\a", PathStyle::Windows));
}

TEST(Paths, SplitRootFindsDriveShareAndSlash)
{
    std::string root;
    std::size_t rest = 0;
    ASSERT_TRUE(SplitRoot("/a/b", PathStyle::Posix, root, rest));
    EXPECT_EQ(root, "/");
    EXPECT_EQ(rest, 1u);
    EXPECT_FALSE(SplitRoot("a/b", PathStyle::Posix, root, rest));

    ASSERT_TRUE(SplitRoot("C:\\a\\b", PathStyle::Windows, root, rest));
    EXPECT_EQ(root, "C:\\");
    EXPECT_EQ(rest, 3u);
    ASSERT_TRUE(SplitRoot("\\\\server\\share\\a", PathStyle::Windows, root, rest));
    EXPECT_EQ(root, "\\\\server\\share\\");
    EXPECT_EQ(rest, 15u);
    EXPECT_FALSE(SplitRoot("\\\\server\\share", PathStyle::Windows, root, rest));
    EXPECT_FALSE(SplitRoot("a\\b", PathStyle::Windows, root, rest));
}

TEST(Paths, SplitLastNameGivesTheHolderAndTheName)
{
    std::string parent;
    std::string name;
    ASSERT_TRUE(SplitLastName("/a/b", PathStyle::Posix, parent, name));
    EXPECT_EQ(parent, "/a");
    EXPECT_EQ(name, "b");
    // Doubled and trailing separators are passed over: the name is still b, and the holder loses
    // the separators between it and b.
    ASSERT_TRUE(SplitLastName("/a//b//", PathStyle::Posix, parent, name));
    EXPECT_EQ(parent, "/a");
    EXPECT_EQ(name, "b");
    ASSERT_TRUE(SplitLastName("/a", PathStyle::Posix, parent, name));
    EXPECT_EQ(parent, "/");
    EXPECT_EQ(name, "a");
    EXPECT_FALSE(SplitLastName("/", PathStyle::Posix, parent, name));
    EXPECT_FALSE(SplitLastName("a", PathStyle::Posix, parent, name));

    ASSERT_TRUE(SplitLastName("C:\\a", PathStyle::Windows, parent, name));
    EXPECT_EQ(parent, "C:\\");
    EXPECT_EQ(name, "a");
    ASSERT_TRUE(SplitLastName("C:\\a/b", PathStyle::Windows, parent, name));
    EXPECT_EQ(parent, "C:\\a");
    EXPECT_EQ(name, "b");
    // "\" alone is a root above, yet a name directly under it is refused, as is a root with no
    // name at all.
    EXPECT_FALSE(SplitLastName("\\name", PathStyle::Windows, parent, name));
    EXPECT_FALSE(SplitLastName("C:\\", PathStyle::Windows, parent, name));
}

} // namespace
} // namespace hm
