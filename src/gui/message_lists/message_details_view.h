#pragma once
// The message list as columns, for the details view. It behaves as the list
// box does (its click event on a click on an entry or a keyboard move, never
// on a change of focus; the focus arriving selects nothing), and besides
// selects several messages with Shift- and Ctrl-click and sorts by a click on
// a column's header.

#include "gui/message_lists/list_box_behaviour.h"

#include <QTreeView>

#include <vector>

namespace gryndle {

class MessageDetailsView : public ListBoxBehaviour<QTreeView> {
    Q_OBJECT

public:
    explicit MessageDetailsView(QWidget* parent = nullptr);

    // The row on display: the current one while it is selected, else the first
    // selected one (a Ctrl-click took the current one out); -1 when none.
    int ItemIndex() const override;
    // The selected rows, top to bottom.
    std::vector<int> SelectedRows() const;

signals:
    void Click();
    void DoubleClick();

protected:
    void EntryClicked() override { emit Click(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
};

} // namespace gryndle
