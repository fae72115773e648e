#pragma once
// The details view's cells, drawn as the standard delegate draws them, except
// that a text needing no shaping is set glyph by glyph: six columns are laid
// out at every refresh and scroll, and shaping is most of their paint.

#include <QStringView>
#include <QStyledItemDelegate>

namespace gryndle {

// Whether a text looks the same set glyph by glyph as shaped, kerning and
// ligatures aside: every character is below the combining marks (U+0300), so
// none joins, composes or is positioned on another, and none is a control
// character, which only the shaper shows. The delegate sets such a text glyph
// by glyph in a left-to-right view only.
bool SetGlyphByGlyph(QStringView text);

class SummaryCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace gryndle
