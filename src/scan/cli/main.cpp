// hollowmere-scan: the empty-folder search without a window, for scripts and
// big trees.

#include "platform/filesystem.h"
#include "platform/qt_settings_store.h"
#include "scan/cli/scanner_cli.h"

#include <unistd.h>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    hm::cli::ScannerIo io;
    io.showProgress = ::isatty(STDERR_FILENO) == 1;
    // QSettings needs no application object for a file of our own naming.
    auto store = [] { return std::unique_ptr<hm::SettingsStore>(new hm::QtSettingsStore()); };
    return hm::cli::RunScanner(args, hm::NativeFileSystem(), store, io);
}
