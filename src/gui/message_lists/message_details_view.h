#pragma once
// The message list as columns, for the details view. It behaves as the list
// box does (its click event on a click on an entry or a keyboard move, never
// on a change of focus; the focus arriving selects nothing), and besides
// selects several messages with Shift- and Ctrl-click and sorts by a click on
// a column's header. Its columns can be resized and moved; the sender and the
// subject take the width the others leave, and a cell cut at its column's
// edge shows its whole value on its tooltip.

#include "gui/message_lists/list_box_behaviour.h"

#include <QString>
#include <QTreeView>

#include <array>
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

    // The columns in the order shown, each "column:width", separated by commas.
    QString ColumnLayout() const;
    // Puts the columns in that order and at those widths; a layout that does
    // not name every column once with a width leaves the default one.
    bool SetColumnLayout(const QString& layout);

signals:
    void Click();
    void DoubleClick();
    // The user resized or moved a column.
    void ColumnsChanged();

protected:
    void EntryClicked() override { emit Click(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void SetDefaultColumns();
    // The widths the user (or the defaults) set, the others' spare width measured from them.
    void NoteBase();
    // Gives the sender and subject columns the width the others leave.
    void FitColumns();
    bool CellCut(const QModelIndex& index) const;

    std::array<int, 6> base_{};
    int baseWidth_ = 0;
    // Set while the view itself sizes or moves columns: no change of the user's.
    bool arranging_ = false;
};

} // namespace gryndle
