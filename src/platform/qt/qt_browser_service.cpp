#include "platform/qt/qt_browser_service.h"

#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

namespace hm {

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
