#include "gui/widgets/find_box.h"

#include <QKeyEvent>

namespace gryndle {

FindBox::FindBox(QWidget* parent) : QLineEdit(parent) {
    setObjectName("FindBox");
    setPlaceholderText(QStringLiteral("Find in name, sender or subject"));
    setClearButtonEnabled(true);
    // A filter is a word or two; a pasted megabyte would be laid out, and
    // matched against every row, on each key.
    setMaxLength(MaxFindCharacters);
    // The bound counts UTF-16 units: a character cut in half at it would match nothing.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.size() == MaxFindCharacters && text.back().isHighSurrogate())
            setText(text.chopped(1));
    });
}

void FindBox::keyPressEvent(QKeyEvent* event) {
    // Runs first, since it may ignore the event and so undo an earlier accept.
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

} // namespace gryndle
