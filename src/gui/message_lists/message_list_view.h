#pragma once
// The list of quarantined messages as a list box behaves: its click event runs
// on a click on an entry (the one already selected too) and on a keyboard move
// of the selection, never on a change of focus; the user moves the selection
// but cannot empty it.

#include "gui/message_lists/list_box_behaviour.h"

#include <QListView>

namespace gryndle {

class MessageListView : public ListBoxBehaviour<QListView> {
    Q_OBJECT

public:
    explicit MessageListView(QWidget* parent = nullptr);

    // The selected position, -1 when none.
    int ItemIndex() const override;

signals:
    void Click();

protected:
    void EntryClicked() override { emit Click(); }
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
};

} // namespace gryndle
