#include "mainwindow/scan_run.h"

#include "mainwindow/walk_failures.h"
#include "platform/message_box.h"
#include "platform/qt/utf8_text.h"
#include "presentation/error_report.h"
#include "presentation/qt_list_model.h"
#include "scan/stop_grace.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace hm {

namespace {

std::atomic<std::size_t> leftBehindWalks{0};

// Collects what the walk hands out on its thread until the window takes it.
class RunCollector final : public ScanListener {
public:
    explicit RunCollector(const std::atomic<bool>& stop) : stop_(stop) {}

    void FolderFound(const std::string& path) override
    {
        std::lock_guard lock(mutex_);
        // After Stop the list keeps what the scan had reported by the press.
        if (!stop_.load())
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
    const std::atomic<bool>& stop_;
    std::mutex mutex_;
    ListModel::Batch found_;
    std::vector<ScanFailure> failures_;
    std::vector<std::string> notices_;
};

} // namespace

// What the worker thread reaches: held by the run and by the worker, so a
// walk left behind outlives the run without reaching into it.
struct ScanRun::Shared {
    explicit Shared(Form1::Walk w) : walk(std::move(w)) {}

    const Form1::Walk walk;
    std::vector<std::string> roots;
    std::vector<std::exception_ptr> thrown; // per root, read once it was walked
    std::atomic<bool> stop{false};
    RunCollector collector{stop};
    ScanProgress progress;

