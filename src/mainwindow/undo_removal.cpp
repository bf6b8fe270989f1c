/*
 * Undoes the last move to the trash. Remember stores what was moved and the rows taken off the
 * list. Run puts those folders back through the trash service, newest first, and then decides
 * which stored rows to restore. It does this by matching the stored path tree against the folders
 * that came back and against what the list holds now. Folders that came back are dropped from
 * memory; the rest stay there for a later undo.
 */
#include "mainwindow/undo_removal.h"

#include "deletion/delete_folder.h"
#include "deletion/ticked_folders.h"
#include "mainwindow/main_window.h"
#include "platform/message_box.h"
#include "platform/qt/utf8_text.h"
#include "presentation/error_report.h"

#include <QAction>
#include <QKeySequence>

#include <vector>

namespace hm {

UndoRemoval::UndoRemoval(Form1& window)
    : QObject(&window), window_(window),
      action_(new QAction(QStringLiteral("Put Back What Was Just Sent To The Trash"), &window))
{
    setObjectName(QStringLiteral("UndoRemoval"));
    // WindowShortcut makes Ctrl+Z work anywhere in the window; adding the action to the window
    // lets it fire without an open menu.
    action_->setShortcut(QKeySequence::Undo);
    action_->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action_);
    connect(action_, &QAction::triggered, this, &UndoRemoval::Run);
    // Starts disabled because nothing has been remembered yet.
    Update();
}

void UndoRemoval::Update()
{
    action_->setEnabled(!moved_.empty());
}

void UndoRemoval::Remember(std::vector<TrashedFolder> moved, ListModel::Batch goneRows)
{
    moved_ = std::move(moved);
    goneRows_ = std::move(goneRows);
    Update();
}

void UndoRemoval::Run()
{
    if (moved_.empty() || window_.ScanRunning() || window_.RemovalRunning() || !window_.services().trash)
        return;
    const PutBackReport report = PutBackNewestFirst(moved_, *window_.services().trash, window_.fileSystem());

    // The rows' folders are followed name by name, never spelled out whole,
    // however deep they lie. A row comes back when its folder did, or a
    // folder above it; a row the list holds again meanwhile (a new scan) is
    // not doubled.
    const PathTree& gone = goneRows_.Tree();
    // Each folder that came back is ticked in the stored tree; a put-back path that is not found
    // there is skipped.
    TickedFolders back(gone);
    for (const std::size_t k : report.back) {
        if (const PathTree::Node folder = back.Find(moved_[k].path); folder != PathTree::kNone)
            back.Tick(folder);
    }
    ListModel& results = window_.results();
    // Every row the list holds now is ticked in the list's own tree, so rows added meanwhile are
    // detected.
    TickedFolders listed(results.Tree());
    for (std::size_t i = 0; i < results.Count(); ++i)
        listed.Tick(results.NodeAt(i));
    // A node's parent comes before it.
    std::vector<char> cameBack(gone.Size(), 0);
    std::vector<PathTree::Node> inList(gone.Size(), PathTree::kNone);
    for (PathTree::Node node = 0; node < gone.Size(); ++node) {
        const PathTree::Node parent = gone.Parent(node);
        // A row also returns when a folder above it came back; for example, putting back A
        // restores the row for A/B. This rule depends on parents being visited first.
        cameBack[node] = back.Ticked(back.FolderOf(node)) || (parent != PathTree::kNone && cameBack[parent]);
        // A gone node is matched to the node with the same name under its parent's match in the
        // list's tree. Once a parent has no match, none of its descendants is looked up.
        if (parent == PathTree::kNone || inList[parent] != PathTree::kNone)
            inList[node] = listed.Lookup(parent == PathTree::kNone ? PathTree::kNone : inList[parent], gone.Piece(node));
    }
    std::vector<std::size_t> bring;
    std::vector<std::size_t> left;
    for (std::size_t i = 0; i < goneRows_.Size(); ++i) {
        const PathTree::Node node = goneRows_.NodeAt(i);
        // A row the list already holds is neither restored nor kept, so a later undo cannot add it
        // twice.
        if (listed.Ticked(inList[node]))
            continue;
        (cameBack[node] ? bring : left).push_back(i);
    }
    results.Append(goneRows_.Pick(bring), /*checked=*/true); // only ticked rows went
    // Rows whose folder is still in the trash are kept for a later undo.
    goneRows_ = goneRows_.Pick(left);

    std::vector<char> isBack(moved_.size(), 0);
    for (const std::size_t k : report.back)
        isBack[k] = 1;
    std::vector<TrashedFolder> stay;
    for (std::size_t k = 0; k < moved_.size(); ++k) {
        if (!isBack[k])
            stay.push_back(std::move(moved_[k]));
    }
    moved_ = std::move(stay);
    Update();
    // The message appears only when some folder could not be put back.
    if (!report.stayed.empty())
        window_.services().messages->Inform(&window_, QString::fromLatin1(kApplicationTitle),
                                            ExactFromUtf8(StayedMessage(report.stayed)));
}

} // namespace hm
