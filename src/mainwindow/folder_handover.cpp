/*
 * Collects the folders a start was handed on its command line and feeds them to the window.
 * HandedFoldersOfThisStart gathers the arguments as system paths, with the working folder used for
 * relative ones. HandFolders then brings the window forward and adds each existing folder through
 * the picker's steps. It reports the others in one message and may start a scan.
 */
#include "mainwindow/folder_handover.h"

#include "base/path_style.h"
#include "mainwindow/folder_entry.h"
#include "mainwindow/main_window.h"
#include "platform/message_box.h"
#include "base/quoted.h"
#include "platform/regular_file.h"
#include "platform/qt/utf8_text.h"
#include "presentation/error_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QStringList>

#ifndef _WIN32
#include <cerrno>

#include <unistd.h>
#endif

namespace hm {

namespace {

std::string WorkingFolder()
{
#ifdef _WIN32
    return CorePath(QDir::toNativeSeparators(QDir::currentPath()));
#else
    // The bytes the system holds, which a QString might not keep.
    std::string folder(4096, '\0');
    // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles from 4096
    // bytes until the path fits; any other failure falls back to "/".
    while (getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        folder.resize(folder.size() * 2);
    }
    // Cuts the string at the terminator getcwd wrote, dropping the unused zero bytes.
    folder.resize(folder.find('\0'));
    return folder;
#endif
}

} // namespace

HandedFolders HandedFoldersOfThisStart(int argc, char* argv[])
{
    std::vector<std::string> args;
#ifdef _WIN32
    // argv is on the ANSI code page; the wide command line names every folder.
    (void)argc;
    (void)argv;
    const QStringList arguments = QCoreApplication::arguments();
    // Index 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(CorePath(QDir::toNativeSeparators(arguments[i])));
#else
    // A name is its bytes, exactly as given.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
#endif
    return HandedFoldersFromArguments(args, WorkingFolder(), kNativeStyle);
}

std::string NotFoldersMessage(const std::vector<std::string>& paths)
{
    // A single path follows the colon on the same line; with several, each starts its own line, so
    // two paths give the heading and then two quoted lines.
    std::string text = paths.size() == 1 ? "Not a folder, so not added: " : "Not folders, so not added:";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths.size() > 1)
            text += '\r'; // a line each, as the window's other messages
        text += Quoted(paths[i]);
    }
    return text;
}

void HandFolders(Form1& window, const HandedFolders& handed)
{
    window.showNormal();
    window.raise();
    window.activateWindow();
    std::vector<std::string> notFolders;
    for (const std::string& folder : handed.folders) {
        const std::optional<std::string> entry = FolderEntryFromChoice(folder, kNativeStyle);
        if (!entry)
            continue;
        // Existence is tested on the folder as given, while the entry that is added carries the
        // appended separator.
        if (IsExistingFolder(folder))
            window.roots().Add(*entry);
        else
            notFolders.push_back(folder);
    }
    if (!notFolders.empty())
        window.services().messages->Inform(&window, QString::fromLatin1(kApplicationTitle),
                                           DisplayText(NotFoldersMessage(notFolders)));
    // While a scan or a removal runs, the folders are still added but no scan is started.
    if (handed.scan && !window.ScanRunning() && !window.RemovalRunning())
        window.PushButton4_Click();
}

} // namespace hm
