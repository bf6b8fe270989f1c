#pragma once

#include "mainwindow/main_window.h"
#include "presentation/list_model.h"
#include "scan/scan_listener.h"

#include <QTimer>

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QEventLoop;

namespace hm {

class NumberedHandler;

// One run of "Start Scanning For Empty Folders ": the roots walked one after
// another on a worker thread while the window's events go on, what the walk
// finds moved into the result list as it comes, and the roots that could not
// be walked reported as soon as no dialog is open.
//
// After each root the worker waits until the window has taken in what it gave
// and has handled the events queued before (a click on Stop among them). That
// hand-over is a queued call, so it runs in whatever event loop is going: a
// dialog's or a message box's own loop does not hold the run.
//
// Stop ends the run within kStopGrace whatever the file system does: a walk
// still inside a call then (a read stuck in the kernel, on a network or FUSE
// file system that stopped answering) is left behind on its thread. It owns
// everything it still touches, keeps its own stop flag (a later run can't
// wake it), and hands nothing more to the window.
class ScanRun {
public:
    ScanRun(Form1& window, Form1::Walk walk, NumberedHandler& handler);
    ~ScanRun();
    ScanRun(const ScanRun&) = delete;
    ScanRun& operator=(const ScanRun&) = delete;

    // Walks the roots until the last has been walked or a stop; then the
    // results and failures are the window's to take.
    void Walk(std::vector<std::string> roots);
    // Stop, from the Stop button or the window closing: no root begins after
    // it, and the walk at hand is asked to end.
    void Stop();

    ListModel::Batch TakeFound();
    // The failures of folders below the roots, for the end-of-scan report.
    std::vector<ScanFailure> TakeWalkFailures();
    // Shows what is waiting of the roots' reports, unless a dialog is open
    // (or evenBehindDialog); one box at a time.
    void ShowRootReports(bool evenBehindDialog = false);
    // Forgets the reports not shown (the window is closing).
    void DropRootReports();

    // How many walks Stop has left behind are still inside their reads; while
    // one is, the process ends without tearing down what it may still reach.
    static std::size_t LeftBehind();

private:
    struct Shared;
    // On the window's thread, once root i has been walked.
    void RootWalked(std::size_t i);
    // Moves what the walk has found so far into the result list.
    void Drain();
    // Takes the failures and notices the walk has given so far.
    void TakeReports();
    // Ends the worker: joined, or left behind when it is inside a walk.
    void Finish();

    Form1& window_;
    NumberedHandler& handler_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    QEventLoop* loop_ = nullptr; // while Walk runs
    QTimer grace_;               // from Stop to the end of the grace it gives
    std::vector<ScanFailure> walkFailures_;
    // A root that could not be opened (an error report), or why one was left
    // alone (an ordinary message).
    struct RootReport {
        ScanFailure failure;
        std::string notice;
    };
    std::vector<RootReport> pendingRootReports_;
    bool reporting_ = false;
};

} // namespace hm