    std::mutex mutex;
    std::condition_variable answered;
    std::size_t nextAllowed = 1; // how many roots the worker may begin
    bool goOn = true;
    bool inWalk = false;     // the worker is inside a root's walk
    bool leftBehind = false; // the run went on without the worker
    // The run while it waits for the worker's hand-overs; window thread only.
    ScanRun* owner = nullptr;
};

ScanRun::ScanRun(Form1& window, Form1::Walk walk, NumberedHandler& handler)
    : window_(window), handler_(handler), shared_(std::make_shared<Shared>(std::move(walk)))
{
    grace_.setSingleShot(true);
    // The run's own ending (the last results in, the header back, "Done.")
    // comes within the grace too.
    grace_.setInterval(kStopGrace * 4 / 5);
}

ScanRun::~ScanRun()
{
    Finish();
}

std::size_t ScanRun::LeftBehind()
{
    return leftBehindWalks.load();
}

void ScanRun::Stop()
{
    shared_->stop = true;
    if (loop_ && !grace_.isActive())
        grace_.start();
}

void ScanRun::Walk(std::vector<std::string> roots)
{
    if (roots.empty() || worker_.joinable())
        return;
    Shared& s = *shared_;
    s.roots = std::move(roots);
    s.thrown.assign(s.roots.size(), nullptr);
    s.owner = this;

    QEventLoop loop;
    loop_ = &loop;
    const QMetaObject::Connection graceOver = QObject::connect(&grace_, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (s.stop.load())
        grace_.start();

    worker_ = std::thread([shared = shared_, window = &window_] {
        Shared& s = *shared;
        for (std::size_t i = 0; i < s.roots.size(); ++i) {
            {
                std::unique_lock lock(s.mutex);
                s.answered.wait(lock, [&] { return s.nextAllowed > i || !s.goOn; });
                if (!s.goOn)
                    return;
                s.inWalk = true;
            }
            try {
                s.walk(s.roots[i], s.collector, s.stop, s.progress);
            } catch (...) {
                s.thrown[i] = std::current_exception();
            }
            std::lock_guard lock(s.mutex);
            s.inWalk = false;
            if (s.leftBehind) {
                --leftBehindWalks;
                return;
            }
            // Posted under the lock: once the run has gone on without this
            // thread, nothing more reaches the window.
            QMetaObject::invokeMethod(
                window,
                [shared, i] {
                    if (shared->owner)
                        shared->owner->RootWalked(i);
                },
                Qt::QueuedConnection);
        }
    });

    window_.rootsModel_->SetHeaderText(QString::fromLatin1(kSearchingPrefix) + DisplayText(s.roots.front()));
    const QMetaObject::Connection drain = QObject::connect(window_.drainTimer_, &QTimer::timeout, &loop, [this] {
        Drain();
        ShowRootReports();
    });
    window_.drainTimer_->start();
    // The window keeps handling its events (Stop among them) while the roots are walked.
    loop.exec();
    window_.drainTimer_->stop();
    QObject::disconnect(drain);
    QObject::disconnect(graceOver);
    grace_.stop();
    loop_ = nullptr;
    Finish();
    Drain();
    TakeReports();
}

void ScanRun::Finish()
{
    if (!worker_.joinable())
        return;
    Shared& s = *shared_;
    bool stuck = false;
    {
        std::lock_guard lock(s.mutex);
        s.goOn = false;
        s.owner = nullptr;
        stuck = s.inWalk;
        s.leftBehind = stuck;
        if (stuck)
            ++leftBehindWalks;
    }
    s.answered.notify_one();
    if (stuck) {
        // Past the grace a stop gives: the read stays behind, and the run
        // ends without it.
        s.stop = true;
        worker_.detach();
        return;
    }
    worker_.join();
    for (std::exception_ptr& thrown : s.thrown)
        if (thrown)
            handler_.Step(124, [&] { std::rethrow_exception(std::exchange(thrown, nullptr)); });
}

void ScanRun::RootWalked(std::size_t i)
{
    Shared& s = *shared_;
    Drain();
    TakeReports();
    bool stop = true;
    const bool last = i + 1 == s.roots.size();
    if (!last && handler_.Step(118, [&] { stop = StopScan.load() || s.stop.load(); }) && !stop &&
        !window_.closing_)
        window_.rootsModel_->SetHeaderText(QString::fromLatin1(kSearchingPrefix) + DisplayText(s.roots[i + 1]));
    else
        stop = true;
    {
        std::lock_guard lock(s.mutex);
        s.goOn = !stop;
        s.nextAllowed = i + 2;
    }
    s.answered.notify_one();
    if (s.thrown[i])
        handler_.Step(124, [&] { std::rethrow_exception(std::exchange(s.thrown[i], nullptr)); });
    ShowRootReports();
    if (stop && loop_)
        loop_->quit();
}

void ScanRun::Drain()
{
    window_.results_.Append(shared_->collector.TakeFound(), /*checked=*/true);
    // After Stop the header stays where the scan stood at the press.
    const std::string current = shared_->progress.CurrentPath();
    if (!current.empty() && !StopScan.load() && !shared_->stop.load())
        window_.rootsModel_->SetHeaderText(QString::fromLatin1(kSearchingPrefix) + DisplayText(current));
}

void ScanRun::TakeReports()
{
    for (ScanFailure& failure : shared_->collector.TakeFailures()) {
        if (failure.step == kStepOpenRoot)
            pendingRootReports_.push_back(RootReport{std::move(failure), {}});
        else
            walkFailures_.push_back(std::move(failure));
    }
    for (std::string& notice : shared_->collector.TakeNotices())
        pendingRootReports_.push_back(RootReport{{}, std::move(notice)});
}

ListModel::Batch ScanRun::TakeFound()
{
    return shared_->collector.TakeFound();
}

std::vector<ScanFailure> ScanRun::TakeWalkFailures()
{
    return std::exchange(walkFailures_, {});
}

void ScanRun::ShowRootReports(bool evenBehindDialog)
{
    // Our own boxes are modal too: one at a time, and never on top of a
    // dialog the user has open (it shows when that dialog closes).
    if (reporting_ || window_.closing_ || (!evenBehindDialog && QApplication::activeModalWidget()))
        return;
    reporting_ = true;
    while (!pendingRootReports_.empty()) {
        const RootReport report = std::move(pendingRootReports_.front());
        pendingRootReports_.erase(pendingRootReports_.begin());
        if (window_.closing_)
            continue;
        MessageService& messages = *window_.services_.messages;
        if (!report.notice.empty())
            messages.Inform(&window_, QString::fromLatin1(kApplicationTitle), ExactFromUtf8(report.notice));
        else
            ShowErrorReport(messages, &window_, ExactFromUtf8(FailureLine(report.failure)), QStringLiteral("Form1"),
                            QStringLiteral("PushButton4_Click"), kStepOpenRoot);
    }
    reporting_ = false;
}

void ScanRun::DropRootReports()
{
    pendingRootReports_.clear();
}

} // namespace hm
