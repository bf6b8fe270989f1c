/*
 * Removes each folder the scan collected through one DeletionRun, over a TickedFolders in which
 * every found row is ticked, and reports each outcome. The kept lambda counts and reports each
 * folder that stays. A folder that went is printed as a plain path, or with --json as a "removed"
 * or "trashed" line.
 */
#include "cli/remove_found.h"

#include "cli/found_collector.h"
#include "cli/json_line.h"
#include "cli/result_printer.h"
#include "cli/terminal.h"
#include "deletion/delete_folder.h"
#include "deletion/removal_texts.h"
#include "deletion/ticked_folders.h"
#include "scan/scan_options.h"

#include <string>
#include <utility>

namespace hm::cli {

std::size_t RemoveFound(const FoundCollector& found, ResultPrinter& printer, Terminal& terminal,
                        FileSystem& fileSystem, ScannerCommand::Removal removal, const ScanOptions& options,
                        TrashService* trash, const std::atomic<bool>& stop)
{
    const bool zeroByteFiles = options.zeroByteFilesCountAsEmpty;
    const char* went = removal == ScannerCommand::Removal::Delete ? "removed" : "trashed";
    const PathTree& tree = found.Found();
    TickedFolders ticked(tree);
    // Every row is ticked before any removal starts, so the run sees all found folders as chosen
    // at once.
    for (PathTree::Node node : found.Rows())
        ticked.Tick(node);
    DeleteContext context;
    context.mode = removal == ScannerCommand::Removal::Delete ? DeleteMode::Directly : DeleteMode::ToTrash;
    context.trash = trash;
    context.zeroByteFilesCountAsEmpty = zeroByteFiles;
    context.junk = options.junk;
    context.fileSystem = &fileSystem;
    context.ticked = &ticked;
    DeletionRun run(std::move(context));
    PathSpeller spelled(tree);
    std::size_t stayed = 0;
    PathSpeller left(tree);
    const auto kept = [&](PathTree::Node node, const std::string& reason) {
        ++stayed;
        if (printer.Json())
            printer.PrintJson(JsonLine("kept").Text("path", left.Spell(node)).Text("reason", reason));
        terminal.Complain(reason);
    };
    for (PathTree::Node node : found.Rows()) {
        // After a stop, only folders for which run.WentAlready holds still go through run.Remove.
        // Each other folder is counted as kept, with the stop as its reason.
        if (stop.load() && !run.WentAlready(node)) {
            kept(node, NotRemovedText(left.Spell(node), "the run was stopped"));
            continue;
        }
        const DeleteOutcome outcome = run.Remove(node);
        if (!outcome.Gone()) {
            kept(node, outcome.reason);
        } else if (printer.Json()) {
            JsonLine line(went);
            line.Text("path", spelled.Spell(node));
            // trashed_as is written only when the outcome names a trash entry; --put-back needs it
            // to find where the folder went.
            if (!outcome.trashedAs.empty())
                line.Text("trashed_as", outcome.trashedAs);
            printer.PrintJson(line);
        } else {
            printer.Print(spelled.Spell(node));
        }
    }
    return stayed;
}

} // namespace hm::cli
