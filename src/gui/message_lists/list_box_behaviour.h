#pragma once
// What the message list and the details view share with a list box: a click
// on an entry (the one already selected too) or a keyboard move of the
// selection is a click; the focus arriving makes no entry current; only the
// left button selects.

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace gryndle {

template <class View> class ListBoxBehaviour : public View {
public:
    using View::View;

    // The entry on display, -1 when none.
    virtual int ItemIndex() const = 0;

protected:
    // A click, as above: the view tells it on its own signal.
    virtual void EntryClicked() = 0;

    // Qt's view would make the first entry current: the first arrow key then selects it.
    void focusInEvent(QFocusEvent* event) override {
        if (this->currentIndex().isValid()) {
            View::focusInEvent(event);
            return;
        }
        QAbstractScrollArea::focusInEvent(event);
        this->viewport()->update();
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int before = ItemIndex();
        View::keyPressEvent(event);
        if (ItemIndex() != before)
            EntryClicked();
    }

    void mousePressEvent(QMouseEvent* event) override {
        itemAtPress_ = ItemIndex();
        View::mousePressEvent(event);
    }

    // A click on an entry, or a press that moved the selection wherever the
    // button was let go (dragged to another entry, off the list): the
    // highlighted entry is always the one on display.
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool onEntry =
            event->button() == Qt::LeftButton && this->indexAt(event->position().toPoint()).isValid();
        View::mouseReleaseEvent(event);
        if (onEntry || ItemIndex() != itemAtPress_)
            EntryClicked();
    }

    // The view's own selection command, except that other buttons than the left one select nothing.
    QItemSelectionModel::SelectionFlags LeftButtonSelection(const QModelIndex& index,
                                                            const QEvent* event) const {
        if (const auto* mouse = dynamic_cast<const QMouseEvent*>(event)) {
            Qt::MouseButtons buttons =
                event->type() == QEvent::MouseMove ? mouse->buttons() : mouse->button();
            if (!(buttons & Qt::LeftButton))
                return QItemSelectionModel::NoUpdate;
        }
        return View::selectionCommand(index, event);
    }

private:
    int itemAtPress_ = -1;
};

} // namespace gryndle
