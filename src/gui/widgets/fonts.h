#pragma once
// The fonts and placement that the program's windows share; fonts fall back
// where the designed ones are not installed.

#include <QFont>

class QFontMetrics;
class QLabel;
class QString;
class QWidget;

namespace gryndle {

// "System", bold, 11 pixels: the windows' own font.
QFont SystemFont();

// "MS Sans Serif", regular, 11 pixels: the labels and buttons of the lower half.
QFont SansSerifFont();

// Wider than any window can show: captions from files are cut there, so that
// no label takes unbounded width or time to lay out.
inline constexpr int MaxCaptionWidth = 16384;

// The mark that ends a text cut short.
QString CutMark();

// The longest start of the text that fits maxWidth in the font, followed by
// CutMark when anything was left out. Measures only starts of up to about
// twice the answer's length.
QString FittedText(const QFontMetrics& metrics, const QString& text, int maxWidth);

// Sets a label's caption, shown as one line (ShownLine) and cut at
// MaxCaptionWidth, and sizes the label to it, as autosized labels do.
void SetCaption(QLabel* label, const QString& caption);

// Widens each label, check box and button of a window whose caption the
// platform's font makes wider than its designed place, as autosized captions
// grow; a place that is wide enough stays as designed.
void FitCaptions(QWidget* window);

// Places a window at the centre of the primary screen.
void CentreOnScreen(QWidget* window);

} // namespace gryndle
