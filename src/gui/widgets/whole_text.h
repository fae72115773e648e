#pragma once
// Labels whose captions the window may cut at its edge: the whole text stays
// readable on the tooltip, and the caption can be selected with the mouse and
// copied (Ctrl+C or the context menu).

#include <QStringList>

class QFont;
class QLabel;
class QRect;
class QScreen;

namespace gryndle {

// Lets the user select the label's text with the mouse and copy it.
void MakeSelectable(QLabel* label);

// The tooltip text that shows the texts one under the other as written, never
// read as rich text, in the rows of TipRows: a few dozen rows of at most some
// hundred characters, as many as the screen area holds in the font, each row
// cut with "…" where it would be wider than the area. Every sound header line
// (at most 998 characters), log line and path stays whole.
QString PlainTip(const QStringList& texts, const QFont& font, const QRect& screen);
// PlainTip in the tooltip font for the screen's area; where no screen is
// known, for an area of 640 x 480.
QString ScreenTip(const QStringList& texts, const QScreen* screen);

// Puts the texts on the label's tooltip, for the label's screen; an empty text takes the tooltip away.
void SetWholeTextTip(QLabel* label, const QStringList& texts);
void SetWholeTextTip(QLabel* label, const QString& wholeText);

// Sets the caption as SetCaption does and puts it whole on the tooltip.
void SetCutCaption(QLabel* label, const QString& caption);

} // namespace gryndle
