#pragma once

#include <QObject>
#include <QPoint>

#include <string>
#include <vector>

class QMimeData;

namespace hm {

class Form1;

// Drag and drop on the main window's lists. Folders dropped on the upper list
// are added in the order given, each as "Add One Folder" adds it; files and
// addresses that are not of this computer are left out, and one line says
// so. The lower list offers its selected rows as a drag: their paths as text
// and as file addresses, for a file manager or a terminal.
class FolderDrop final : public QObject {
    Q_OBJECT
public:
    explicit FolderDrop(Form1& window);

    // What a drop of data adds to the upper list.
    void Drop(const QMimeData& data);
    // The lower list's selected rows as a drag carries them; nullptr when
    // none is selected.
    QMimeData* SelectedRowsData() const;

    // The local paths data names, in order, as the core's bytes; how many
    // items were not local files counts into others.
    static std::vector<std::string> LocalPaths(const QMimeData& data, int& others);
    // The one line naming what a drop left out.
    static QString LeftOutMessage(const std::vector<std::string>& leftOut, int others);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MayAdd() const;

    Form1& window_;
    QPoint pressedAt_;
    bool pressedOnRow_ = false;
};

} // namespace hm
