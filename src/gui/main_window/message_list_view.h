#pragma once
// The list of quarantined messages as a list box behaves: its click event runs
// on a click on an entry (the one already selected too) and on a keyboard move
// of the selection, never on a change of focus; the user moves the selection
// but cannot empty it.

#include <QListView>

namespace gryndle {

class MessageListView : public QListView {
    Q_OBJECT

public:
    explicit MessageListView(QWidget* parent = nullptr);

    // The selected position, -1 when none.
    int ItemIndex() const;

signals:
    void Click();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    int selectedAtPress_ = -1;
};

} // namespace gryndle
