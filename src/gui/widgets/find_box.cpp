/*
 * A line edit that consumes Enter and Return after handling them.
 */
#include "gui/widgets/find_box.h"

#include <QKeyEvent>

namespace gryndle {

FindBox::FindBox(QWidget* parent) : QLineEdit(parent) {
    setObjectName("FindBox");
    setPlaceholderText(QStringLiteral("Find in name, sender or subject"));
    setClearButtonEnabled(true);
}

void FindBox::keyPressEvent(QKeyEvent* event) {
    // Runs first, since it may ignore the event and so undo an earlier accept.
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

} // namespace gryndle
