#pragma once

#include <QObject>

#include <cstddef>
#include <vector>

class QAction;
class QMenu;
class QPoint;

namespace hm {

class Form1;

// The result list's context menu, and what a double-click or Enter on a row
// does (it opens the row's containing folder). Each command works on the
// rows selected; it reaches the file manager and the clipboard through the
// window's services.
class ResultMenu final : public QObject {
    Q_OBJECT
public:
    explicit ResultMenu(Form1& window);

    QMenu* Menu() const { return menu_; }

    void OpenFolder();
    void OpenContainingFolder();
    void CopyPath();
    // Ticks or unticks the selected rows; not while a scan or a removal runs.
    void Tick(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selected rows, 0-based and ascending.
    std::vector<std::size_t> SelectedRows() const;
    void ShowAt(const QPoint& position);
    void ReportFailure(const std::string& folder, const QString& why);

    Form1& window_;
    QMenu* menu_;
    QAction* open_;
    QAction* openContaining_;
    QAction* copy_;
    QAction* tick_;
    QAction* untick_;
};

} // namespace hm
