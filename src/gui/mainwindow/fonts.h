#pragma once
// The fonts and placement that the program's windows share; fonts fall back
// where the designed ones are not installed.

#include <QFont>

class QLabel;
class QString;
class QWidget;

namespace gryndle {

// "System", bold, 11 pixels: the windows' own font.
QFont SystemFont();

// "MS Sans Serif", regular, 11 pixels: the labels and buttons of the lower half.
QFont SansSerifFont();

// Sets a label's caption and sizes the label to it, as autosized labels do.
void SetCaption(QLabel* label, const QString& caption);

// Places a window at the centre of the primary screen.
void CentreOnScreen(QWidget* window);

} // namespace gryndle
