#pragma once

#include "presentation/list_model.h"
#include "platform/services.h"
#include "scan/scan_engine.h"
#include "scan/scan_listener.h"

#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QTimer;
class QTableView;

namespace hm {

class FileSystem;
class QtListModel;
class NumberedHandler;
class ScanRun;
class UndoRemoval;

// The scan run's globals: the stop flag, read by the root loop and the walk,
// and the Start button's caption as it was when the run started.
extern std::atomic<bool> StopScan;
extern QString SavedScanCaption;

inline constexpr char kScanCaption[] = "Start Scanning For Empty Folders ";
inline constexpr char kStopCaption[] = "Stop";
inline constexpr char kFoldersHeader[] = "Folders To Scan For Empty Folders";
inline constexpr char kResultsHeader[] = "Empty Folders";
inline constexpr char kSearchingPrefix[] = "Searching ";
inline constexpr char kDoneMessage[] = "Done.";
inline constexpr char kNoFoldersMessage[] = "No folders added.";
inline constexpr char kSelectFolderPrompt[] = "Select Folder";
inline constexpr int kColumnWidthTwips = 7000;

// The main window: two lists and twelve command buttons. Every position and
// size is the designed one in twips, converted to logical pixels.
class Form1 : public QWidget {
    Q_OBJECT
public:
    // How one root is walked. The window runs it on a worker thread; the
    // default is the scan engine over the window's file system.
    using Walk = std::function<void(const std::string& root, ScanListener& listener,
                                    const std::atomic<bool>& stop, ScanProgress& progress)>;

    // programFolder holds the files beside the program; fileSystem defaults to
    // the machine's own.
    explicit Form1(Services services, QString programFolder = QString(), FileSystem* fileSystem = nullptr,
                   QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence, in its fixed order.
    void Form_Load();
    void ShowHomePageAtRandom();

    ListModel& roots() { return roots_; }
    ListModel& results() { return results_; }
    QtListModel& rootsModel() { return *rootsModel_; }
    QtListModel& resultsModel() { return *resultsModel_; }
    QTableView* listView1() const { return listView1_; }
    QTableView* listView2() const { return listView2_; }
    // PushButton1 to PushButton12.
    QPushButton* button(int number) const;
    Services& services() { return services_; }
    FileSystem& fileSystem() { return *fileSystem_; }
    // Ctrl+Z: puts back what the last removal moved to the trash.
    UndoRemoval* undoRemoval() const { return undoRemoval_; }
    const QString& programFolder() const { return programFolder_; }

    bool ScanRunning() const { return scanRunning_; }
    bool RemovalRunning() const { return removalRunning_; }
    // Replaces how a root is walked (tests hold a walk at a chosen point).
    void SetWalk(Walk walk) { walk_ = std::move(walk); }

    // Command handlers.
    void PushButton2_Click(); // Check All
    void PushButton3_Click(); // Uncheck All
    void PushButton4_Click(); // Start / Stop
    void PushButton6_Click(); // Add One Folder
    void PushButton7_Click(); // Clear List (folders to scan)
    void PushButton9_Click(); // Clear List (results)
    // Returns whether the key was the Delete key and so handled.
    bool ListView1_KeyDown(int key, Qt::KeyboardModifiers shift);

signals:
    // A scan run with roots has begun / has shown "Done." and ended.
    void ScanStarted();
    void ScanEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A run fills the result list and the header, and reports through the
    // window's services.
    friend class ScanRun;

    void BuildControls();
    void CreateSampleFolders();
    void SetRunCommandsEnabled(bool enabled);
    // Check All and Uncheck All.
    void SetEveryResultChecked(bool checked, const QString& procedure);

    Services services_;
    QString programFolder_;
    FileSystem* fileSystem_;
    QString samplesFolder_; // where start-up put the sample folders
    Walk walk_;

    ListModel roots_;
    ListModel results_;
    QtListModel* rootsModel_ = nullptr;
    QtListModel* resultsModel_ = nullptr;
    QTableView* listView1_ = nullptr;
    QTableView* listView2_ = nullptr;
    std::array<QPushButton*, 12> buttons_{};
    QTimer* drainTimer_ = nullptr;
    UndoRemoval* undoRemoval_ = nullptr;

    // The run a Stop goes to, while its roots are walked.
    ScanRun* scanRun_ = nullptr;
    bool scanRunning_ = false;
    bool removalRunning_ = false;
    bool closing_ = false;
    std::atomic<bool> windowClosing_{false};
};

} // namespace hm
