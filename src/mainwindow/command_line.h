#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hm {

// What the desktop program does with its command line before it opens a
// window: --help and --version are answered on standard output; without a
// display to show the window on it says so in one line and ends. Every other
// argument is left to the toolkit, and what it leaves names folders
// (HandedFoldersOfThisStart).
struct StartAnswer {
    enum class Action { OpenWindow, Print, Fail };
    Action action = Action::OpenWindow;
    std::string text;  // for Print (standard output) and Fail (standard error)
    int status = 0;    // the exit status of Print and Fail
};

// args without the program's name; environment reads one variable ("" when
// it is not set).
StartAnswer AnswerCommandLine(const std::vector<std::string>& args,
                              const std::function<std::string(const char*)>& environment);

} // namespace hm
