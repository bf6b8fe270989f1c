/*
 * Builds the main window from the designed layout table, wires its twelve buttons, and runs a scan
 * when Start is pressed. The constructor builds the controls, then sets a walk that reads the scan
 * options from the settings store each time it runs, then connects handlers; some handlers are
 * members here and others are free functions beside the lists they work on. PushButton4_Click
 * either stops the current run through StopScan and scanRun_, or starts one: it disables the
 * commands that change the lists, snapshots the roots, hands them to a ScanRun, then appends its
 * results and reports. scanRunning_ and removalRunning_ are checked by every command that would
 * change a list during a run or a removal. Most steps go through a NumberedHandler, and where the
 * code checks a step's result it treats a failed step as the cautious case.
 */
#include "mainwindow/main_window.h"

#include "deletion/delete_command.h"
#include "mainwindow/control_tips.h"
#include "mainwindow/folder_drop.h"
#include "mainwindow/folder_entry.h"
#include "mainwindow/home_page.h"
#include "mainwindow/list_views.h"
#include "mainwindow/window_layout.h"
#include "mainwindow/list_files.h"
#include "mainwindow/result_export.h"
#include "mainwindow/result_menu.h"
#include "mainwindow/scan_run.h"
#include "mainwindow/undo_removal.h"
#include "mainwindow/sample_folders.h"
#include "mainwindow/walk_failures.h"
#include "platform/browser.h"
#include "platform/qt/dialog_start.h"
#include "platform/filesystem.h"
#include "platform/folder_picker.h"
#include "platform/message_box.h"
#include "presentation/qt_list_model.h"
#include "presentation/qt_list_view.h"
#include "platform/random.h"
#include "platform/qt/utf8_text.h"
#include "presentation/app_icon.h"
#include "presentation/error_report.h"
#include "presentation/splash.h"
#include "presentation/center_form.h"
#include "presentation/click_on_enter.h"
#include "presentation/pointer.h"
#include "presentation/program_files.h"
#include "presentation/twips.h"
#include "presentation/window_font.h"
#include "presentation/window_skin.h"
#include "settings/options.h"
#include "settings/stored_scan_options.h"
#include "settings/settings_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QTableView>
#include <QUrl>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace hm {

// Set false just before the roots are read, and true when a run ends, finds no roots, is stopped,
// or the window closes during it; the run is only walked if it is still false after pending events
// are handled.
std::atomic<bool> StopScan{false};
// Saved when a run starts, so both Stop and the run's end can put the designed caption back.
QString SavedScanCaption;

