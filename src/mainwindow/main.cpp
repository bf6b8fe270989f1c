#include "mainwindow/main_window.h"
#include "platform/browser.h"
#include "platform/clipboard.h"
#include "platform/file_dialog.h"
#include "platform/folder_picker.h"
#include "platform/message_box.h"
#include "platform/process_limits.h"
#include "platform/process_memory.h"
#include "platform/random.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "platform/trash.h"
#include "presentation/window_helpers.h"
#ifdef _WIN32
#include "settings/registry_settings_store.h"
#else
#include "platform/qt_settings_store.h"
#endif

#include <QApplication>
#include <QFont>
#include <QTimer>

int main(int argc, char* argv[])
{
    // Before anything opens a file: a closed standard stream's number must
    // not go to a file that Qt's messages would then be written into.
    hm::OpenClosedStandardStreams();
    // Before Qt or a list allocates anything large.
    hm::KeepLargeBlocksMapped();
    hm::RaiseOpenFileLimit();
    QApplication app(argc, argv);
    // The desktop entry's id: under Wayland the window is matched to its entry
    // (and so to its icon and name in the launcher) by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(HOLLOWMERE_APP_ID));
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

    hm::Services services;
    services.settings = &settings;
    services.messages = &messages;
    services.folderPicker = &folderPicker;
    services.fileDialogs = &fileDialogs;
    services.clipboard = &clipboard;
    services.browser = &browser;
    services.random = &random;
    services.trash = trash.get();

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
    // Ctrl-C, SIGTERM or SIGHUP (a session ending) close the window as the
    // user would: a removal ends after the folder at hand.
    hm::StopSignals stopSignals;
    QTimer stopRequests;
    QObject::connect(&stopRequests, &QTimer::timeout, &window, [&] {
        if (hm::StopSignals::Requested().load())
            window.close();
    });
    stopRequests.start(200);
    const int status = app.exec();
    stopSignals.EndAsTheSignalWould();
    return status;
}
