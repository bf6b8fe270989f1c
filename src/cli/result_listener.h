#pragma once

#include "scan/scan_listener.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace hm::cli {

class FoundCollector;
class ResultPrinter;
class Terminal;

// What the scan hands out, sent on: each folder found to the printer, or to
// the collector when one is given (a removal follows the scan); folders that
// can't be read and places kept to standard error, and to the printer as
// lines of --json. Counts what it sent, and the failures of the run.
class ResultListener final : public ScanListener {
public:
    ResultListener(ResultPrinter& printer, Terminal& terminal, FoundCollector* collectInstead)
        : printer_(printer), terminal_(terminal), collector_(collectInstead)
    {
    }

    void FolderFound(const std::string& path) override;
    void ScanFailed(const ScanFailure& failure) override;
    // Not a failure: the root is left alone on purpose.
    void RootProtected(const std::string& message) override;
    // Not a failure either: another program's place, named with why.
    void PlaceKept(const std::string& path, ProtectedPlace place) override;

    // A run stopped from outside: said, and counted as a failure.
    void Stopped(std::string_view what);

    std::size_t FoundCount() const { return foundCount_; }
    std::size_t UnreadableCount() const { return unreadable_; }
    std::size_t Failures() const { return failures_; }

private:
    ResultPrinter& printer_;
    Terminal& terminal_;
    FoundCollector* collector_;
    std::size_t foundCount_ = 0;
    std::size_t unreadable_ = 0;
    std::size_t failures_ = 0;
};

} // namespace hm::cli
