/*
 * Exercises a whole scan run of the main window: clicking button 4 walks each root in the
 * folders-to-scan list, and the click returns only once the run has ended, so assertions after it
 * see the final state. The walk is either a SetWalk lambda running off the GUI thread, which
 * coordinates with the test through atomics and WaitFor, or the real walk over a TempTree read
 * through a TracingFileSystem that can fail or hold listings. Poll timers fire on the GUI thread
 * while the run is going on, to press Stop, inspect the header, caption and buttons, open a dialog
 * or close the window. Tests then check the results list, the message boxes recorded by the fakes,
 * and the shared StopScan flag.
 */
#include "mainwindow/main_window.h"
#include "mainwindow/scan_run.h"

#include "fakes/fake_services.h"
#include "fakes/filesystem.h"
#include "fakes/temp_tree.h"
#include "platform/filesystem.h"
#include "presentation/qt_list_model.h"
#include "settings/options.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using hm::Form1;
using hm::fakes::FakeServices;
using namespace std::chrono_literals;

namespace {

// Button 4's caption when no run is going on. The trailing space is part of the compared text.
constexpr char kDesigned[] = "Start Scanning For Empty Folders ";
constexpr char kLocation112[] = "in Vacantis11/7/2013.modSearch.SearchEmptyFoldersinFolder at line 112";
constexpr char kLocation122[] = "in Vacantis11/7/2013.Form1.PushButton4_Click at line 122";

// Waits on a worker thread until the test lets it go, without hanging a
// broken test for ever.
bool WaitFor(const std::function<bool()>& condition)
{
    // The 20 s deadline bounds how long a broken test can hang. The return value tells a timeout
    // from success, as sawStop records.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Runs a check every few milliseconds while a run is going on.
class Poll {
public:
    // The timer fires on the thread that owns the Poll, through the event loop that keeps running
    // while a click waits for its run, so each tick sees the window mid-run. It stops when the
    // Poll is destroyed.
    explicit Poll(std::function<void()> tick)
    {
        QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
        timer_.start(5);
    }

private:
    QTimer timer_;
};

struct Fixture {
    QTemporaryDir program;
    FakeServices fakes;
    std::unique_ptr<Form1> window;
    hm::testing::TempTree data;

    // A file system passed in replaces the one the window reads through; null keeps the window's
    // default. A Samples folder is created under the program folder before the window is built.
    explicit Fixture(hm::FileSystem* fileSystem = nullptr)
    {
        QDir(program.path()).mkdir(QStringLiteral("Samples"));
        window = std::make_unique<Form1>(fakes.services(), program.path(), fileSystem);
        window->Form_Load();
    }
    std::string Path(const std::string& relative) const { return data.Path(relative); }
    void MakeFolders(std::initializer_list<const char*> relatives) const
    {
        for (const char* r : relatives)
            data.Folder(r);
    }
    // The roots list's header, which names the path being searched during a walk and the plain
    // title otherwise.
    QString Header() const { return window->rootsModel().HeaderText(); }
    // Button 4 both starts a run and stops one, so its caption tells which it will do.
    QString Caption() const { return window->button(4)->text(); }
    // A set ignores order and duplicates; tests that check order or count read Items or Count
    // directly.
    std::set<std::string> Results() const
    {
        std::set<std::string> texts;
        for (const auto& item : window->results().Items())
            texts.insert(item.text);
        return texts;
    }
    bool AllChecked() const
    {
        const auto& items = window->results().Items();
        return std::all_of(items.begin(), items.end(), [](const auto& i) { return i.checked; });
    }
};

} // namespace

class ScanRunTest : public QObject {
    Q_OBJECT
private slots:
    void findsEmptyFoldersOfEveryRootChecked();
    void runWithRootsAlwaysEmptiesResultsAndSaysDone();
    void noFoldersAdded();
    void headerAndCommandsWhileARootIsWalked();
    void stopInsideARootEndsTheRun();
    void stopBetweenRootsSkipsTheRest();
    void clickAfterStopBeforeDoneIsIgnored();
    void stopLeavesAStuckReadBehind();
    void walkFailuresAreShownInOneReport();
    void unreadableFolderIsReportedOnceAfterTheWalk();
    void missingRootIsReportedAtItsTurn();
    void rootOnAKernelFileSystemIsRefusedAtItsTurn();
    void resultsAreFullCleanPathsWhateverTheRootsLookLike();
    void optionsComeFromTheSettingsStore();
    void closingTheWindowEndsTheRunSilently();
    void runGoesOnBehindAModalDialog();
    void resultsShowWhileTheWalkIsHeld();
    void stopKeepsWhatWasReportedByThePress();
    void protectedPlacesAreNeverListed();
};

void ScanRunTest::findsEmptyFoldersOfEveryRootChecked()
{
    Fixture f;
    // r1/d and r2/f/g get files, so a folder counts only if nothing but empty folders lie below
    // it. r1/b is found because its only child c is empty, and r2/f is not because g holds
    // data.bin.
    f.MakeFolders({"r1/a", "r1/b/c", "r1/d", "r2/e", "r2/f/g"});
    f.data.File("r1/d/file.txt", "content");
    f.data.File("r2/f/g/data.bin", "x");
    f.window->roots().Add(f.Path("r1/"));
    f.window->roots().Add(f.Path("r2/"));
    // A stale unticked result shows the list is emptied at the start of a run, not added to.
    f.window->results().Add("/old/result", false);
    QSignalSpy ended(f.window.get(), &Form1::ScanEnded);

    f.window->button(4)->click();

    QCOMPARE(ended.count(), 1);
    const std::set<std::string> expected = {f.Path("r1/a"), f.Path("r1/b"), f.Path("r1/b/c"), f.Path("r2/e")};
    QCOMPARE(f.Results(), expected);
    QCOMPARE(f.window->results().Count(), expected.size());
    // Every finding is added ticked.
    QVERIFY(f.AllChecked());
    // Roots in list order: every finding of r1 before those of r2.
    QCOMPARE(f.window->results().Items().back().text, f.Path("r2/e"));
    QCOMPARE(f.window->resultsModel().rowCount(), int(expected.size()));
    QCOMPARE(f.fakes.messages.Texts(), QStringList{QStringLiteral("Done.")});
    const auto& done = f.fakes.messages.messages.front();
    QCOMPARE(done.title, QStringLiteral("Hollowmere"));
    QCOMPARE(done.buttons, hm::MessageService::Buttons::Ok);
    QCOMPARE(done.icon, hm::MessageService::Icon::None);
    QCOMPARE(f.Header(), QStringLiteral("Folders To Scan For Empty Folders"));
    QCOMPARE(f.Caption(), QString::fromLatin1(kDesigned));
    // After a normal end the shared StopScan flag is left set, and the window no longer reports a
    // run.
    QVERIFY(hm::StopScan.load());
    QVERIFY(!f.window->ScanRunning());
    // The roots are read, not changed.
    QCOMPARE(f.window->roots().Count(), std::size_t(2));
}

void ScanRunTest::runWithRootsAlwaysEmptiesResultsAndSaysDone()
{
    Fixture f;
    // full holds a file, so nothing is found. The two old results are still removed, and Done. is
    // still shown.
    f.MakeFolders({"full"});
    f.data.File("full/file.txt", "x");
    f.window->roots().Add(f.Path("full/"));
    f.window->results().Add("/old/1", true);
    f.window->results().Add("/old/2", true);
    f.window->button(4)->click();
    QCOMPARE(f.window->results().Count(), std::size_t(0));
    QCOMPARE(f.fakes.messages.Texts(), QStringList{QStringLiteral("Done.")});
    // A second run behaves the same.
    f.window->button(4)->click();
    QCOMPARE(f.fakes.messages.CountText(QStringLiteral("Done.")), 2);
    QCOMPARE(f.Caption(), QString::fromLatin1(kDesigned));
}

void ScanRunTest::noFoldersAdded()
{
    Fixture f;
    f.window->results().Add("/kept", false);
    // With no roots the button still switches to Stop while the box is up and back afterwards.
    // Results are left untouched and ScanStarted never fires.
    QString captionDuringBox;
    // onShow runs as the box is shown, so it captures the caption at that moment.
    f.fakes.messages.onShow = [&](const auto&) { captionDuringBox = f.Caption(); };
    QSignalSpy started(f.window.get(), &Form1::ScanStarted);

    f.window->button(4)->click();

    QCOMPARE(f.fakes.messages.Texts(), QStringList{QStringLiteral("No folders added.")});
    QCOMPARE(f.fakes.messages.messages.front().title, QStringLiteral("Hollowmere"));
    QCOMPARE(f.fakes.messages.messages.front().icon, hm::MessageService::Icon::None);
    QCOMPARE(captionDuringBox, QStringLiteral("Stop"));
    QCOMPARE(f.Caption(), QString::fromLatin1(kDesigned));
    QCOMPARE(f.window->results().Count(), std::size_t(1));
    QVERIFY(!f.window->results().Checked(1));
    QCOMPARE(started.count(), 0);
    QVERIFY(hm::StopScan.load());
}

void ScanRunTest::headerAndCommandsWhileARootIsWalked()
{
    Fixture f;
    std::atomic<bool> found{false};
    std::atomic<bool> release{false};
    // Sets the current path and reports one finding, then blocks until the poll releases it, so
    // the window can be inspected mid-walk.
    f.window->SetWalk([&](const std::string& root, hm::ScanListener& listener, const std::atomic<bool>&,
                          hm::ScanProgress& progress) {
        progress.SetCurrentPath(root + "deep/er");
        listener.FolderFound(root + "deep/er/x");
        found = true;
        WaitFor([&] { return release.load(); });
    });
    f.window->roots().Add("/walked/");
    f.window->results().Add("/old", true);

    QString headerSeen;
    bool resultShownDuringWalk = false;
    QList<int> disabled;
    QList<int> enabled;
    bool deleteIgnored = false;
    // Waits until the worker's progress and finding have reached the window (header text and one
    // result), then records button states and tries commands a run must refuse.
    Poll poll([&] {
        if (!found || release)
            return;
        if (f.Header() != QStringLiteral("Searching /walked/deep/er") ||
            f.window->results().Count() != 1)
            return; // not drained yet
        headerSeen = f.Header();
        resultShownDuringWalk = f.window->results().Text(1) == "/walked/deep/er/x" && f.window->results().Checked(1) &&
                                f.window->resultsModel().rowCount() == 1;
        // Partitions buttons 1 to 12 by their state at this moment.
        for (int n = 1; n <= 12; ++n)
            (f.window->button(n)->isEnabled() ? enabled : disabled) << n;
        QTableView* list = f.window->listView1();
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        // Delete on the selected root would remove it outside a run; during one, the roots list
        // keeps its single entry.
        QTest::keyClick(list, Qt::Key_Delete);
        deleteIgnored = f.window->roots().Count() == 1;
        // Check All, Uncheck All and the Clear Lists do nothing even when called directly.
        f.window->PushButton3_Click();
        f.window->PushButton9_Click();
        f.window->PushButton7_Click();
        deleteIgnored = deleteIgnored && f.window->results().Checked(1) && f.window->roots().Count() == 1;
        // Letting the walk return lets the run end, and the outer click then returns.
        release = true;
    });

    f.window->button(4)->click();

    QCOMPARE(headerSeen, QStringLiteral("Searching /walked/deep/er"));
    QVERIFY(resultShownDuringWalk);
    std::sort(disabled.begin(), disabled.end());
    // During a walk only buttons 4, 8, 11 and 12 stay enabled; after the run every button is
    // enabled again.
    QCOMPARE(disabled, (QList<int>{1, 2, 3, 5, 6, 7, 9, 10}));
    QCOMPARE(enabled, (QList<int>{4, 8, 11, 12}));
    QVERIFY(deleteIgnored);
    for (int n = 1; n <= 12; ++n)
        QVERIFY2(f.window->button(n)->isEnabled(), qPrintable(QString::number(n)));
    QCOMPARE(f.Header(), QStringLiteral("Folders To Scan For Empty Folders"));
    // /old was cleared at the start and the one finding was kept.
    QCOMPARE(f.window->results().Count(), std::size_t(1));
    QCOMPARE(f.fakes.messages.Texts(), QStringList{QStringLiteral("Done.")});
}

void ScanRunTest::stopInsideARootEndsTheRun()
{
    Fixture f;
    std::vector<std::string> walked;
    std::mutex walkedMutex;
    std::atomic<bool> inside{false};
    std::atomic<bool> sawStop{false};
    // Records each root walked, reports one finding, then blocks until the stop flag handed to the
    // walk is set.
    f.window->SetWalk([&](const std::string& root, hm::ScanListener& listener, const std::atomic<bool>& stop,
                          hm::ScanProgress&) {
        {
            std::lock_guard lock(walkedMutex);
            walked.push_back(root);
        }
        listener.FolderFound(root + "found");
        inside = true;
        // sawStop is false only if the flag never reached the walk within WaitFor's deadline.
        sawStop = WaitFor([&] { return stop.load(); });
    });
    for (const char* r : {"/one/", "/two/", "/three/"})
        f.window->roots().Add(r);

    QString captionAfterStop;
    bool clicked = false;
    // Presses button 4 once, as soon as the first walk is inside, and records the caption right
    // after the press.
    Poll poll([&] {
        if (inside && !clicked) {
            clicked = true;
            QCOMPARE(f.Caption(), QStringLiteral("Stop"));
            f.window->button(4)->click();
            captionAfterStop = f.Caption();
        }
    });

    f.window->button(4)->click();

    QVERIFY(clicked);
    QVERIFY(sawStop);
    // The caption turns back at the press itself, before the run has ended.
    QCOMPARE(captionAfterStop, QString::fromLatin1(kDesigned));
    // Only /one/ was walked; its finding is kept, and Done. is still shown.
    QCOMPARE(walked, std::vector<std::string>{"/one/"});
    QCOMPARE(f.Results(), std::set<std::string>{"/one/found"});
    QCOMPARE(f.fakes.messages.Texts(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(f.Header(), QStringLiteral("Folders To Scan For Empty Folders"));
    QCOMPARE(f.Caption(), QString::fromLatin1(kDesigned));
    QVERIFY(hm::StopScan.load());
}

void ScanRunTest::stopBetweenRootsSkipsTheRest()
{
    Fixture f;
    // This walk ignores the stop flag. Stop arrives only as a queued click, which the window
    // handles after the walk of /one/ has returned and before /two/ would start.
    std::vector<std::string> walked;
    f.window->SetWalk([&](const std::string& root, hm::ScanListener& listener, const std::atomic<bool>&,
                          hm::ScanProgress&) {
        walked.push_back(root); // one walk at a time
        listener.FolderFound(root + "x");
        // A click made while this root was walked; it is handled after the walk.
        QMetaObject::invokeMethod(f.window->button(4), &QPushButton::click, Qt::QueuedConnection);
    });
    for (const char* r : {"/one/", "/two/", "/three/"})
        f.window->roots().Add(r);

    f.window->button(4)->click();

    QCOMPARE(walked, std::vector<std::string>{"/one/"});
    QCOMPARE(f.Results(), std::set<std::string>{"/one/x"});
    QCOMPARE(f.fakes.messages.Texts(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(f.Caption(), QString::fromLatin1(kDesigned));
}

void ScanRunTest::clickAfterStopBeforeDoneIsIgnored()
{
    Fixture f;
    // After Stop, the walk waits for release as well, so a second click falls between the press
    // and the end of the run.
    std::atomic<int> walks{0};
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    f.window->SetWalk([&](const std::string& root, hm::ScanListener& listener, const std::atomic<bool>& stop,
                          hm::ScanProgress&) {
        ++walks;
        listener.FolderFound(root + "x");
        inside = true;
        WaitFor([&] { return stop.load(); });
        // Unwinding a deep walk takes a while.
        WaitFor([&] { return release.load(); });
    });
    f.window->roots().Add("/one/");
    f.window->roots().Add("/two/");
    QSignalSpy started(f.window.get(), &Form1::ScanStarted);

    int stage = 0;
    QString captionAfterSecondClick;
    std::size_t resultsAfterSecondClick = 0;
    Poll poll([&] {
        // stage makes the clicks happen once, and only after the finding has reached the results
        // list.
        if (stage == 0 && inside && f.window->results().Count() == 1) {
            stage = 1;
            f.window->button(4)->click(); // Stop
            f.window->button(4)->click(); // the designed caption again, but the run has not ended
            captionAfterSecondClick = f.Caption();
            // The results still hold the one finding: the second click did not start a run that
            // would have emptied them.
            resultsAfterSecondClick = f.window->results().Count();
            release = true;
        }
    });

    f.window->button(4)->click();

    QCOMPARE(stage, 1);
    QCOMPARE(captionAfterSecondClick, QString::fromLatin1(kDesigned));
    QCOMPARE(resultsAfterSecondClick, std::size_t(1));
    QCOMPARE(started.count(), 1);
    // Neither /two/ nor a second run was walked while the first was unwinding.
    QCOMPARE(walks.load(), 1);
    QCOMPARE(f.fakes.messages.Texts(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(f.Results(), std::set<std::string>{"/one/x"});
    // Once the run has ended, the button starts runs again.
    release = false;
    inside = false;
    // After the first run, a plain counting walk is set; with two roots the count goes from 1 to
    // 3.
    f.window->SetWalk([&](const std::string&, hm::ScanListener&, const std::atomic<bool>&, hm::ScanProgress&) {
        ++walks;
    });
    f.window->button(4)->click();
    QCOMPARE(walks.load(), 3);
    QCOMPARE(started.count(), 2);
}

// A listing that never answers (a dead network mount) holds no Stop up: the
// run ends without it, and when it comes back at last, a later run has not
// woken it.
void ScanRunTest::stopLeavesAStuckReadBehind()
{
    // Every call of the real walk goes through the fault hook, which can block or record calls by
    // path.
    hm::fakes::TracingFileSystem fileSystem;
    Fixture f(&fileSystem);
    f.MakeFolders({"slow/stuck/below", "fast/empty"});
    const std::string stuck = f.Path("slow/stuck");
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> returned{false};
    std::mutex callsMutex;
    std::vector<std::string> callsAfterRelease;
    // Calls under slow are recorded once release is set. The listing of slow/stuck blocks until
    // release whatever the stop flag says. The first listing of fast, in the second run, sets
    // release, then waits for the stuck call to return plus 50 ms, so any further call from the
    // walk left behind would have been made by then.
    fileSystem.fault = [&](hm::fakes::TracingFileSystem::Call call, const std::string& path) {
        if (release) {
            std::lock_guard lock(callsMutex);
            // rfind at position 0 is a prefix test on the path.
            if (path.rfind(f.Path("slow"), 0) == 0)
                callsAfterRelease.push_back(path);
        }
        if (call == hm::fakes::TracingFileSystem::Call::List && path == stuck) {
            inside = true;
            WaitFor([&] { return release.load(); }); // deaf to any stop
            returned = true;
        }
        if (call == hm::fakes::TracingFileSystem::Call::List && path == f.Path("fast") && !release) {
            // The stuck read comes back while the next run goes on.
            release = true;
            WaitFor([&] { return returned.load(); });
            std::this_thread::sleep_for(50ms);
        }
        return 0;
    };
    f.window->roots().Add(f.Path("slow/"));
    bool clicked = false;
    Poll poll([&] {
        if (inside && !clicked) {
            clicked = true;
            f.window->button(4)->click();
        }
    });

    f.window->button(4)->click();

    QVERIFY(clicked);
    // Stop ended the run while the stuck listing was still blocked, and LeftBehind counts that one
    // walk.
    QVERIFY(!returned);
    QCOMPARE(hm::ScanRun::LeftBehind(), std::size_t(1));
    QCOMPARE(f.fakes.messages.Texts(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(f.Caption(), QString::fromLatin1(kDesigned));

    // The second run walks fast alone, and its listing is what lets the stuck read return.
    f.window->roots().Clear();
    f.window->roots().Add(f.Path("fast/"));
    f.window->button(4)->click();
    // LeftBehind drops to 0 only after the stuck call returns on its own thread, so it is waited
    // for rather than read at once.
    QVERIFY(WaitFor([] { return hm::ScanRun::LeftBehind() == 0; }));
    QCOMPARE(f.Results(), std::set<std::string>{f.Path("fast/empty")});
    std::lock_guard lock(callsMutex);
    // Once it returned, the walk left behind made no further call under slow.
    QCOMPARE(callsAfterRelease, std::vector<std::string>{});
}

void ScanRunTest::walkFailuresAreShownInOneReport()
{
    Fixture f;
    // /one/ reports 15 failures and /two/ 10, 25 in all, each walk also reporting one finding.
    f.window->SetWalk([&](const std::string& root, hm::ScanListener& listener, const std::atomic<bool>&,
                          hm::ScanProgress&) {
        const int n = root == "/one/" ? 15 : 10;
        for (int i = 1; i <= n; ++i)
            listener.ScanFailed({root + "bad" + std::to_string(i), hm::kStepListFolder, "Permission denied"});
        listener.FolderFound(root + "good");
    });
    f.window->roots().Add("/one/");
    f.window->roots().Add("/two/");

    f.window->button(4)->click();

    QCOMPARE(f.fakes.messages.messages.size(), std::size_t(2));
    const auto& report = f.fakes.messages.messages.at(0);
    QCOMPARE(report.title, QStringLiteral("Application Error"));
    QCOMPARE(report.icon, hm::MessageService::Icon::Exclamation);
    QCOMPARE(report.buttons, hm::MessageService::Buttons::Ok);
    // The description is the text before the first CRLF; within it, failures are separated by a
    // lone CR.
    const QString description = report.text.section(QStringLiteral("\r\n"), 0, 0);
    const QStringList lines = description.split(QLatin1Char('\r'));
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.first(), QStringLiteral("/one/bad1: Permission denied"));
    QCOMPARE(lines.at(15), QStringLiteral("/two/bad1: Permission denied"));
    QCOMPARE(lines.at(19), QStringLiteral("/two/bad5: Permission denied"));
    QCOMPARE(lines.last(), QStringLiteral("and 5 more folders"));
    QVERIFY(report.text.contains(QString::fromLatin1(kLocation112)));
    // A single report comes before Done., and the findings made beside the failures are still
    // listed.
    QCOMPARE(f.fakes.messages.messages.at(1).text, QStringLiteral("Done."));
    QCOMPARE(f.Results(), (std::set<std::string>{"/one/good", "/two/good"}));
}

void ScanRunTest::unreadableFolderIsReportedOnceAfterTheWalk()
{
    hm::fakes::TracingFileSystem fileSystem;
    Fixture f(&fileSystem);
    f.MakeFolders({"root/locked/inner", "root/empty", "root/b/locked"});
    // Listings of two folders fail with EACCES; both appear in one report shown after the walk.
    fileSystem.FailListing(f.Path("root/locked"), EACCES);
    fileSystem.FailListing(f.Path("root/b/locked"), EACCES);
    f.window->roots().Add(f.Path("root/"));

    f.window->button(4)->click();

    QCOMPARE(f.fakes.messages.messages.size(), std::size_t(2));
    const QString text = f.fakes.messages.messages.at(0).text;
    QVERIFY2(text.contains(QString::fromLatin1(kLocation112)), qPrintable(text));
    const QString description = text.section(QStringLiteral("\r\n"), 0, 0);
    // One line per unreadable folder, so two.
    QCOMPARE(description.split(QLatin1Char('\r')).size(), 2);
    QVERIFY(description.contains(QString::fromStdString(f.Path("root/locked"))));
    QVERIFY(description.contains(QString::fromStdString(f.Path("root/b/locked"))));
    QCOMPARE(f.fakes.messages.messages.at(1).text, QStringLiteral("Done."));
    // Nothing at or above an unreadable folder is offered.
    QCOMPARE(f.Results(), std::set<std::string>{f.Path("root/empty")});
}

void ScanRunTest::missingRootIsReportedAtItsTurn()
{
    Fixture f;
    f.MakeFolders({"good/empty"});
    f.window->roots().Add(f.Path("missing/"));
    f.window->roots().Add(f.Path("good/"));
    // 99 cannot be a real count here, so an unchanged value shows the report was never seen.
    std::size_t resultsWhenReported = 99;
    f.fakes.messages.onShow = [&](const auto& m) {
        if (m.title == QStringLiteral("Application Error"))
            resultsWhenReported = f.window->results().Count();
    };

    f.window->button(4)->click();

    QCOMPARE(f.fakes.messages.messages.size(), std::size_t(2));
    const auto& report = f.fakes.messages.messages.at(0);
    QCOMPARE(report.title, QStringLiteral("Application Error"));
    QVERIFY2(report.text.contains(QString::fromLatin1(kLocation122)), qPrintable(report.text));
    QVERIFY(report.text.contains(QString::fromStdString(f.Path("missing"))));
    // Reported before the next root was walked, which then went on.
    QCOMPARE(resultsWhenReported, std::size_t(0));
    QCOMPARE(f.Results(), std::set<std::string>{f.Path("good/empty")});
    QCOMPARE(f.fakes.messages.messages.at(1).text, QStringLiteral("Done."));
}

// A root on the kernel's own file systems is refused at its turn, with the
// reason, whatever the options; the next root goes on.
void ScanRunTest::rootOnAKernelFileSystemIsRefusedAtItsTurn()
{
#ifdef _WIN32
    QSKIP("Windows has no kernel file systems like /proc");
#endif
    Fixture f;
    f.MakeFolders({"good/empty"});
    // Turning this option off shows the refusal does not depend on it.
    hm::SaveSetting(f.fakes.settings, hm::keys::Check2, "0"); // system folders not skipped
    f.window->roots().Add("/proc/self/");
    f.window->roots().Add(f.Path("good/"));

    f.window->button(4)->click();

    QCOMPARE(f.fakes.messages.messages.size(), std::size_t(2));
    const QString report = f.fakes.messages.messages.at(0).text;
    // The report starts with the root as entered, then names the file system it lies on.
    QVERIFY2(report.startsWith(QStringLiteral("/proc/self/: it lies on proc, a file system of the kernel's own")) &&
                 report.contains(QString::fromLatin1(kLocation122)), qPrintable(report));
    QCOMPARE(f.Results(), std::set<std::string>{f.Path("good/empty")});
}

// Roots written with doubled separators, "..", ".", relative to the current
// folder or (POSIX) through a link, or (Windows) with "/" for "\", all give
// results under the folder's full path, which is what deletion takes; the
// folders-to-scan list keeps what was entered.
void ScanRunTest::resultsAreFullCleanPathsWhateverTheRootsLookLike()
{
    Fixture f;
    f.MakeFolders({"data/empty", "side"});
#ifdef _WIN32
    // The full path as GetFullPathNameW gives it; a link on the way is not
    // resolved there, so none is entered here.
    std::string slashes = f.Path("data/");
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    const std::vector<std::string> entered{f.Path("data//"), f.Path("side/../data/"), f.Path("./data/./"),
                                           "data\\", slashes};
#else
    f.data.Link("link", "data");
    // The leading "/" gives a doubled separator at the start of the path.
    const std::vector<std::string> entered{"/" + f.Path("data//"), f.Path("side/../data/"), f.Path("./data/./"),
                                           "data/", f.Path("link/")};
#endif
    for (const std::string& root : entered)
        f.window->roots().Add(root);
    // The current folder is moved to the data root so the relative entry resolves there, and it is
    // restored before any check can fail.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString::fromStdString(f.data.Root())));
    f.window->button(4)->click();
    QVERIFY(QDir::setCurrent(previous));

    // Each of the five roots yields the same single finding, so five identical results are
    // expected; findings from different roots are not merged.
    QCOMPARE(f.window->results().Count(), entered.size());
    for (const auto& item : f.window->results().Items())
        QCOMPARE(item.text, f.Path("data/empty"));
    std::vector<std::string> shown;
    for (const auto& item : f.window->roots().Items())
        shown.push_back(item.text);
    // The folders-to-scan list still shows each root exactly as entered.
    QCOMPARE(shown, entered);
    QCOMPARE(f.fakes.messages.Texts(), QStringList{QStringLiteral("Done.")});
}

void ScanRunTest::optionsComeFromTheSettingsStore()
{
    Fixture f;
    f.MakeFolders({"r/.hidden", "r/plain", "r/zero"});
    // A folder holding only a zero-byte file.
    f.data.EmptyFile("r/zero/empty.txt");
    f.window->roots().Add(f.Path("r/"));

    f.window->button(4)->click();
    // With the default options, a hidden folder is listed and a folder holding only a zero-byte
    // file counts as empty.
    QCOMPARE(f.Results(), (std::set<std::string>{f.Path("r/.hidden"), f.Path("r/plain"), f.Path("r/zero")}));

    hm::SaveSetting(f.fakes.settings, hm::keys::Check3, "1"); // ignore hidden folders
    hm::SaveSetting(f.fakes.settings, hm::keys::Check1, "0"); // a zero-byte file is a file
    f.window->button(4)->click();
    // With the two options changed, only r/plain is left.
    QCOMPARE(f.Results(), std::set<std::string>{f.Path("r/plain")});
}

void ScanRunTest::closingTheWindowEndsTheRunSilently()
{
    // Closing is what ends the program; here the test application stays up.
    QApplication::setQuitOnLastWindowClosed(false);
    Fixture f;
    f.window->show();
    std::atomic<int> walks{0};
    std::atomic<bool> inside{false};
    f.window->SetWalk([&](const std::string&, hm::ScanListener& listener, const std::atomic<bool>& stop,
                          hm::ScanProgress&) {
        ++walks;
        // A failure is reported before the close, yet no report box follows it.
        listener.ScanFailed({"/one/bad", hm::kStepListFolder, "Permission denied"});
        inside = true;
        WaitFor([&] { return stop.load(); });
    });
    f.window->roots().Add("/one/");
    f.window->roots().Add("/two/");
    bool closed = false;
    // close returns whether the window accepted closing, so polling goes on until it has.
    Poll poll([&] {
        if (inside && !closed)
            closed = f.window->close();
    });

    f.window->button(4)->click();

    QVERIFY(closed);
    // The close stopped the run before /two/ was walked.
    QCOMPARE(walks.load(), 1);
    QVERIFY(f.fakes.messages.messages.empty()); // neither the report nor "Done."
    QVERIFY(hm::StopScan.load());
    QVERIFY(!f.window->ScanRunning());
    QApplication::setQuitOnLastWindowClosed(true);
}

void ScanRunTest::runGoesOnBehindAModalDialog()
{
    Fixture f;
    f.window->show();
    std::vector<std::string> walked;
    std::mutex walkedMutex;
    std::atomic<bool> dialogOpen{false};
    f.window->SetWalk([&](const std::string& root, hm::ScanListener& listener, const std::atomic<bool>&,
                          hm::ScanProgress&) {
        {
            std::lock_guard lock(walkedMutex);
            walked.push_back(root);
        }
        // The first root ends only once the dialog is up.
        if (root == "/one/")
            WaitFor([&] { return dialogOpen.load(); });
        // A root that can't be opened is reported once the dialog has closed.
        if (root == "/missing/")
            listener.ScanFailed({"/missing", hm::kStepOpenRoot, "No such file or directory"});
        else
            listener.FolderFound(root + "x");
    });
    for (const char* r : {"/one/", "/missing/", "/two/", "/three/"})
        f.window->roots().Add(r);

    std::size_t walkedBehindDialog = 0;
    std::size_t shownBehindDialog = 0;
    std::size_t boxesBehindDialog = 99;
    bool opened = false;
    // The dialog is opened from inside a Poll tick once a run is going on. exec runs its own event
    // loop, so the run must make progress inside it.
    Poll poll([&] {
        if (opened || !f.window->ScanRunning())
            return;
        opened = true;
        QDialog dialog(f.window.get());
        dialog.setModal(true);
        QTimer watch;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&watch, &QTimer::timeout, [&] {
            dialogOpen = true;
            std::lock_guard lock(walkedMutex);
            // Held no longer than a broken run would need to show it.
            if ((walked.size() == 4 && f.window->results().Count() == 3) || clock.elapsed() > 10000) {
                walkedBehindDialog = walked.size();
                shownBehindDialog = f.window->results().Count();
                boxesBehindDialog = f.fakes.messages.messages.size();
                dialog.accept();
            }
        });
        watch.start(5);
        dialog.exec();
    });

    f.window->button(4)->click();

    QVERIFY(opened);
    QCOMPARE(walkedBehindDialog, std::size_t(4));
    QCOMPARE(shownBehindDialog, std::size_t(3));
    // No box was shown while the dialog was up; the report for /missing/ waited until it closed.
    QCOMPARE(boxesBehindDialog, std::size_t(0));
    QCOMPARE(f.Results(), (std::set<std::string>{"/one/x", "/two/x", "/three/x"}));
    QCOMPARE(f.fakes.messages.messages.size(), std::size_t(2));
    QVERIFY(f.fakes.messages.messages.at(0).text.contains(QStringLiteral("/missing")));
    QCOMPARE(f.fakes.messages.messages.at(1).text, QStringLiteral("Done."));
}

void ScanRunTest::resultsShowWhileTheWalkIsHeld()
{
    hm::fakes::TracingFileSystem fileSystem;
    Fixture f(&fileSystem);
    f.MakeFolders({"root/a/b", "root/m/n", "root/z/y"});
    f.data.File("root/m/file", "x");
    // The gate holds the listing of root/z until released, while the rest of the walk goes on.
    hm::fakes::ListingGate gate(f.Path("root/z"));
    fileSystem.beforeListing = gate.Hook();
    f.window->roots().Add(f.Path("root/"));

    std::vector<std::string> shownWhileHeld;
    bool held = false;
    Poll poll([&] {
        // Waits until the gate is holding and the three findings outside z have reached the list.
        if (held || !gate.Held() || f.window->results().Count() < 3)
            return;
        held = true;
        for (const auto& item : f.window->results().Items())
            shownWhileHeld.push_back(item.text);
        gate.Release();
    });
    // A broken run would wait for the gate for ever.
    QTimer::singleShot(15000, [&] { gate.Release(); });

    f.window->button(4)->click();

    QVERIFY(held);
    // Findings appear in path order while z is held; m is absent because it holds a file.
    QCOMPARE(shownWhileHeld, (std::vector<std::string>{f.Path("root/a"), f.Path("root/a/b"), f.Path("root/m/n")}));
    const auto items = f.window->results().Items();
    std::vector<std::string> all;
    for (const auto& item : items)
        all.push_back(item.text);
    // After release, z and z/y follow in order, after those already shown.
    QCOMPARE(all, (std::vector<std::string>{f.Path("root/a"), f.Path("root/a/b"), f.Path("root/m/n"),
                                            f.Path("root/z"), f.Path("root/z/y")}));
}

// While h is held the other readers read everything after it; Stop keeps
// what the list held then, the start of the whole result, and nothing else.
void ScanRunTest::stopKeepsWhatWasReportedByThePress()
{
    hm::fakes::TracingFileSystem fileSystem;
    Fixture f(&fileSystem);
    // h is held, while x, x/y and z can be read after it.
    f.MakeFolders({"root/a/b", "root/h/i", "root/x/y", "root/z"});
    hm::fakes::ListingGate gate(f.Path("root/h"));
    fileSystem.beforeListing = gate.Hook();
    f.window->roots().Add(f.Path("root/"));
    std::vector<std::string> atThePress;
    Poll poll([&] {
        // Presses Stop only once h is held, two results are shown and at least seven listings have
        // been counted.
        if (!atThePress.empty() || !gate.Held() || f.window->results().Count() < 2 || fileSystem.Listings() < 7)
            return;
        for (const auto& item : f.window->results().Items())
            atThePress.push_back(item.text);
        // Stop is pressed before the gate opens, so nothing found under h or after it is kept.
        f.window->button(4)->click();
        gate.Release();
    });
    QTimer::singleShot(15000, [&] { gate.Release(); });

    f.window->button(4)->click();

    QCOMPARE(atThePress, (std::vector<std::string>{f.Path("root/a"), f.Path("root/a/b")}));
    std::vector<std::string> kept;
    for (const auto& item : f.window->results().Items())
        kept.push_back(item.text);
    QCOMPARE(kept, atThePress);
    QCOMPARE(f.fakes.messages.Texts(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(f.Header(), QStringLiteral("Folders To Scan For Empty Folders"));
}

// What other programs keep is never listed; a root inside the trash says why, once.
void ScanRunTest::protectedPlacesAreNeverListed()
{
    Fixture f;
    // .git, and a mail folder with cur, new and tmp, are never listed; only r/plain is.
    f.MakeFolders({"r/.git/refs/heads", "r/mail/cur", "r/mail/new", "r/mail/tmp", "r/plain"});
    f.window->roots().Add(f.Path("r/"));
#ifndef _WIN32 // Windows has no home trash by path, only a recycle bin at each drive's root
    f.MakeFolders({"data/Trash/files/x"});
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // XDG_DATA_HOME is pointed at the test data, so data/Trash is taken as the trash; it is
    // restored afterwards.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(f.Path("data")));
    f.window->roots().Add(f.Path("data/Trash/files/"));
#endif

    f.window->button(4)->click();

    QCOMPARE(f.Results(), std::set<std::string>{f.Path("r/plain")});
#ifndef _WIN32
    // An empty saved value means the variable was unset, so it is unset again rather than set
    // empty.
    dataHome.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", dataHome);
    const QString why = QString::fromStdString("'" + f.Path("data/Trash/files/") + "' is inside the trash; nothing in it is listed");
    // The trash root gets one plain message before Done., with no icon.
    QCOMPARE(f.fakes.messages.Texts(), (QStringList{why, QStringLiteral("Done.")}));
    QVERIFY(f.fakes.messages.messages.front().icon == hm::MessageService::Icon::None);
#endif
}

QTEST_MAIN(ScanRunTest)
#include "scan_run_test.moc"
