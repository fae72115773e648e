#include "gui/message_lists/message_list_view.h"

namespace gryndle {

MessageListView::MessageListView(QWidget* parent) : ListBoxBehaviour(parent) {}

int MessageListView::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// Ctrl+click would empty the selection of a single-selection view; a list box keeps it.
QItemSelectionModel::SelectionFlags MessageListView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
    QItemSelectionModel::SelectionFlags command = LeftButtonSelection(index, event);
    if (command & QItemSelectionModel::Deselect)
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return command;
}

} // namespace gryndle
