/*
 * Formats scan failures as text, one per line, with carriage returns between lines.
 */
#include "mainwindow/walk_failures.h"

namespace hm {

std::string FailureLine(const ScanFailure& failure)
{
    if (failure.description.empty())
        return failure.path;
    return failure.path + ": " + failure.description;
}

std::string WalkFailureDescription(const std::vector<ScanFailure>& failures, std::size_t listed)
{
    std::string text;
    // listed caps the lines shown; for example, 5 failures with listed 3 give three lines followed
    // by "and 2 more folders".
    const std::size_t shown = failures.size() < listed ? failures.size() : listed;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += '\r';
        text += FailureLine(failures[i]);
    }
    const std::size_t rest = failures.size() - shown;
    if (rest > 0) {
        // When listed is 0, the text is only the summary line, with no leading carriage return.
        if (!text.empty())
            text += '\r';
        text += "and " + std::to_string(rest) + (rest == 1 ? " more folder" : " more folders");
    }
    return text;
}

} // namespace hm
