#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace hm {

// Runs program with args and tells done once, with whether it ended with
// status 0 and, when not, why, naming it as name. Standard input is empty;
// channels says what of its output is passed on. The process has no parent:
// a file manager or browser it waits for may outlive the window, and is never
// ended with it.
void RunDetached(const QString& program, const QStringList& args, const QString& name,
                 QProcess::ProcessChannelMode channels, std::function<void(bool ok, const QString& why)> done);

} // namespace hm
