#include "gui/mainwindow/message_list_box.h"

#include <QKeyEvent>

namespace gryndle {

TMessageListBox::TMessageListBox(QWidget* parent) : QListView(parent) {
    connect(this, &QAbstractItemView::clicked, this, &TMessageListBox::Click);
}

int TMessageListBox::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// The focus arrives without making an entry current, which Qt's view would do
// with the first one: the first arrow key then selects the first entry.
void TMessageListBox::focusInEvent(QFocusEvent* event) {
    if (currentIndex().isValid()) {
        QListView::focusInEvent(event);
        return;
    }
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TMessageListBox::keyPressEvent(QKeyEvent* event) {
    int before = ItemIndex();
    QListView::keyPressEvent(event);
    if (ItemIndex() != before)
        emit Click();
}

// Ctrl+click would empty the selection of a single-selection view; a list box keeps it.
QItemSelectionModel::SelectionFlags TMessageListBox::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
    QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command & QItemSelectionModel::Deselect)
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return command;
}

} // namespace gryndle
