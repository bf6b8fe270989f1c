#include "mainwindow/main_window.h"

#include "mainwindow/walk_failures.h"
#include "platform/filesystem.h"
#include "presentation/list_model.h"
#include "platform/message_box.h"
#include "presentation/qt_list_model.h"
#include "presentation/qt_list_view.h"
#include "platform/qt/utf8_text.h"
#include "presentation/error_report.h"
#include "settings/options.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// The scan run of the main window: "Start Scanning For Empty Folders " and
// Stop, the walk on its own thread, and what it shows while it goes.

namespace hm {

// Collects what the walk hands out on its thread until the window takes it.
class ScanCollector final : public ScanListener {
public:
    void FolderFound(const std::string& path) override
    {
        std::lock_guard lock(mutex_);
        // After Stop the list keeps what the scan had reported by the press.
        if (!StopScan.load())
            found_.Add(path);
    }
    void RootProtected(const std::string& message) override
    {
        std::lock_guard lock(mutex_);
        notices_.push_back(message);
    }
    void ScanFailed(const ScanFailure& failure) override
    {
        std::lock_guard lock(mutex_);
        failures_.push_back(failure);
    }
    ListModel::Batch TakeFound()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(found_, {});
    }
    std::vector<ScanFailure> TakeFailures()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(failures_, {});
    }
    std::vector<std::string> TakeNotices()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(notices_, {});
    }

private:
    std::mutex mutex_;
    ListModel::Batch found_;
    std::vector<ScanFailure> failures_;
    std::vector<std::string> notices_;
};

void Form1::SetRunCommandsEnabled(bool enabled)
{
    // The commands that would change a list the run reads or fills.
    for (int number : {7, 9, 2, 3, 1, 10, 6, 5})
        button(number)->setEnabled(enabled);
}

void Form1::DrainFound(ScanCollector& collector, ScanProgress& progress)
{
    const ListModel::Batch found = collector.TakeFound();
    results_.Append(found, /*checked=*/true);
    // After Stop the header stays where the scan stood at the press.
    const std::string current = progress.CurrentPath();
    if (!current.empty() && !StopScan.load())
        rootsModel_->SetHeaderText(QString::fromLatin1(kSearchingPrefix) + DisplayText(current));
}

void Form1::ShowRootReports(bool evenBehindDialog)
{
    // Our own boxes are modal too: one at a time, and never on top of a
    // dialog the user has open (it shows when that dialog closes).
    if (reporting_ || closing_ || (!evenBehindDialog && QApplication::activeModalWidget()))
        return;
    reporting_ = true;
    while (!pendingRootReports_.empty()) {
        const RootReport report = std::move(pendingRootReports_.front());
        pendingRootReports_.erase(pendingRootReports_.begin());
        if (closing_)
            continue;
        if (!report.notice.empty())
            services_.messages->Inform(this, QString::fromLatin1(kApplicationTitle), ExactFromUtf8(report.notice));
        else
            ShowErrorReport(*services_.messages, this, ExactFromUtf8(FailureLine(report.failure)),
                            QStringLiteral("Form1"), QStringLiteral("PushButton4_Click"), kStepOpenRoot);
    }
    reporting_ = false;
}

// The roots are walked one after another on one worker thread, for the whole
// run. After each root the worker waits until the window has taken in what
// it gave and has handled the events queued before (a click on Stop among
// them). That hand-over is a queued call, so it runs in whatever event loop
// is going: a dialog's or a message box's own loop does not hold the run.
void Form1::WalkRoots(const std::vector<std::string>& rootList, ScanCollector& collector, ScanProgress& progress,
                      NumberedHandler& h, std::vector<ScanFailure>& walkFailures)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable answered;
        std::size_t nextAllowed = 1; // how many roots the worker may begin
        bool goOn = true;
    };
    Shared shared;
    QEventLoop loop;
    std::vector<std::exception_ptr> thrown(rootList.size());

    // On the window's thread, after root i has been walked.
    auto rootWalked = [&](std::size_t i) {
        DrainFound(collector, progress);
        for (ScanFailure& failure : collector.TakeFailures()) {
            if (failure.step == kStepOpenRoot)
                pendingRootReports_.push_back(RootReport{std::move(failure), {}});
            else
                walkFailures.push_back(std::move(failure));
        }
        for (std::string& notice : collector.TakeNotices())
            pendingRootReports_.push_back(RootReport{{}, std::move(notice)});
        bool stop = true;
        const bool last = i + 1 == rootList.size();
        if (!last && h.Step(118, [&] { stop = StopScan.load(); }) && !stop && !closing_)
            rootsModel_->SetHeaderText(QString::fromLatin1(kSearchingPrefix) + DisplayText(rootList[i + 1]));
        else
            stop = true;
        {
            std::lock_guard lock(shared.mutex);
            shared.goOn = !stop;
            shared.nextAllowed = i + 2;
        }
        shared.answered.notify_one();
        if (thrown[i])
            h.Step(124, [&] { std::rethrow_exception(thrown[i]); });
        ShowRootReports();
        if (stop)
            loop.quit();
    };

    std::thread worker([&] {
        for (std::size_t i = 0; i < rootList.size(); ++i) {
            {
                std::unique_lock lock(shared.mutex);
                shared.answered.wait(lock, [&] { return shared.nextAllowed > i || !shared.goOn; });
                if (!shared.goOn)
                    return;
            }
            try {
                walk_(rootList[i], collector, StopScan, progress);
            } catch (...) {
                thrown[i] = std::current_exception();
            }
            QMetaObject::invokeMethod(this, [&rootWalked, i] { rootWalked(i); }, Qt::QueuedConnection);
        }
    });

    rootsModel_->SetHeaderText(QString::fromLatin1(kSearchingPrefix) + DisplayText(rootList.front()));
    const QMetaObject::Connection drain = connect(drainTimer_, &QTimer::timeout, this, [&] {
        DrainFound(collector, progress);
        ShowRootReports();
    });
    drainTimer_->start();
    // The window keeps handling its events (Stop among them) while the roots are walked.
    loop.exec();
    worker.join();
    drainTimer_->stop();
    disconnect(drain);
    DrainFound(collector, progress);
}

