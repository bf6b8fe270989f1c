#include "mainwindow/undo_removal.h"

#include "deletion/delete_folder.h"
#include "deletion/removal_paths.h"
#include "mainwindow/main_window.h"
#include "platform/message_box.h"
#include "platform/qt/utf8_text.h"
#include "presentation/error_report.h"

#include <QAction>
#include <QKeySequence>

#include <algorithm>
#include <set>

namespace hm {

UndoRemoval::UndoRemoval(Form1& window)
    : QObject(&window), window_(window),
      action_(new QAction(QStringLiteral("Put Back What Was Just Sent To The Trash"), &window))
{
    setObjectName(QStringLiteral("UndoRemoval"));
    action_->setShortcut(QKeySequence::Undo);
    action_->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action_);
    connect(action_, &QAction::triggered, this, &UndoRemoval::Run);
    Update();
}

void UndoRemoval::Update()
{
    action_->setEnabled(!moved_.empty());
}

void UndoRemoval::Remember(std::vector<TrashedFolder> moved, std::vector<std::string> goneRows)
{
    moved_ = std::move(moved);
    goneRows_ = std::move(goneRows);
    Update();
}

void UndoRemoval::Run()
{
    if (moved_.empty() || window_.ScanRunning() || window_.RemovalRunning() || !window_.services().trash)
        return;
    FileSystem& fs = window_.fileSystem();
    const PutBackReport report = PutBackNewestFirst(moved_, *window_.services().trash, fs);

    // A row comes back when its folder did, or a folder above it.
    const PathStyle style = fs.Style();
    const auto cameBack = [&](const std::string& row) {
        return std::any_of(report.back.begin(), report.back.end(), [&](std::size_t k) {
            const std::string& back = moved_[k].path;
            return row == back ||
                   (row.size() > back.size() && row.compare(0, back.size(), back) == 0 &&
                    IsSeparator(row[back.size()], style));
        });
    };
    std::set<std::string> listed; // a row listed again meanwhile (a new scan) is not doubled
    for (const auto& item : window_.results().Items())
        listed.insert(item.text);
    std::vector<std::string> rowsLeft;
    for (const std::string& row : goneRows_) {
        if (listed.count(row) != 0)
            continue;
        if (cameBack(row))
            window_.results().Add(row, /*checked=*/true); // only ticked rows went
        else
            rowsLeft.push_back(row);
    }
    std::vector<TrashedFolder> left;
    for (std::size_t k = 0; k < moved_.size(); ++k) {
        if (std::find(report.back.begin(), report.back.end(), k) == report.back.end())
            left.push_back(moved_[k]);
    }
    moved_ = std::move(left);
    goneRows_ = std::move(rowsLeft);
    Update();
    if (!report.stayed.empty())
        window_.services().messages->Inform(&window_, QString::fromLatin1(kApplicationTitle),
                                            ExactFromUtf8(StayedMessage(report.stayed)));
}

} // namespace hm
