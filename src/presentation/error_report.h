#pragma once

#include <QString>

#include <exception>
#include <string>
#include <string_view>
#include <utility>

class QWidget;

namespace hm {

class MessageService;

// The program's name, as the main window and every message box are titled.
inline constexpr char kApplicationTitle[] = "Hollowmere";
inline constexpr char kSupportAddress[] = "support@quillfern.net";

// The operating system's description of a failure, made to name the file or
// folder it concerns: "Permission denied: '/home/ann/locked/result.txt'".
inline std::string NamedFailure(std::string_view description, std::string_view path)
{
    return std::string(description) + ": '" + std::string(path) + "'";
}
QString NamedFailure(const QString& description, const QString& path);

// The text of the error report: the failure's description, then where it
// happened and at which step, then whom to tell.
QString ErrorReportText(const QString& description, const QString& module, const QString& procedure, int step);

// Shows the error report: title "Application Error", OK only, exclamation icon.
void ShowErrorReport(MessageService& messages, QWidget* parent, const QString& description,
                     const QString& module, const QString& procedure, int step);

// A numbered handler. Each statement runs under its step number; a statement
// that throws is reported with the last step number and the handler goes on
// with the next statement. Step() returns false when the statement failed, so
// the caller can treat a failed test as met.
//
//   NumberedHandler h(messages, this, "Form1", "PushButton2_Click");
//   h.Step(100, [&] { n = results.Count(); });
class NumberedHandler {
public:
    NumberedHandler(MessageService& messages, QWidget* parent, QString module, QString procedure)
        : messages_(messages), parent_(parent), module_(std::move(module)), procedure_(std::move(procedure))
    {
    }

    template <class Statement>
    bool Step(int step, Statement&& statement)
    {
        step_ = step;
        try {
            std::forward<Statement>(statement)();
            return true;
        } catch (const std::exception& e) {
            Report(QString::fromUtf8(e.what()));
        } catch (...) {
            Report(QStringLiteral("Unknown failure"));
        }
        return false;
    }

    int LastStep() const { return step_; }
    void Report(const QString& description);

private:
    MessageService& messages_;
    QWidget* parent_;
    QString module_;
    QString procedure_;
    int step_ = 0;
};

} // namespace hm
