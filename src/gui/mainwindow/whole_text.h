#pragma once
// Labels whose captions the window may cut at its edge: the whole text stays
// readable on the tooltip, and the caption can be selected with the mouse and
// copied (Ctrl+C or the context menu).

#include <QtGlobal>

class QLabel;
class QString;

namespace gryndle {

// Lets the user select the label's text with the mouse and copy it.
void MakeSelectable(QLabel* label);

// Header lines of hostile mail may run to megabytes, which a tooltip would take
// seconds to lay out; a longer line of a tooltip ends in "…". Every sound header
// line (at most 998 characters), log line and path stays whole.
inline constexpr qsizetype TipLineLimit = 4096;

// The tooltip text that shows the given text as written, never read as rich text.
QString PlainTip(const QString& text);

// Puts the whole text on the label's tooltip; an empty text takes the tooltip away.
void SetWholeTextTip(QLabel* label, const QString& wholeText);

// Sets the caption as SetCaption does and puts it whole on the tooltip.
void SetCutCaption(QLabel* label, const QString& caption);

// As SetCutCaption for a header line; where it holds MIME encoded words, the
// tooltip's second line gives the decoded text. The caption stays as written.
void SetHeaderCaption(QLabel* label, const QString& caption);

} // namespace gryndle
