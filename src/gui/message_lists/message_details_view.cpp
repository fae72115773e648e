#include "gui/message_lists/message_details_view.h"

#include "gui/message_lists/summary_cell_delegate.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>

namespace gryndle {

MessageDetailsView::MessageDetailsView(QWidget* parent) : ListBoxBehaviour(parent) {
    setItemDelegate(new SummaryCellDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Rows of one height let the view ask only for the rows it shows.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths are set, never measured from the contents, which would read every row.
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // A double click on a divider fits the column to the rows in sight, not to a thousand read for it.
    header()->setResizeContentsPrecision(0);
    header()->setStretchLastSection(true);
    header()->setSortIndicatorShown(true);
    header()->setSectionsClickable(true);
}

int MessageDetailsView::ItemIndex() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const std::vector<int> selected = SelectedRows();
    return selected.empty() ? -1 : selected.front();
}

std::vector<int> MessageDetailsView::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A double click anywhere in the list views the message on display, even with none.
void MessageDetailsView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit DoubleClick();
}

QItemSelectionModel::SelectionFlags MessageDetailsView::selectionCommand(const QModelIndex& index,
                                                                         const QEvent* event) const {
    return LeftButtonSelection(index, event);
}

} // namespace gryndle
