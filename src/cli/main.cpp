// hollowmere-scan: the empty-folder search without a window, for scripts and
// big trees.

#include "cli/put_back_command.h"
#include "cli/scanner_cli.h"
#include "platform/filesystem.h"
#include "platform/process_limits.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "platform/trash.h"

#ifdef _WIN32
#include "platform/win32/registry_settings_store.h"
#include "platform/win32/win32_console.h"
#include "base/wtf8.h"

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#else
#include "platform/qtcore/qt_settings_store.h"

#include <unistd.h>
#endif

int main(int argc, char** argv)
{
    // Before anything opens a file, so no file takes standard output's place.
    const hm::ClosedStandardStreams closed = hm::OpenClosedStandardStreams();
    hm::cli::ScannerIo io;
    io.outClosed = closed.output;
    hm::RaiseOpenFileLimit();
    // Ctrl-C and the like end the run between folders, never inside a step.
    hm::StopSignals stopSignals;
    io.stop = &hm::StopSignals::Requested();
    // A read stuck in the file system (a network or FUSE file system that
    // stopped answering) holds no stop up: the process ends without it.
    io.endNow = [&stopSignals] { stopSignals.EndAsTheSignalWould(); };
#ifdef _WIN32
    (void)argc;
    (void)argv;
    // The arguments as the system has them, in UTF-16: argv went through
    // the ANSI code page and may have lost characters.
    std::vector<std::string> args;
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            args.push_back(hm::Utf16ToWtf8(reinterpret_cast<const char16_t*>(wide[i])));
        LocalFree(wide);
    }
    // Bytes out as they are: no CR before each LF, no code page.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    hm::ConsoleText console(io.out, io.err);
    io.showProgress = console.ErrIsConsole();
    auto store = [] { return std::unique_ptr<hm::SettingsStore>(new hm::RegistrySettingsStore()); };
    const int status = !args.empty() && args[0] == "--put-back"
                           ? hm::cli::RunPutBack(args, *hm::UserTrash(), hm::NativeFileSystem(), io)
                           : hm::cli::RunScanner(args, hm::NativeFileSystem(), store, io, hm::UserTrash);
    console.Finish();
    stopSignals.EndAsTheSignalWould();
    return status;
#else
    std::vector<std::string> args(argv + 1, argv + argc);
    io.showProgress = ::isatty(STDERR_FILENO) == 1;
    // QSettings needs no application object for a file of our own naming.
    auto store = [] { return std::unique_ptr<hm::SettingsStore>(new hm::QtSettingsStore()); };
    const int status = !args.empty() && args[0] == "--put-back"
                           ? hm::cli::RunPutBack(args, *hm::UserTrash(), hm::NativeFileSystem(), io)
                           : hm::cli::RunScanner(args, hm::NativeFileSystem(), store, io, hm::UserTrash);
    stopSignals.EndAsTheSignalWould();
    return status;
#endif
}
