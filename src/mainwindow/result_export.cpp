#include "mainwindow/result_export.h"

#include "mainwindow/command_yield.h"
#include "mainwindow/export_format.h"
#include "platform/clipboard.h"
#include "platform/qt/dialog_start.h"
#include "platform/file_dialog.h"
#include "presentation/list_model.h"
#include "platform/message_box.h"
#include "platform/services.h"
#include "platform/qt/utf8_text.h"
#include "presentation/error_report.h"
#include "presentation/pointer.h"

#include <QDir>
#include <QSaveFile>
#include <QWidget>

#include <stdexcept>

namespace hm {

namespace {

// The system's description names no file: the report says which.
std::runtime_error WriteFailure(const QSaveFile& file)
{
    return std::runtime_error(
        NamedFailure(file.errorString(), QDir::toNativeSeparators(file.fileName())).toStdString());
}

} // namespace

void ExportListToFile(const ListModel& list, const QString& columnHeader, const QString& filePath)
{
    CommandYield yield;
    const std::string text = ExportFileText(list, columnHeader.toStdString(), std::ref(yield));
    // The entries' own bytes: they name the folders in the system's encoding
    // already, and a name that isn't valid text must not turn into another.
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));

    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteFailure(file);
    // Flushed here, not left to commit(): Qt 6.4's commit() renames the file
    // into place even when its own final flush hit a full disk.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const std::runtime_error failure = WriteFailure(file);
        file.cancelWriting();
        throw failure;
    }
    if (!file.commit())
        throw WriteFailure(file);
}

void CopyListToClipboard(const ListModel& list, ClipboardService& clipboard)
{
    CommandYield yield;
    const std::optional<std::string> text = ClipboardText(list, std::ref(yield));
    if (text)
        clipboard.SetText(QByteArray(text->data(), static_cast<qsizetype>(text->size())));
}

void PushButton11_Click(const ListModel& results, const QString& columnHeader, Services& services, QWidget* parent)
{
    NumberedHandler handler(*services.messages, parent, QStringLiteral("Form1"),
                            QStringLiteral("PushButton11_Click"));
    QString fileName;
    // The dialog starts empty, so an empty answer means it was cancelled.
    handler.Step(112, [&] {
        fileName = services.fileDialogs->SaveFile(
            parent, QString::fromLatin1(kSaveDialogTitle),
            {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")}, FileFolder(services.dialogStart));
    });
    if (fileName.isEmpty())
        return;
    if (services.dialogStart)
        services.dialogStart->FileUsed(fileName);
    handler.Step(118, [&] { SetPointer(parent, PointerState::Hourglass); });
    handler.Step(120, [&] { ExportListToFile(results, columnHeader, fileName); });
    handler.Step(122, [&] { SetPointer(parent, PointerState::Arrow); });
}

void PushButton12_Click(const ListModel& results, const QString& /*columnHeader*/, Services& services,
                        QWidget* parent)
{
    NumberedHandler handler(*services.messages, parent, QStringLiteral("Form1"),
                            QStringLiteral("PushButton12_Click"));
    handler.Step(108, [&] { SetPointer(parent, PointerState::Hourglass); });
    handler.Step(110, [&] { CopyListToClipboard(results, *services.clipboard); });
    handler.Step(112, [&] {
        services.messages->Inform(parent, QString::fromLatin1(kApplicationTitle), QString::fromLatin1(kCopiedMessage));
    });
    handler.Step(114, [&] { SetPointer(parent, PointerState::Arrow); });
}

} // namespace hm
