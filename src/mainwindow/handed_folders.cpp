#include "mainwindow/handed_folders.h"

namespace hm {

namespace {

// Starts every message, so that what some other program writes to the socket
// is never taken for folders.
constexpr std::string_view kMessageStart = "hollowmere-folders 1\n";
constexpr std::string_view kScan = "scan\n";
constexpr std::string_view kKeep = "keep\n";

bool IsAbsolute(const std::string& path, PathStyle style)
{
    if (style == PathStyle::Posix)
        return !path.empty() && path.front() == '/';
    return path.rfind("\\\\", 0) == 0 || (path.size() >= 3 && path[1] == ':' && path[2] == '\\');
}

// How much of an absolute path is its root: "/", "C:\" or "\\server\share\".
std::size_t RootLength(const std::string& path, PathStyle style)
{
    if (style == PathStyle::Posix)
        return 1;
    if (path.rfind("\\\\", 0) != 0)
        return 3;
    const std::size_t share = path.find('\\', 2);
    if (share == std::string::npos)
        return path.size();
    const std::size_t end = path.find('\\', share + 1);
    return end == std::string::npos ? path.size() : end + 1;
}

} // namespace

std::string AbsoluteFolder(const std::string& path, const std::string& workingFolder, PathStyle style)
{
    const char separator = Separator(style);
    // Explorer hands a drive root as "C:\" in quotes, and the command line's
    // rules read its \" as a quote: C:". No Windows name holds a quote.
    if (style == PathStyle::Windows && path.size() == 3 && path[1] == ':' && path[2] == '"')
        return AbsoluteFolder(path.substr(0, 2) + separator, workingFolder, style);
    std::string absolute;
    if (IsAbsolute(path, style))
        absolute = path;
    else if (style == PathStyle::Windows && !path.empty() && path.front() == '\\' && workingFolder.size() >= 2)
        absolute = workingFolder.substr(0, 2) + path; // the working folder's drive
    else
        absolute = workingFolder + separator + path;

    const std::size_t rootLength = RootLength(absolute, style);
    std::string folder = absolute.substr(0, rootLength);
    if (style == PathStyle::Windows && folder.size() > 2 && folder.back() != separator)
        folder += separator; // "\\server\share" alone
    std::size_t at = rootLength;
    while (at < absolute.size()) {
        std::size_t end = absolute.find(separator, at);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string_view step(absolute.data() + at, end - at);
        if (!step.empty() && step != ".") {
            if (folder.back() != separator)
                folder += separator;
            folder += step;
        }
        at = end + 1;
    }
    return folder;
}

HandedFolders HandedFoldersFromArguments(const std::vector<std::string>& args, const std::string& workingFolder,
                                         PathStyle style)
{
    HandedFolders handed;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--scan") {
            handed.scan = true;
        } else if (!arg.empty() && (!options || arg.front() != '-')) {
            handed.folders.push_back(AbsoluteFolder(arg, workingFolder, style));
        }
    }
    return handed;
}

std::string EncodeHandedFolders(const HandedFolders& handed)
{
    // A name holds no NUL byte, so each folder ends with one.
    std::string message(kMessageStart);
    message += handed.scan ? kScan : kKeep;
    for (const std::string& folder : handed.folders) {
        message += folder;
        message += '\0';
    }
    return message;
}

std::optional<HandedFolders> DecodeHandedFolders(std::string_view message)
{
    if (message.substr(0, kMessageStart.size()) != kMessageStart)
        return std::nullopt;
    message.remove_prefix(kMessageStart.size());
    HandedFolders handed;
    if (message.substr(0, kScan.size()) == kScan)
        handed.scan = true;
    else if (message.substr(0, kKeep.size()) != kKeep)
        return std::nullopt;
    message.remove_prefix(kScan.size());
    while (!message.empty()) {
        const std::size_t end = message.find('\0');
        if (end == std::string_view::npos || end == 0)
            return std::nullopt; // cut short, or an empty name
        handed.folders.emplace_back(message.substr(0, end));
        message.remove_prefix(end + 1);
    }
    return handed;
}

} // namespace hm
