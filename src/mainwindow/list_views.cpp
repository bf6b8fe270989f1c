#include "mainwindow/list_views.h"

#include "presentation/qt_list_model.h"
#include "presentation/qt_list_view.h"
#include "presentation/window_font.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace hm {

// A table of one column: unlike a tree view it keeps no record per row, so a
// million rows fill, scroll and check as fast as a hundred.
QTableView* MakeList(QWidget* parent, QtListModel* model, const char* name)
{
    auto* view = new ListView(parent);
    // Named after its column, whose text a scan changes while it runs.
    view->setAccessibleName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setTabKeyNavigation(false); // Tab goes on to the next control
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    // A long path keeps its start and the folder's own name.
    view->setTextElideMode(Qt::ElideMiddle);
    view->setFont(BoldArial(9));
    QHeaderView* rows = view->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(QFontMetrics(BoldArial(9)).height() + 4);
    QHeaderView* columns = view->horizontalHeader();
    columns->setStretchLastSection(false);
    columns->setSectionsMovable(false);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setFont(BoldArial(9));
    // No column is shown until start-up adds it.
    columns->hide();
    view->setMouseTracking(true);
    return view;
}


} // namespace hm