// An empty programFolder falls back to ProgramFolder(), and a null fileSystem falls back to
// NativeFileSystem(). samplesFolder_ is built from programFolder_, so programFolder_ must stay
// declared before it in the class.
Form1::Form1(Services services, QString programFolder, FileSystem* fileSystem, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      services_(services),
      programFolder_(programFolder.isEmpty() ? ProgramFolder() : std::move(programFolder)),
      fileSystem_(fileSystem ? fileSystem : &NativeFileSystem()),
      samplesFolder_(programFolder_ + QStringLiteral("/Samples"))
{
    setObjectName(QStringLiteral("Form1"));
    // Must come before the connects below: button() returns null for every button until the layout
    // has been built.
    BuildControls();

    drainTimer_ = new QTimer(this);
    drainTimer_->setInterval(50);

    // Called once per root. A new engine and options view is built on every call, so no state
    // carries over from one root to the next.
    walk_ = [this](const std::string& root, ScanListener& listener, const std::atomic<bool>& stop,
                   ScanProgress& progress) {
        // Options are read from the store as the walk goes, so a change in the
        // settings dialog during a run takes effect from the next folder.
        StoredScanOptions options(*services_.settings);
        ScanEngine engine(*fileSystem_, options);
        engine.SearchEmptyFoldersinFolder(root, listener, stop, &progress);
    };

    connect(button(2), &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(button(3), &QPushButton::clicked, this, &Form1::PushButton3_Click);
    connect(button(4), &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(button(6), &QPushButton::clicked, this, &Form1::PushButton6_Click);
    connect(button(7), &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(button(9), &QPushButton::clicked, this, &Form1::PushButton9_Click);
    // The other commands live beside the lists they work on.
    connect(button(1), &QPushButton::clicked, this, [this] { hm::PushButton1_Click(roots_, services_, this); });
    connect(button(10), &QPushButton::clicked, this,
            [this] { hm::PushButton10_Click(roots_, services_, this, samplesFolder_); });
    // The hooks let the removal command lock the window: Start and the run commands stay off while
    // folders go. A close sets windowClosing_, which the removal reads as its stop. What went to
    // the trash is handed to undoRemoval_ for Ctrl+Z.
    connect(button(5), &QPushButton::clicked, this, [this] {
        // While folders go, nothing may change the list they come from.
        DeletionHooks hooks;
        hooks.holdCommands = [this](bool running) {
            removalRunning_ = running;
            SetRunCommandsEnabled(!running);
            button(4)->setEnabled(!running);
        };
        hooks.stop = &windowClosing_;
        hooks.trashed = [this](std::vector<TrashedFolder> moved, ListModel::Batch goneRows) {
            undoRemoval_->Remember(std::move(moved), std::move(goneRows));
        };
        hm::PushButton5_Click(results_, services_, this, hooks);
    });
    connect(button(8), &QPushButton::clicked, this, [this] { hm::PushButton8_Click(services_, this); });
    connect(button(11), &QPushButton::clicked, this,
            [this] { hm::PushButton11_Click(results_, resultsModel_->HeaderText(), services_, this); });
    connect(button(12), &QPushButton::clicked, this,
            [this] { hm::PushButton12_Click(results_, resultsModel_->HeaderText(), services_, this); });

    ClickOnEnter(this);
    listView1_->installEventFilter(this);
    InstallPointerFeedback(this, {listView1_->viewport(), listView2_->viewport()});
    SetControlTips(*this);
    // Created before any removal can run, because the trashed hook calls it without checking for
    // null.
    undoRemoval_ = new UndoRemoval(*this);
    new ResultMenu(*this);
    new FolderDrop(*this);
}

// The models are children of this window too; deleting them here, after the views, keeps the base
// destructor from freeing them while a view is still alive.
Form1::~Form1()
{
    // The views go before the lists they show: a shown window hides its
    // children as it is destroyed, and a hidden view still asks its model.
    delete listView1_;
    delete listView2_;
    delete rootsModel_;
    delete resultsModel_;
}

void Form1::BuildControls()
{
    setFixedSize(Twips(kClientWidthTwips), Twips(kClientHeightTwips));
    setFont(BoldArial(9));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // The models must exist before the loop below, since MakeList attaches each view to its model.
    rootsModel_ = new QtListModel(roots_, false, this);
    resultsModel_ = new QtListModel(results_, true, this);

    QWidget* previous = nullptr;
    // The tab order follows kLayout's order: each control is chained after the one built before
    // it.
    for (const Placement& p : kLayout) {
        QWidget* control = nullptr;
        const QString name = QString::fromLatin1(p.name);
        if (name == QLatin1String("ListView1")) {
            control = listView1_ = MakeList(this, rootsModel_, kFoldersHeader);
        } else if (name == QLatin1String("ListView2")) {
            control = listView2_ = MakeList(this, resultsModel_, kResultsHeader);
        } else {
            auto* b = new QPushButton(QString::fromLatin1(p.caption), this);
            b->setFont(BoldArial(11.25));
            b->setAutoDefault(false);
            b->setMouseTracking(true);
            // The button number comes from the name's suffix. For example, "PushButton10" gives
            // "10", so slot 9. A name with no number gives 0, and at() then throws rather than
            // write outside the array.
            const int number = name.mid(QStringLiteral("PushButton").size()).toInt();
            buttons_.at(static_cast<std::size_t>(number - 1)) = b;
            control = b;
        }
        control->setObjectName(name);
        control->setGeometry(Twips(p.left), Twips(p.top), Twips(p.width), Twips(p.height));
        control->setFocusPolicy(Qt::StrongFocus);
        if (p.description)
            control->setAccessibleDescription(QString::fromLatin1(p.description));
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

// Numbers outside 1 to 12 give null. SetRunCommandsEnabled and the constructor call setEnabled and
// connect without a check, so they rely on every slot having been filled.
QPushButton* Form1::button(int number) const
{
    if (number < 1 || number > static_cast<int>(buttons_.size()))
        return nullptr;
    return buttons_[static_cast<std::size_t>(number - 1)];
}

// ---------------------------------------------------------------- start-up

void Form1::Form_Load()
{
    ApplySkin(this, programFolder_);
    CenterForm(this);
    LoadHandCursor(this, programFolder_);
    ShowHomePageAtRandom();
    SplashShow(*services_.settings, programFolder_);
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    setWindowIcon(ApplicationIcon());

    // MakeList hides the headers; they appear only now, with their text and a column 7000 twips
    // wide.
    listView1_->horizontalHeader()->show();
    rootsModel_->SetHeaderText(QString::fromLatin1(kFoldersHeader));
    listView1_->setColumnWidth(0, Twips(kColumnWidthTwips));
    listView2_->horizontalHeader()->show();
    resultsModel_->SetHeaderText(QString::fromLatin1(kResultsHeader));
    listView2_->setColumnWidth(0, Twips(kColumnWidthTwips));

    CreateSampleFolders();
}

void Form1::ShowHomePageAtRandom()
{
    services_.random->SeedFromTimeOfDay();
    const double r = services_.random->Draw();
    // If Draw returns a value in [0, 1), k runs from 1 to 100, and only k == 7 opens the page. For
    // example, r = 0.065 gives floor(6.5) = 6, plus 1, which is 7.
    const int k = static_cast<int>(std::floor(r * 100.0)) + 1;
    if (k == 7)
        services_.browser->Open(HomePageAddress(programFolder_), {}); // its outcome is not looked at
}

void Form1::CreateSampleFolders()
{
    // Replaces the folder set in the constructor; the Button 10 handler reads samplesFolder_
    // through this when clicked, so it sees the new value.
    samplesFolder_ = PrepareSampleFolders(programFolder_);
}

// ---------------------------------------------------------- folders to scan

void Form1::PushButton6_Click()
{
    NumberedHandler h(*services_.messages, this, QStringLiteral("Form1"), QStringLiteral("PushButton6_Click"));
    const PathStyle style = fileSystem_->Style();
    std::string candidate;
    h.Step(100, [&] {
        const std::string chosen = services_.folderPicker->ChooseFolder(
            this, QString::fromLatin1(kSelectFolderPrompt), PickerFolder(services_.dialogStart));
        if (services_.dialogStart)
            services_.dialogStart->PickerUsed(chosen);
        candidate = FolderCandidate(chosen, style);
    });
    // Both flags start at their safe value. If the check step fails, cancelled stays true and
    // nothing is added.
    bool cancelled = true;
    if (!h.Step(102, [&] { cancelled = IsCancelledCandidate(candidate, style); }) || cancelled)
        return;
    bool network = true;
    // If the network check fails, network stays true and the candidate is added unchanged. Only a
    // local path goes through RepairRoot.
    if (!h.Step(104, [&] { network = IsNetworkPath(candidate, style); }) || network) {
        h.Step(106, [&] { roots_.Add(candidate); });
        return;
    }
    h.Step(108, [&] { roots_.Add(RepairRoot(candidate, style)); });
}

void Form1::PushButton7_Click()
{
    if (scanRunning_ || removalRunning_)
        return;
    NumberedHandler h(*services_.messages, this, QStringLiteral("Form1"), QStringLiteral("PushButton7_Click"));
    h.Step(100, [&] { roots_.Clear(); });
}

bool Form1::ListView1_KeyDown(int key, Qt::KeyboardModifiers /*shift: not looked at*/)
{
    if (key != Qt::Key_Delete)
        return false;
    // The run reads this list; removing an entry under it waits for its end.
    if (scanRunning_)
        return true;
    const QModelIndexList selected = listView1_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return true;
    // Rows count from 0 and list positions count from 1. For example, row 0 is position 1.
    const int row = selected.first().row();
    if (roots_.IsValidPosition(static_cast<std::size_t>(row) + 1))
        roots_.Remove(static_cast<std::size_t>(row) + 1);
    // Delete is reported as handled even when nothing was removed, so the view never acts on it
    // itself.
    return true;
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the folders list are intercepted; every other event goes on as usual.
    if (watched == listView1_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ListView1_KeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// -------------------------------------------------------------- result list

void Form1::PushButton2_Click()
{
    SetEveryResultChecked(true, QStringLiteral("PushButton2_Click"));
}

void Form1::PushButton3_Click()
{
    SetEveryResultChecked(false, QStringLiteral("PushButton3_Click"));
}

void Form1::SetEveryResultChecked(bool checked, const QString& procedure)
{
    if (scanRunning_ || removalRunning_)
        return;
    NumberedHandler h(*services_.messages, this, QStringLiteral("Form1"), procedure);
    // Stays 0 if counting fails, so nothing is changed.
    std::size_t n = 0;
    if (!h.Step(100, [&] { n = results_.Count(); }))
        return;
    // Every entry in one change, so the view repaints once however long the list.
    if (n > 0)
        h.Step(102, [&] { results_.SetAllChecked(checked); });
}

void Form1::PushButton9_Click()
{
    if (scanRunning_ || removalRunning_)
        return;
    NumberedHandler h(*services_.messages, this, QStringLiteral("Form1"), QStringLiteral("PushButton9_Click"));
    h.Step(100, [&] { results_.Clear(); });
}

// ----------------------------------------------------------------- scan run

void Form1::closeEvent(QCloseEvent* event)
{
    // Closing ends the program at once: a running walk unwinds, and nothing
    // more is shown.
    windowClosing_ = true;
    // closing_ is set only while a run is on the stack. The running PushButton4_Click reads it
    // after Walk returns and then skips its dialogs.
    if (scanRunning_) {
        closing_ = true;
        StopScan = true;
        if (scanRun_)
            scanRun_->Stop();
    }
    QWidget::closeEvent(event);
}

void Form1::SetRunCommandsEnabled(bool enabled)
{
    // The commands that would change a list the run reads or fills.
    for (int number : {7, 9, 2, 3, 1, 10, 6, 5})
        button(number)->setEnabled(enabled);
}

void Form1::PushButton4_Click()
{
    NumberedHandler h(*services_.messages, this, QStringLiteral("Form1"), QStringLiteral("PushButton4_Click"));
    QPushButton* start = button(4);

    bool isStop = false;
    // The caption alone tells Stop from Start. The Stop branch does not look at scanRunning_.
    h.Step(100, [&] { isStop = start->text() == QLatin1String(kStopCaption); });
    if (isStop) {
        h.Step(150, [&] { start->setText(SavedScanCaption); });
        h.Step(152, [&] {
            StopScan = true;
            if (scanRun_)
                scanRun_->Stop();
        });
        return;
    }
    // A stopped run shows the designed caption again before it has finished;
    // a second run must not start inside it, nor during a removal.
    if (scanRunning_ || removalRunning_)
        return;

    // Set before any step, so a click handled by processEvents during this run returns at the
    // check above.
    scanRunning_ = true;
    closing_ = false;
    // Runs on every return from here on, including the no-roots path. It turns the commands back
    // on only if they were turned off, and it always clears scanRunning_.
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
    // If counting fails, noRoots stays true and the run ends as if there were no roots.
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
    std::optional<ScanRun> run;
    h.Step(112, [&] { run.emplace(*this, walk_, h); });
    // The roots as they stand now; the list can't change during the run.
    std::vector<std::string> rootList;
    h.Step(114, [&] {
        rootList.reserve(roots_.Count());
        for (std::size_t i = 1; i <= roots_.Count(); ++i)
            rootList.push_back(roots_.Text(i));
    });

    // Lets a Stop click or a close that is already queued land before the walk; step 118 then
    // reads StopScan and closing_.
    h.Step(116, [&] { QCoreApplication::processEvents(); });
    bool stop = true;
    if (h.Step(118, [&] { stop = StopScan.load(); }) && !stop && !closing_ && !rootList.empty() && run) {
        // scanRun_ points into the optional only while Walk runs, so a Stop or a close can reach
        // the run. It is cleared before run is destroyed.
        scanRun_ = &*run;
        run->Walk(std::move(rootList));
        scanRun_ = nullptr;
    }
    std::vector<ScanFailure> walkFailures;
    // Reached even when the walk was skipped, so a run that was built still shows and drops its
    // root reports.
    if (run) {
        run->ShowRootReports(/*evenBehindDialog=*/true);
        run->DropRootReports();
        walkFailures = run->TakeWalkFailures();
    }

    // The run may have changed the roots header while walking; it gets its designed text back
    // here.
    h.Step(128, [&] { rootsModel_->SetHeaderText(QString::fromLatin1(kFoldersHeader)); });
    // The walk hands out final results; here the last of them reach the list.
    h.Step(130, [&] {
        if (run)
            results_.Append(run->TakeFound(), /*checked=*/true);
    });
    // Walk failures are gathered into one report, and no report is shown when the window is
    // closing.
    if (!walkFailures.empty() && !closing_)
        ShowErrorReport(*services_.messages, this, ExactFromUtf8(WalkFailureDescription(walkFailures)),
                        QStringLiteral("modSearch"), QStringLiteral("SearchEmptyFoldersinFolder"), kStepListFolder);
    if (!closing_)
        h.Step(138, [&] {
            services_.messages->Inform(this, QString::fromLatin1(kApplicationTitle), QString::fromLatin1(kDoneMessage));
        });
    h.Step(140, [&] { start->setText(SavedScanCaption); });
    h.Step(142, [&] { StopScan = true; });
    // Emitted on the full path only. The no-roots return above emits neither signal.
    emit ScanEnded();
}

} // namespace hm
