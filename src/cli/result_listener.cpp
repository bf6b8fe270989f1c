/*
 * Passes scan events on to the printer, terminal or collector, and counts them for the summary and
 * the exit status. A found folder is printed at once unless a collector was given. Unreadable
 * folders and stops add to the failures; protected roots and kept places do not.
 */
#include "cli/result_listener.h"

#include "base/quoted.h"
#include "cli/arguments.h"
#include "cli/found_collector.h"
#include "cli/json_line.h"
#include "cli/result_printer.h"
#include "cli/terminal.h"
#include "scan/protected_places.h"

namespace hm::cli {

void ResultListener::FolderFound(const std::string& path)
{
    ++foundCount_;
    if (collector_ != nullptr)
        collector_->Add(path);
    else if (printer_.Json())
        printer_.PrintJson(JsonLine("found").Text("path", path));
    else
        printer_.Print(path);
}

void ResultListener::ScanFailed(const ScanFailure& failure)
{
    ++failures_;
    ++unreadable_;
    // PrintJson writes nothing without --json, so in plain mode only the complaint on standard
    // error shows.
    printer_.PrintJson(JsonLine("unreadable").Text("path", failure.path).Text("error", failure.description));
    terminal_.Complain("cannot read " + Quoted(failure.path) + ": " + failure.description);
}

void ResultListener::RootProtected(const std::string& message)
{
    terminal_.Complain(message);
}

void ResultListener::PlaceKept(const std::string& path, ProtectedPlace place)
{
    // kind holds the place's id, and reason holds its name with the reason in parentheses after
    // it.
    printer_.PrintJson(JsonLine("kept")
                           .Text("path", path)
                           .Text("kind", ProtectedPlaceId(place))
                           .Text("reason", std::string(ProtectedPlaceName(place)) + " (" +
                                               std::string(ProtectedPlaceReason(place)) + ")"));
    terminal_.Complain(KeptText(path, place));
}

void ResultListener::Stopped(std::string_view what)
{
    ++failures_;
    terminal_.Complain(what);
}

} // namespace hm::cli
