/*
 * Splits a stored ignore list at CR LF pairs, keeping each non-empty piece as written.
 */
#include "settings/options.h"

namespace hm {

std::vector<std::string> SplitIgnoreList(std::string_view text)
{
    std::vector<std::string> names;
    while (true) {
        const std::size_t end = text.find("\r\n");
        std::string_view piece = text.substr(0, end);
        // For example, "a\r\n\r\nb\r\n" gives a and b; the empty piece and the trailing end add
        // nothing.
        if (!piece.empty())
            names.emplace_back(piece);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 2);
    }
    return names;
}

} // namespace hm
