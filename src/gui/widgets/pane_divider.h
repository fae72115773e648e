#pragma once
// A bar between two panes stacked one above the other that the user drags to
// share their height: it tells how far it was dragged, the window decides.

#include <QFrame>

namespace gryndle {

class PaneDivider : public QFrame {
    Q_OBJECT

public:
    explicit PaneDivider(QWidget* parent = nullptr);

signals:
    // The bar was dragged down by dy pixels (up when negative) since the last report.
    void Dragged(int dy);
    // The button was let go: the drag is over.
    void Released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
    int lastY_ = 0;
};

} // namespace gryndle
