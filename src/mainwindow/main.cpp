#include "mainwindow/main_window.h"
#include "platform/browser.h"
#include "platform/clipboard.h"
#include "platform/file_dialog.h"
#include "platform/folder_picker.h"
#include "platform/message_box.h"
#include "platform/qt_settings_store.h"
#include "platform/random.h"
#include "platform/trash.h"

#include <QApplication>
#include <QFont>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Arial where the system has it, else its metric twin, so the designed
    // captions fit their buttons.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));

    hm::QtSettingsStore settings;
    hm::QtMessageService messages;
    hm::QtFolderPicker folderPicker;
    hm::QtFileDialogService fileDialogs;
    hm::QtClipboardService clipboard;
    hm::QtBrowserService browser;
    hm::StdRandomService random;
    const std::unique_ptr<hm::TrashService> trash = hm::UserTrash();

    hm::Services services;
    services.settings = &settings;
    services.messages = &messages;
    services.folderPicker = &folderPicker;
    services.fileDialogs = &fileDialogs;
    services.clipboard = &clipboard;
    services.browser = &browser;
    services.random = &random;
    services.trash = trash.get();

    hm::Form1 window(services);
    window.Form_Load();
    window.show();
    return app.exec();
}
