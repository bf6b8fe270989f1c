/*
 * Builds the built-in options and derives the ignore-name lookups from the same list, so both
 * agree from the start.
 */
#include "scan/scan_options.h"

namespace hm {

ScanOptions ScanOptions::Defaults()
{
    ScanOptions options;
    options.zeroByteFilesCountAsEmpty = true;
    options.skipSystemFolders = true;
    options.ignoreHiddenFolders = false;
    options.ignoreNames = {"System Volume Information", "RECYCLER", "Recycled", "NtUninstall", "$RECYCLE.BIN"};
    options.ignored = IgnoredNames(options.ignoreNames);
    return options;
}

} // namespace hm
