/*
 * Builds the result list's context menu and connects the list view's right-click, double-click and
 * Enter key to its commands. Every command reads the view's selection through SelectedRows, which
 * gives sorted 0-based row indices into the window's results. The folder commands pass each path
 * to the file manager service with a failure callback that reports through the window's message
 * service. ShowAt sets which actions are enabled each time the menu opens. Tick also refuses on
 * its own while a scan or removal runs, because Enter and the shortcuts bypass the menu state.
 */
#include "mainwindow/result_menu.h"

#include "mainwindow/main_window.h"
#include "mainwindow/undo_removal.h"
#include "platform/clipboard.h"
#include "platform/file_manager.h"
#include "platform/message_box.h"
#include "base/quoted.h"
#include "platform/qt/utf8_text.h"
#include "presentation/error_report.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <algorithm>

namespace hm {

namespace {

#ifdef _WIN32
// Copied paths are separated with the platform's usual line end.
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif

} // namespace

// The menu and this object are both children of the window, so Qt deletes them with it; window_
// must outlive this object.
ResultMenu::ResultMenu(Form1& window) : QObject(&window), window_(window), menu_(new QMenu(&window))
{
    setObjectName(QStringLiteral("ResultMenu"));
    open_ = menu_->addAction(QStringLiteral("Open Folder"), this, &ResultMenu::OpenFolder);
    openContaining_ = menu_->addAction(QStringLiteral("Open Containing Folder"), this, &ResultMenu::OpenContainingFolder);
    copy_ = menu_->addAction(QStringLiteral("Copy Path"), this, &ResultMenu::CopyPath);
    menu_->addSeparator();
    tick_ = menu_->addAction(QStringLiteral("Tick"), this, [this] { Tick(true); });
    untick_ = menu_->addAction(QStringLiteral("Untick"), this, [this] { Tick(false); });
    menu_->addSeparator();
    // This is the QAction that UndoRemoval owns and keeps enabled or disabled, so the menu entry
    // follows that state and shortcut.
    menu_->addAction(window_.undoRemoval()->Action());

    QTableView* list = window_.listView2();
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // With CustomContextMenu the view reports a position in its viewport, which ShowAt maps to
    // global coordinates.
    connect(list, &QWidget::customContextMenuRequested, this, &ResultMenu::ShowAt);
    connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // The double-clicked row is made current first, so the folder opened is the one that was
        // clicked.
        window_.listView2()->setCurrentIndex(index);
        OpenContainingFolder();
    });
    // The filter catches Return and Enter on the view; see eventFilter.
    list->installEventFilter(this);
}

std::vector<std::size_t> ResultMenu::SelectedRows() const
{
    std::vector<std::size_t> rows;
    // Rows are collected in selection order, not row order, hence the sort that follows.
    for (const QModelIndex& index : window_.listView2()->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ResultMenu::ShowAt(const QPoint& position)
{
    QTableView* list = window_.listView2();
    const QModelIndex at = list->indexAt(position);
    // A right-click on a row outside the selection selects it alone.
    if (at.isValid() && !list->selectionModel()->isRowSelected(at.row(), QModelIndex()))
        list->setCurrentIndex(at);
    // The state is worked out at each popup because the selection and the scan or removal state
    // change between popups.
    const bool any = !SelectedRows().empty();
    const bool listMayChange = !window_.ScanRunning() && !window_.RemovalRunning();
    for (QAction* action : {open_, openContaining_, copy_})
        action->setEnabled(any);
    tick_->setEnabled(any && listMayChange);
    untick_->setEnabled(any && listMayChange);
    // popup does not block; the chosen action's slot runs later from the event loop.
    menu_->popup(list->viewport()->mapToGlobal(position));
}

void ResultMenu::ReportFailure(const std::string& folder, const QString& why)
{
    window_.services().messages->Inform(
        &window_, QString::fromLatin1(kApplicationTitle),
        QStringLiteral("The file manager could not show %1: %2").arg(DisplayText(Quoted(folder)), why));
}

void ResultMenu::OpenFolder()
{
    FileManagerService* fileManager = window_.services().fileManager;
    // Without a file manager service the open commands do nothing and show no message.
    if (fileManager == nullptr)
        return;
    for (const std::size_t row : SelectedRows()) {
        const std::string folder = window_.results().TextAt(row);
        // The failure callback may run after this object is gone; QPointer turns that case into a
        // no-op. The path is captured by value so that the message names the row that failed.
        fileManager->OpenFolder(folder, [menu = QPointer<ResultMenu>(this), folder](const QString& why) {
            if (menu)
                menu->ReportFailure(folder, why);
        });
    }
}

void ResultMenu::OpenContainingFolder()
{
    FileManagerService* fileManager = window_.services().fileManager;
    if (fileManager == nullptr)
        return;
    for (const std::size_t row : SelectedRows()) {
        const std::string folder = window_.results().TextAt(row);
        fileManager->ShowInFolder(folder, [menu = QPointer<ResultMenu>(this), folder](const QString& why) {
            if (menu)
                menu->ReportFailure(folder, why);
        });
    }
}

void ResultMenu::CopyPath()
{
    const std::vector<std::size_t> rows = SelectedRows();
    if (rows.empty())
        return;
    // The paths' bytes as they are, one a line.
    std::string text;
    // Separators go only between paths, so rows a, b, c give "a\r\nb\r\nc" on Windows, with no
    // trailing line end.
    for (const std::size_t row : rows) {
        if (!text.empty())
            text += kLineEnd;
        text += window_.results().TextAt(row);
    }
    // The bytes go to the clipboard unchanged, with no re-encoding.
    window_.services().clipboard->SetText(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void ResultMenu::Tick(bool checked)
{
    // The removal reads the ticks, and a scan appends to the list.
    if (window_.ScanRunning() || window_.RemovalRunning())
        return;
    // SetChecked is addressed one above the view's 0-based row, so selected row 0 ticks item 1.
    for (const std::size_t row : SelectedRows())
        window_.results().SetChecked(row + 1, checked);
}

bool ResultMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.listView2() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter with nothing selected falls through to the view's default handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !SelectedRows().empty()) {
            OpenContainingFolder();
            // Returning true consumes the key, so the view does not act on it as well.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace hm
