#include "settings/options.h"

namespace hm {

std::vector<std::string> SplitIgnoreList(std::string_view text)
{
    std::vector<std::string> names;
    while (true) {
        const std::size_t end = text.find("\r\n");
        std::string_view piece = text.substr(0, end);
        if (!piece.empty())
            names.emplace_back(piece);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 2);
    }
    return names;
}

ScanOptions ScanOptions::Defaults()
{
    ScanOptions options;
    options.zeroByteFilesCountAsEmpty = defaults::Check1 == 1;
    options.skipSystemFolders = defaults::Check2 != 0;
    options.ignoreHiddenFolders = defaults::Check3 == 1;
    options.ignoreNames = SplitIgnoreList(kDefaultIgnoreList);
    options.ignored = IgnoredNames(options.ignoreNames);
    return options;
}

} // namespace hm
