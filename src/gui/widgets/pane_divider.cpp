/*
 * Turns a left-button drag into vertical steps: the press records the pointer's height, moves
 * report the change since then, the release ends it.
 */
#include "gui/widgets/pane_divider.h"

#include <QMouseEvent>

#include <utility>

namespace gryndle {

PaneDivider::PaneDivider(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::HLine | QFrame::Raised);
    setFixedHeight(6);
    setCursor(Qt::SplitVCursor);
}

void PaneDivider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // Screen positions: the bar itself moves under the pointer while it is dragged.
    lastY_ = qRound(event->globalPosition().y());
    event->accept();
}

void PaneDivider::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    const int y = qRound(event->globalPosition().y());
    // The exchange stores the new position and yields the old, so steps add up: from 100, moves to
    // 104 and 101 emit 4 and -3.
    if (y != lastY_)
        emit Dragged(y - std::exchange(lastY_, y));
    event->accept();
}

void PaneDivider::mouseReleaseEvent(QMouseEvent* event) {
    // Another button let go during a drag leaves the drag running.
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    emit Released();
    event->accept();
}

} // namespace gryndle
