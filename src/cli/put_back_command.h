#pragma once

#include "base/path_style.h"
#include "cli/scanner_cli.h"
#include "deletion/put_back.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

namespace cli {

// The text fields of one JSON Lines object as --json writes it: a flat
// object of strings, numbers, true, false and null; "NAME_base64" fields
// decoded into NAME. Nothing when the line is no such object.
std::optional<std::map<std::string, std::string>> ParseJsonLine(std::string_view line);

// The folders that the "trashed" lines of text (lines of --json) name, in
// their order, each with the entry trash.EntryAt makes of its trashed_as. A
// line without trashed_as is passed over when its folder lies inside one
// named above it (it went with that one), paths read in style; skipped gets
// "line N is skipped: WHY" for it otherwise, and for each line that isn't
// one of --json.
std::vector<TrashedFolder> TrashedFolders(std::string_view text, PathStyle style, TrashService& trash,
                                          std::vector<std::string>& skipped);

// "hollowmere-scan --put-back FILE": puts back, newest first, the folders
// that the "trashed" lines of FILE (or of in for "-") name, each to its own
// path under the rules of PutBackNewestFirst. Prints each folder put back on
// io.out, one a line; names every folder that stays, and every line that
// can't be read or isn't a folder in the trash written by this program, on
// io.err. args are the arguments after the program name, "--put-back" first.
// Returns kExitOk when everything named went back, kExitSomeFailed when some
// stayed or some line was skipped, kExitUsage for bad usage or a FILE that
// can't be read.
int RunPutBack(const std::vector<std::string>& args, TrashService& trash, FileSystem& fs, const ScannerIo& io,
               std::FILE* in = stdin);

} // namespace cli
} // namespace hm
