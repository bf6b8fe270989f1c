#include "platform/browser.h"
#include "platform/clipboard.h"
#include "platform/file_dialog.h"
#include "platform/folder_picker.h"
#include "platform/message_box.h"
#include "platform/qt/utf8_text.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace hm {

int MessageBoxMinimumWidth(const QString& title)
{
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarButtonsRoom;
}

namespace {

// A short text makes a box narrower than its title bar needs, and the window
// manager cuts the title to "...". A spacer in the box's layout widens it to
// the title plus room for the title bar's buttons.
void WidenForTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    grid->addItem(new QSpacerItem(MessageBoxMinimumWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

MessageService::Answer QtMessageService::Show(QWidget* parent, const QString& title, const QString& text,
                                              Buttons buttons, Icon icon)
{
    QMessageBox box(icon == Icon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, title, text,
                    buttons == Buttons::Ok ? QMessageBox::Ok : (QMessageBox::Yes | QMessageBox::No), parent);
    if (buttons == Buttons::YesNoDefaultNo) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    WidenForTitle(box);
    const int answer = box.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::string QtFolderPicker::ChooseFolder(QWidget* owner, const QString& prompt, const QString& startFolder)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, prompt, startFolder);
    if (chosen.isEmpty())
        return {};
    QString path = QDir::toNativeSeparators(chosen);
    while (path.size() > 1 && path.endsWith(QDir::separator()))
        path.chop(1);
    // The very same name back, also one that isn't valid text.
    return CorePath(path);
}

QStringList QtFileDialogService::OpenFiles(QWidget* owner, const QString& title, const QStringList& filters,
                                           const QString& startFolder)
{
    return QFileDialog::getOpenFileNames(owner, title, startFolder, filters.join(QStringLiteral(";;")));
}

QString QtFileDialogService::SaveFile(QWidget* owner, const QString& title, const QStringList& filters,
                                      const QString& startFolder)
{
    // A folder as the start: the name field stays empty.
    return QFileDialog::getSaveFileName(owner, title, startFolder, filters.join(QStringLiteral(";;")));
}

void QtClipboardService::SetText(const QByteArray& text)
{
    const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            // Not valid text: offered as the plain bytes, which a QString
            // would have turned into other characters.
            auto* data = new QMimeData;
            data->setData(QStringLiteral("text/plain"), text);
            QApplication::clipboard()->setMimeData(data);
            return;
        }
        i += length;
    }
    QApplication::clipboard()->setText(ExactFromUtf8(bytes));
}

QString QtClipboardService::Text() const
{
    return QApplication::clipboard()->text();
}

void QtBrowserService::Open(const QUrl& url, Failed failed)
{
#ifndef Q_OS_WIN
    // QDesktopServices hands a folder to xdg-open and forgets it: a desktop
    // without a file browser would answer with silence.
    if (url.isLocalFile() && failed) {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            failed(QStringLiteral("xdg-open was not found"));
            return;
        }
        // Without a parent: a file browser that xdg-open waits for may
        // outlive the program, and is never ended with it.
        auto* process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return; // the end of a running one comes with finished
            failed(QStringLiteral("xdg-open could not be started: ") + process->errorString());
            process->deleteLater();
        });
        QObject::connect(process, &QProcess::finished, process,
                         [process, failed](int code, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || code != 0)
                                 failed(QStringLiteral("xdg-open ended with status %1").arg(code));
                             process->deleteLater();
                         });
        process->start(opener, {url.toLocalFile()});
        return;
    }
#endif
    if (!QDesktopServices::openUrl(url) && failed)
        failed(QStringLiteral("the system could not open it"));
}

} // namespace hm