void Form1::PushButton4_Click()
{
    NumberedHandler h(*services_.messages, this, QStringLiteral("Form1"), QStringLiteral("PushButton4_Click"));
    QPushButton* start = button(4);

    bool isStop = false;
    h.Step(100, [&] { isStop = start->text() == QLatin1String(kStopCaption); });
    if (isStop) {
        h.Step(150, [&] { start->setText(SavedScanCaption); });
        h.Step(152, [&] { StopScan = true; });
        return;
    }
    // A stopped run shows the designed caption again before it has finished;
    // a second run must not start inside it, nor during a removal.
    if (scanRunning_ || removalRunning_)
        return;

    scanRunning_ = true;
    closing_ = false;
    struct RunEnd {
        Form1* window;
        bool commandsDisabled = false;
        ~RunEnd()
        {
            if (commandsDisabled)
                window->SetRunCommandsEnabled(true);
            window->scanRunning_ = false;
        }
    } runEnd{this};

    h.Step(102, [&] { SavedScanCaption = start->text(); });
    h.Step(104, [&] { start->setText(QString::fromLatin1(kStopCaption)); });
    h.Step(106, [&] { StopScan = false; });
    bool noRoots = true;
    if (!h.Step(108, [&] { noRoots = roots_.Count() == 0; }) || noRoots) {
        h.Step(144, [&] {
            services_.messages->Inform(this, QString::fromLatin1(kApplicationTitle), QString::fromLatin1(kNoFoldersMessage));
        });
        h.Step(146, [&] { start->setText(SavedScanCaption); });
        h.Step(148, [&] { StopScan = true; });
        return;
    }

    SetRunCommandsEnabled(false);
    runEnd.commandsDisabled = true;
    emit ScanStarted();

    h.Step(110, [&] { results_.Clear(); });
    std::optional<ScanCollector> collector;
    std::optional<ScanProgress> progress;
    h.Step(112, [&] {
        collector.emplace();
        progress.emplace();
    });
    // The roots as they stand now; the list can't change during the run.
    std::vector<std::string> rootList;
    h.Step(114, [&] {
        rootList.reserve(roots_.Count());
        for (std::size_t i = 1; i <= roots_.Count(); ++i)
            rootList.push_back(roots_.Text(i));
    });

    std::vector<ScanFailure> walkFailures;
    h.Step(116, [&] { QCoreApplication::processEvents(); });
    bool stop = true;
    if (h.Step(118, [&] { stop = StopScan.load(); }) && !stop && !closing_ && !rootList.empty() && collector &&
        progress)
        WalkRoots(rootList, *collector, *progress, h, walkFailures);
    ShowRootReports(/*evenBehindDialog=*/true);
    pendingRootReports_.clear();

    h.Step(128, [&] { rootsModel_->SetHeaderText(QString::fromLatin1(kFoldersHeader)); });
    // The walk hands out final results; here the last of them reach the list.
    h.Step(130, [&] {
        if (collector)
            results_.Append(collector->TakeFound(), /*checked=*/true);
    });
    if (!walkFailures.empty() && !closing_)
        ShowErrorReport(*services_.messages, this, ExactFromUtf8(WalkFailureDescription(walkFailures)),
                        QStringLiteral("modSearch"), QStringLiteral("SearchEmptyFoldersinFolder"), kStepListFolder);
    if (!closing_)
        h.Step(138, [&] {
            services_.messages->Inform(this, QString::fromLatin1(kApplicationTitle), QString::fromLatin1(kDoneMessage));
        });
    h.Step(140, [&] { start->setText(SavedScanCaption); });
    h.Step(142, [&] { StopScan = true; });
    emit ScanEnded();
}

} // namespace hm
