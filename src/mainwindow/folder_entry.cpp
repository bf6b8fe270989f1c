/*
 * Turns the folder picker's answer into a folders-to-scan entry: a separator is appended, then a
 * cancelled answer gives nothing, a Windows network path passes unchanged, and any other path has
 * a doubled root separator undone.
 */
#include "mainwindow/folder_entry.h"

namespace hm {

std::string FolderCandidate(const std::string& chosen, PathStyle style)
{
    return chosen + Separator(style);
}

bool IsCancelledCandidate(const std::string& candidate, PathStyle style)
{
    // An empty answer becomes a lone separator once FolderCandidate appends one, so both forms
    // count as cancelled.
    return candidate.empty() || candidate == std::string(1, Separator(style));
}

bool IsNetworkPath(const std::string& candidate, PathStyle style)
{
    return style == PathStyle::Windows && candidate.rfind("\\\\", 0) == 0;
}

std::string RepairRoot(const std::string& candidate, PathStyle style)
{
    std::string entry = candidate;
    if (style == PathStyle::Windows) {
        // Every ":\\" from the first character on, case plays no part.
        const std::string from = ":\\\\";
        std::size_t at = 0;
        while ((at = entry.find(from, at)) != std::string::npos) {
            entry.replace(at, from.size(), ":\\");
            // Stepping past the two characters just written keeps the search moving forward; "C:\"
            // plus "\" gives "C:\\", which becomes "C:\" again.
            at += 2;
        }
    } else {
        // Only the root ends in a separator before one is appended.
        while (entry.size() > 1 && entry.compare(entry.size() - 2, 2, "//") == 0)
            entry.pop_back();
    }
    return entry;
}

std::optional<std::string> FolderEntryFromChoice(const std::string& chosen, PathStyle style)
{
    const std::string candidate = FolderCandidate(chosen, style);
    if (IsCancelledCandidate(candidate, style))
        return std::nullopt;
    if (IsNetworkPath(candidate, style))
        return candidate;
    return RepairRoot(candidate, style);
}

} // namespace hm
