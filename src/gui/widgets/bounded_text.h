#pragma once
// The core's bounds of what the text layout sees, on Qt's text.

#include "core/support/shown_text.h"

#include <QString>
#include <QStringList>

namespace gryndle {

// The text as one line that a label or a pane shows in its order (ShownLineText).
QString ShownLine(const QString& text, const TLineBounds& bounds = {});

// The rows of a tooltip that shows the texts one under the other (TipRows).
QStringList TipRows(const QStringList& texts, const TTipBounds& bounds);

} // namespace gryndle
