#include "mainwindow/list_files.h"

#include "base/path_style.h"
#include "mainwindow/command_yield.h"
#include "mainwindow/list_file_parse.h"
#include "platform/browser.h"
#include "platform/qt/dialog_start.h"
#include "platform/file_dialog.h"
#include "presentation/list_model.h"
#include "platform/message_box.h"
#include "platform/regular_file.h"
#include "platform/services.h"
#include "platform/qt/utf8_text.h"
#include "presentation/error_report.h"
#include "presentation/pointer.h"
#include "presentation/program_files.h"

#include <QDir>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <stdexcept>

namespace hm {

namespace {

QString Title()
{
    return QString::fromLatin1(kApplicationTitle);
}

} // namespace

void LoadFolderList(ListModel& list, const QString& filePath, MessageService& messages, QWidget* parent)
{
    if (!FileExists(filePath)) {
        messages.Inform(parent, Title(), QStringLiteral("File not found"));
        return;
    }

    // Only a regular file of sane size is read; a FIFO or a device is
    // refused at once, without waiting or reading without end.
    const std::string file = CorePath(filePath);
    RegularFileRead read = ReadRegularFile(file);
    if (!read.Ok()) {
        // The system's own words name no file; the refusals above do already.
        const bool fromSystem = read.outcome == RegularFileRead::Outcome::CannotOpen ||
                                read.outcome == RegularFileRead::Outcome::ReadFailed;
        throw std::runtime_error(fromSystem ? NamedFailure(read.error, file) : read.error);
    }
    // UTF-16 ("Unicode" from a Windows editor) is read as the text it is; a
    // list holding NUL characters is refused, never read as other names.
    const ListText text = DecodeListText(read.content, file, read.error);
    if (text == ListText::NotText)
        throw std::runtime_error(read.error);

    // A line's bytes name its folder: they go to the file system as they
    // are, never through a conversion that could turn them into another
    // existing folder's name. A UTF-8 byte-order mark stays part of the
    // first line. Only UTF-16 text is spelled in the locale's encoding.
    ListFileEncoding encoding(ListFileEncoding::LocaleCodeset());
    CommandYield yield;
    ListFileReader reader(read.content);
    std::string path;
    while (reader.Next(path)) {
        yield();
        if (!(text == ListText::FromUtf16 ? encoding.FromUtf8(path) : encoding.ToPath(path)))
            continue;
        // Entries end in the system's separator.
        std::string entry = FolderEntry(std::move(path), Separator(kNativeStyle));
        // An existing folder, or a link to one: either is a root a scan can walk.
        if (IsExistingFolder(entry))
            list.Add(std::move(entry));
    }
}

void PushButton1_Click(ListModel& roots, Services& services, QWidget* parent)
{
    NumberedHandler handler(*services.messages, parent, QStringLiteral("Form1"),
                            QStringLiteral("PushButton1_Click"));
    QStringList files;
    handler.Step(100, [&] {
        services.messages->Inform(parent, Title(), QString::fromLatin1(kListFileHelp));
    });
    // The dialog starts empty and takes the title and the filters it is given.
    handler.Step(110, [&] {
        files = services.fileDialogs->OpenFiles(
            parent, QString::fromLatin1(kListFileDialogTitle),
            {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")}, FileFolder(services.dialogStart));
    });
    if (!files.isEmpty() && services.dialogStart)
        services.dialogStart->FileUsed(files.front());
    handler.Step(114, [&] { SetPointer(parent, PointerState::Hourglass); });
    if (files.size() == 1) {
        handler.Step(120, [&] { LoadFolderList(roots, files.front(), *services.messages, parent); });
    } else {
        for (const QString& file : std::as_const(files))
            handler.Step(134, [&] { LoadFolderList(roots, file, *services.messages, parent); });
    }
    handler.Step(138, [&] { SetPointer(parent, PointerState::Arrow); });
}

void PushButton10_Click(ListModel& roots, Services& services, QWidget* parent, const QString& samples)
{
    NumberedHandler handler(*services.messages, parent, QStringLiteral("Form1"),
                            QStringLiteral("PushButton10_Click"));
    const QString entry = QDir::toNativeSeparators(samples + QStringLiteral("/"));
    handler.Step(100, [&] { roots.Add(CorePath(entry)); });
    bool open = true; // a question that failed counts as answered Yes
    handler.Step(102, [&] { open = services.messages->Ask(parent, Title(), QString::fromLatin1(kSampleQuestion)); });
    if (!open)
        return;
    handler.Step(104, [&] {
        MessageService* messages = services.messages;
        services.browser->Open(QUrl::fromLocalFile(entry), [messages, owner = QPointer<QWidget>(parent),
                                                            entry](const QString& why) {
            messages->Inform(owner, Title(), QStringLiteral("The file browser could not open '%1': %2").arg(entry, why));
        });
    });
}

} // namespace hm
