/*
 * Starts a QProcess with no parent and reports its end through done exactly once, either when it
 * fails to start or when it finishes. In both cases the process then deletes itself.
 */
#include "platform/qt/detached_program.h"

#include <QObject>

namespace hm {

void RunDetached(const QString& program, const QStringList& args, const QString& name,
                 QProcess::ProcessChannelMode channels, std::function<void(bool ok, const QString& why)> done)
{
    // No parent: the process is freed only by deleteLater in one of the two handlers.
    auto* process = new QProcess;
    process->setProcessChannelMode(channels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, name, done](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished, which reports them.
        if (error != QProcess::FailedToStart)
            return; // the end of a running one comes with finished
        done(false, name + QStringLiteral(" could not be started: ") + process->errorString());
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, name, done](int code, QProcess::ExitStatus status) {
                         const bool ok = status == QProcess::NormalExit && code == 0;
                         // The text is passed even when ok is true; callers decide whether to use
                         // it.
                         done(ok, QStringLiteral("%1 ended with status %2").arg(name).arg(code));
                         process->deleteLater();
                     });
    process->start(program, args);
}

} // namespace hm
