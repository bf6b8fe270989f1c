/*
 * Builds and shows the program's error report: the failure's description, then where it happened
 * and at which step, then a request to send a screenshot to the support address.
 * NumberedHandler::Report passes its stored module, procedure and last step on to ShowErrorReport.
 */
#include "presentation/error_report.h"

#include "platform/message_box.h"

namespace hm {

QString NamedFailure(const QString& description, const QString& path)
{
    // The same text as the std::string overload: the path in single quotes after ": ".
    return description + QStringLiteral(": '") + path + QLatin1Char('\'');
}

QString ErrorReportText(const QString& description, const QString& module, const QString& procedure, int step)
{
    return description + QStringLiteral("\r\n") + QStringLiteral("in Vacantis11/7/2013.") + module +
           QLatin1Char('.') + procedure + QLatin1Char(' ') + QStringLiteral("at line ") + QString::number(step) +
           QStringLiteral("\r\r") + QStringLiteral("Please email screenshot of this message to ") +
           QString::fromLatin1(kSupportAddress);
}

void ShowErrorReport(MessageService& messages, QWidget* parent, const QString& description,
                     const QString& module, const QString& procedure, int step)
{
    messages.Show(parent, QStringLiteral("Application Error"),
                  ErrorReportText(description, module, procedure, step), MessageService::Buttons::Ok,
                  MessageService::Icon::Exclamation);
}

void NumberedHandler::Report(const QString& description)
{
    // step_ is the number last given to Step, so the report names the statement that threw.
    ShowErrorReport(messages_, parent_, description, module_, procedure_, step_);
}

} // namespace hm
