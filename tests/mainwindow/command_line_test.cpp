/*
 * Checks how AnswerCommandLine decides between printing text, failing and opening the window. The
 * arguments are passed in, and the environment is handed over as a lookup function so that no real
 * variables are read.
 */
#include "mainwindow/command_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Action = hm::StartAnswer::Action;

// The map is copied into the lookup. A name that is absent reads as an empty string, just as an
// unset variable would.
hm::StartAnswer Answer(const std::vector<std::string>& args, std::map<std::string, std::string> environment)
{
    return hm::AnswerCommandLine(args, [environment](const char* name) {
        const auto found = environment.find(name);
        return found == environment.end() ? std::string() : found->second;
    });
}

TEST(CommandLine, HelpAndVersionAreAnsweredWithoutADisplay)
{
    const hm::StartAnswer help = Answer({"--help"}, {});
    EXPECT_TRUE(help.action == Action::Print && help.status == 0 && help.text.rfind("Usage: hollowmere", 0) == 0);
    const hm::StartAnswer version = Answer({"-x", "--version"}, {});
    EXPECT_TRUE(version.action == Action::Print && version.text.rfind("hollowmere ", 0) == 0);
    // Only the exact option counts: "--helpme" is no help request, so with a display present the
    // window opens.
    EXPECT_EQ(Answer({"--helpme", "file.txt"}, {{"DISPLAY", ":0"}}).action, Action::OpenWindow);
}

#if !defined(_WIN32) && !defined(__APPLE__)
TEST(CommandLine, WithoutADisplayOneLineAndStatusOne)
{
    const hm::StartAnswer none = Answer({}, {});
    // Requires exactly one newline, at the very end, because the first '\n' must be the last
    // character.
    EXPECT_TRUE(none.action == Action::Fail && none.status == 1 && none.text.find('\n') == none.text.size() - 1);
    // A forced "xcb" alone fails even though Wayland is present. A list that also names wayland
    // opens the window.
    EXPECT_EQ(Answer({}, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}).action, Action::Fail);
    EXPECT_EQ(Answer({}, {{"QT_QPA_PLATFORM", "xcb;wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}}).action,
              Action::OpenWindow);
    EXPECT_EQ(Answer({}, {{"QT_QPA_PLATFORM", "offscreen"}}).action, Action::OpenWindow);
    // The "-platform" argument counts the same as the variable.
    EXPECT_EQ(Answer({"-platform", "offscreen"}, {}).action, Action::OpenWindow);
}
#endif

} // namespace
