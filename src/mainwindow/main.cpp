#include "mainwindow/command_line.h"
#include "mainwindow/folder_handover.h"
#include "mainwindow/main_window.h"
#include "mainwindow/scan_run.h"
#include "platform/qt/qt_browser_service.h"
#include "platform/qt/dialog_start.h"
#include "platform/qt/qt_clipboard_service.h"
#include "platform/qt/qt_file_dialog_service.h"
#include "platform/qt/qt_file_manager_service.h"
#include "platform/qt/qt_folder_picker.h"
#include "platform/qt/handover_channel.h"
#include "platform/qt/qt_message_service.h"
#include "platform/process_limits.h"
#include "platform/process_memory.h"
#include "platform/qt/std_random_service.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "platform/trash.h"
#include "presentation/light_palette.h"
#ifdef _WIN32
#include "platform/win32/registry_settings_store.h"
#else
#include "platform/qtcore/qt_settings_store.h"
#endif

#include <QApplication>
#include <QFont>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// A program with a window has no console of its own: an answer on the
// command line goes to the console it was started from, unless redirected.
void UseParentConsole()
{
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN)
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}
#endif

// While the toolkit connects to the display, what it says is held back; when
// it can't and would abort, the first thing it said becomes one plain line.
std::vector<std::pair<QString, QString>>* g_held = nullptr; // message, as formatted

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        const QString reason = g_held->empty() ? message.section(QLatin1Char('\n'), 0, 0) : g_held->front().first;
        std::fprintf(stderr, "hollowmere: the window could not be opened: %s\n", qPrintable(reason));
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_held->emplace_back(message, qFormatLogMessage(type, context, message));
}

} // namespace

int main(int argc, char* argv[])
{
    const hm::StartAnswer answer =
        hm::AnswerCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), [](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value ? value : "");
        });
    if (answer.action != hm::StartAnswer::Action::OpenWindow) {
#ifdef _WIN32
        UseParentConsole();
#endif
        std::FILE* stream = answer.action == hm::StartAnswer::Action::Print ? stdout : stderr;
        std::fputs(answer.text.c_str(), stream);
        std::fflush(stream);
        return answer.status;
    }
    // Before anything opens a file: a closed standard stream's number must
    // not go to a file that Qt's messages would then be written into.
    hm::OpenClosedStandardStreams();
    // Before Qt or a list allocates anything large.
    hm::KeepLargeBlocksMapped();
    hm::RaiseOpenFileLimit();
    std::vector<std::pair<QString, QString>> held;
    g_held = &held;
    const QtMessageHandler previousHandler = qInstallMessageHandler(HoldMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const auto& message : held)
        std::fprintf(stderr, "%s\n", qPrintable(message.second));
    g_held = nullptr;
    // The desktop entry's id: under Wayland the window is matched to its entry
    // (and so to its icon and name in the launcher) by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(HOLLOWMERE_APP_ID));
    // A start while the window is open on this display hands its folders to
    // that window and ends.
    const hm::HandedFolders handed = hm::HandedFoldersOfThisStart(argc, argv);
    hm::HandoverChannel handover(hm::HandoverChannel::NameForThisDisplay());
    if (handover.SendToRunning(QByteArray::fromStdString(hm::EncodeHandedFolders(handed))))
        return 0;
    // Arial where the system has it, else its metric twin, so the designed
    // captions fit their buttons.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    hm::KeepPaletteLight();

#ifdef _WIN32
    // Where the original program kept its settings.
    hm::RegistrySettingsStore settings;
#else
    hm::QtSettingsStore settings;
#endif
    // The recycle bin on Windows, the freedesktop.org trash elsewhere.
    const std::unique_ptr<hm::TrashService> trash = hm::UserTrash();
    hm::QtMessageService messages;
    hm::QtFolderPicker folderPicker;
    hm::QtFileDialogService fileDialogs;
    hm::QtClipboardService clipboard;
    hm::QtBrowserService browser;
    hm::StdRandomService random;
    hm::DialogStart dialogStart;
    hm::QtFileManagerService fileManager;

    hm::Services services;
    services.settings = &settings;
    services.messages = &messages;
    services.folderPicker = &folderPicker;
    services.fileDialogs = &fileDialogs;
    services.clipboard = &clipboard;
    services.browser = &browser;
    services.random = &random;
    services.trash = trash.get();
    services.dialogStart = &dialogStart;
    services.fileManager = &fileManager;

#ifndef _WIN32
    // A settings file that can't be used (unreadable, far too large, a FIFO
    // or a device) is never opened: say so once, and run on the defaults
    // without writing anything.
    if (const std::string problem = settings.Problem(); !problem.empty())
        messages.Inform(nullptr, QStringLiteral("Hollowmere"),
                        QString::fromLocal8Bit(problem) +
                            QStringLiteral("; the settings are neither read nor saved in this run."));
#endif

    hm::Form1 window(services);
    window.Form_Load();
    window.show();
    // The folders of this start once the window shows, and those of later ones.
    if (!handed.folders.empty() || handed.scan)
        QTimer::singleShot(0, &window, [&window, handed] { hm::HandFolders(window, handed); });
    QObject::connect(&handover, &hm::HandoverChannel::Received, &window, [&window](const QByteArray& message) {
        if (const std::optional<hm::HandedFolders> later = hm::DecodeHandedFolders(message.toStdString()))
            QTimer::singleShot(0, &window, [&window, folders = *later] { hm::HandFolders(window, folders); });
    });
    handover.Listen();
    // Ctrl-C, SIGTERM or SIGHUP (a session ending) close the window as the
    // user would: a removal ends after the folder at hand.
    hm::StopSignals stopSignals;
    QTimer stopRequests;
    QObject::connect(&stopRequests, &QTimer::timeout, &window, [&] {
        if (hm::StopSignals::Requested().load())
            window.close();
    });
    stopRequests.start(50);
    const int status = app.exec();
    stopSignals.EndAsTheSignalWould();
    // A walk a Stop left behind may still be inside a read and reach the
    // window's services when it comes back: end without tearing them down.
    // The settings are already on disk (each is written when saved).
    if (hm::ScanRun::LeftBehind() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
