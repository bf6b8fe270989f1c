#include "mainwindow/command_line.h"

#include <string_view>

#ifndef HOLLOWMERE_VERSION
#define HOLLOWMERE_VERSION "unknown"
#endif

namespace hm {

namespace {

constexpr char kUsage[] = R"(Usage: hollowmere [--scan] [FOLDER...]
       hollowmere [--help | --version]
Finds the empty folders below the folders you pick and removes the ones you
tick, through the trash. Everything is done in the window; hollowmere-scan
runs the same search without one.

Each FOLDER is added to the folders to scan, as "Add One Folder" adds it; one
that is not a folder is named once the window shows. With the window already
open on this display, the folders go to that window and no other opens.

      --scan      start the scan at once
      --help      show this help and exit
      --version   show the version and exit
)";

#if !defined(_WIN32) && !defined(__APPLE__)
bool Set(const std::function<std::string(const char*)>& environment, const char* name)
{
    return !environment(name).empty();
}

// Whether the window system named can be reached from here, as far as the
// environment tells; one that needs no display (offscreen, vnc, eglfs...)
// always can.
bool PlatformHasDisplay(std::string_view platform, const std::function<std::string(const char*)>& environment)
{
    const std::string_view name = platform.substr(0, platform.find(':'));
    const bool x11 = Set(environment, "DISPLAY");
    const bool wayland = Set(environment, "WAYLAND_DISPLAY") || Set(environment, "WAYLAND_SOCKET");
    if (name.empty())
        return x11 || wayland;
    if (name == "xcb")
        return x11;
    if (name.substr(0, 7) == "wayland")
        return wayland;
    return true;
}

// The platforms the toolkit will try: -platform on the command line, else
// QT_QPA_PLATFORM (a list separated by ';' is tried in order), else its
// default ("").
std::string Platforms(const std::vector<std::string>& args, const std::function<std::string(const char*)>& environment)
{
    std::string platforms = environment("QT_QPA_PLATFORM");
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-platform" || args[i] == "--platform")
            platforms = args[i + 1];
    }
    return platforms;
}

bool HasDisplay(const std::string& platforms, const std::function<std::string(const char*)>& environment)
{
    std::string_view rest = platforms;
    do {
        const std::size_t end = rest.find(';');
        if (PlatformHasDisplay(rest.substr(0, end), environment))
            return true;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    } while (!rest.empty());
    return false;
}
#endif

} // namespace

StartAnswer AnswerCommandLine(const std::vector<std::string>& args,
                              const std::function<std::string(const char*)>& environment)
{
    for (const std::string& arg : args) {
        if (arg == "--help")
            return {StartAnswer::Action::Print, kUsage, 0};
        if (arg == "--version")
            return {StartAnswer::Action::Print, std::string("hollowmere ") + HOLLOWMERE_VERSION + "\n", 0};
    }
#if !defined(_WIN32) && !defined(__APPLE__)
    // The toolkit would abort with a core dump; a plain line is kinder.
    const std::string platforms = Platforms(args, environment);
    if (!HasDisplay(platforms, environment))
        return {StartAnswer::Action::Fail,
                "hollowmere: no display to open the window on (" +
                    (platforms.empty() ? std::string("neither DISPLAY nor WAYLAND_DISPLAY is set")
                                       : "not one for the platform '" + platforms + "'") +
                    ")\n",
                1};
#else
    (void)environment; // Windows and macOS always have their display
#endif
    return {};
}

} // namespace hm
