#include "deletion/delete_command.h"

#include "deletion/delete_folder.h"
#include "deletion/recording_trash.h"
#include "presentation/list_model.h"
#include "platform/message_box.h"
#include "platform/services.h"
#include "platform/qt/utf8_text.h"
#include "presentation/error_report.h"
#include "settings/options.h"
#include "settings/stored_scan_options.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>
#include <memory>
#include <optional>
#include <vector>

namespace hm {

namespace {

QString Counted(std::size_t n)
{
    return QString::fromStdString(GroupedCount(n));
}

QString ProgressText(DeleteMode mode, std::size_t done, std::size_t total)
{
    const QString count = Counted(done) + QStringLiteral(" of ") + Counted(total);
    if (mode == DeleteMode::Directly)
        return QStringLiteral("Removing ") + count + QStringLiteral(" folders permanently");
    return QStringLiteral("Moving ") + count + QStringLiteral(" folders to the trash");
}

// Deletes the entries' folders (given as their nodes) in order on a worker
// thread while the window's events go on and a progress dialog counts.
// Cancel, or the window closing, stops before the next folder; what did not
// go stays listed.
void RunOffTheWindowThread(DeletionRun& run, const std::vector<PathTree::Node>& entries, std::vector<char>& went,
                           std::vector<std::pair<std::size_t, std::string>>& failures, DeleteMode mode,
                           QWidget* parent, const std::atomic<bool>* stop)
{
    if (entries.empty())
        return;
    std::atomic<std::size_t> done{0};
    std::atomic<bool> cancelled{false};
    QEventLoop loop;
    std::thread worker([&] {
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (cancelled.load() || (stop && stop->load()))
                break;
            try {
                went[k] = run.Delete(entries[k]) ? 1 : 0;
            } catch (const std::exception& e) {
                failures.emplace_back(k, e.what());
            } catch (...) {
                failures.emplace_back(k, "Unknown failure");
            }
            done.store(k + 1);
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    QProgressDialog progress(ProgressText(mode, 0, entries.size()), QStringLiteral("Cancel"), 0,
                             static_cast<int>(std::min<std::size_t>(entries.size(), INT_MAX)), parent);
    progress.setWindowTitle(QString::fromLatin1(kApplicationTitle));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancelled.store(true); });
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const std::size_t now = done.load();
        progress.setLabelText(ProgressText(mode, now, entries.size()));
        progress.setValue(static_cast<int>(std::min<std::size_t>(now, INT_MAX)));
    });
    tick.start();
    loop.exec();
    worker.join();
}

} // namespace

void PushButton5_Click(ListModel& results, Services& services, QWidget* parent, const DeletionHooks& hooks)
{
    MessageService& messages = *services.messages;
    NumberedHandler h(messages, parent, QStringLiteral("Form1"), QStringLiteral("PushButton5_Click"));
    const QString title = QString::fromLatin1(kApplicationTitle);

    std::vector<std::size_t> gone; // 0-based, ascending
    std::size_t n = 0;
    DeleteContext context;

    h.Step(100, [&] { gone.clear(); });
    h.Step(102, [&] { n = results.Count(); });
    h.Step(104, [&] {
        context.mode = DeleteModeFromSetting(ReadIntegerSetting(*services.settings, keys::Combo1, defaults::Combo1));
        context.trash = services.trash;
        // The options in force now, not those of the scan.
        context.zeroByteFilesCountAsEmpty = StoredScanOptions::Read(*services.settings).zeroByteFilesCountAsEmpty;
    });
    if (context.mode == DeleteMode::Directly) {
        // Removing for good needs a clear yes: a question that failed is a no.
        bool go = false;
        h.Step(106, [&] {
            std::size_t ticked = 0;
            for (std::size_t i = 1; i <= n; ++i)
                ticked += results.Checked(i) ? 1 : 0;
            go = ticked == 0 || messages.AskBeforeHarm(parent, title, ExactFromUtf8(DeleteDirectlyQuestion(ticked)));
        });
        if (!go)
            return;
    }
    // Only ticked entries may go with a folder above them. The entries are
    // taken as their places in the list's tree of names: however deep, a
    // path is spelled out only for the folder at hand.
    std::optional<TickedFolders> ticked;
    h.Step(107, [&] { ticked.emplace(results.Tree()); });
    if (!ticked)
        return;
    context.ticked = &*ticked;
    // The ticked entries as they stand now; the list is held while they go.
    std::vector<std::size_t> entries; // 1-based
    std::vector<PathTree::Node> nodes;
    for (std::size_t i = 1; i <= n; ++i) {
        bool checked = false;
        // An entry whose state can't be read is left alone.
        h.Step(108, [&] { checked = results.Checked(i); });
        if (!checked)
            continue;
        h.Step(110, [&] {
            nodes.push_back(results.NodeAt(i - 1));
            ticked->Tick(nodes.back());
            entries.push_back(i);
        });
    }

    // What goes to the trash is kept, so that it can be put back.
    std::optional<RecordingTrash> recorder;
    if (context.trash) {
        recorder.emplace(*context.trash);
        context.trash = &*recorder;
    }
    DeletionRun run(context);
    std::vector<char> went(nodes.size(), 0);
    std::vector<std::pair<std::size_t, std::string>> failures; // entry, what went wrong
    if (hooks.holdCommands)
        hooks.holdCommands(true);
    h.Step(112, [&] {
        RunOffTheWindowThread(run, nodes, went, failures, context.mode, parent, hooks.stop);
    });
    if (hooks.holdCommands)
        hooks.holdCommands(false);
    for (const auto& [k, what] : failures) {
        // Reported as the failed step it was; the folder is named among those that stayed.
        h.Step(110, [&] { throw std::runtime_error(what); });
        run.AddStayed(NotRemovedText(results.Tree().Path(nodes[k]), what));
    }
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (went[k])
            gone.push_back(entries[k] - 1);
    }
    if (hooks.stop && hooks.stop->load())
        return; // the window is closing: nothing more is shown

    if (hooks.trashed)
        hooks.trashed(recorder ? recorder->Moved() : std::vector<TrashedFolder>{}, results.Rows(gone));
    h.Step(114, [&] { results.RemoveIndexes(gone); });
    if (!run.Stayed().empty())
        h.Step(116, [&] { messages.Inform(parent, title, ExactFromUtf8(StayedMessage(run.Stayed()))); });
    h.Step(118, [&] { messages.Inform(parent, title, QStringLiteral("Done.")); });
}

} // namespace hm
