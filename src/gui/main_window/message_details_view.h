#pragma once
// The message list as columns, for the details view. It behaves as the list
// box does (its click event on a click on an entry or a keyboard move, never
// on a change of focus; the focus arriving selects nothing), and besides
// selects several messages with Shift- and Ctrl-click and sorts by a click on
// a column's header.

#include <QTreeView>

#include <vector>

namespace gryndle {

class MessageDetailsView : public QTreeView {
    Q_OBJECT

public:
    explicit MessageDetailsView(QWidget* parent = nullptr);

    // The row on display: the current one while it is selected, else the first
    // selected one (a Ctrl-click took the current one out); -1 when none.
    int ItemIndex() const;
    // The selected rows, top to bottom.
    std::vector<int> SelectedRows() const;

signals:
    void Click();
    void DoubleClick();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    int currentAtPress_ = -1;
};

} // namespace gryndle
