#include "gui/main_window/message_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace gryndle {

MessageListView::MessageListView(QWidget* parent) : QListView(parent) {}

int MessageListView::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// The focus arrives without making an entry current, which Qt's view would do
// with the first one: the first arrow key then selects the first entry.
void MessageListView::focusInEvent(QFocusEvent* event) {
    if (currentIndex().isValid()) {
        QListView::focusInEvent(event);
        return;
    }
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void MessageListView::keyPressEvent(QKeyEvent* event) {
    int before = ItemIndex();
    QListView::keyPressEvent(event);
    if (ItemIndex() != before)
        emit Click();
}

void MessageListView::mousePressEvent(QMouseEvent* event) {
    selectedAtPress_ = ItemIndex();
    QListView::mousePressEvent(event);
}

// A click on an entry, or a press that moved the selection wherever the button
// was let go (dragged to another entry, off the list): the highlighted entry is
// always the one on display.
void MessageListView::mouseReleaseEvent(QMouseEvent* event) {
    bool onEntry = event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid();
    QListView::mouseReleaseEvent(event);
    if (onEntry || ItemIndex() != selectedAtPress_)
        emit Click();
}

// Ctrl+click would empty the selection of a single-selection view; a list box keeps it.
QItemSelectionModel::SelectionFlags MessageListView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
    // Only the left button selects, as in a list box.
    if (const auto* mouse = dynamic_cast<const QMouseEvent*>(event)) {
        Qt::MouseButtons buttons = event->type() == QEvent::MouseMove ? mouse->buttons() : mouse->button();
        if (!(buttons & Qt::LeftButton))
            return QItemSelectionModel::NoUpdate;
    }
    QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command & QItemSelectionModel::Deselect)
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return command;
}

} // namespace gryndle
