#include "gui/message_lists/summary_cell_delegate.h"

#include <QFont>

#include <algorithm>

namespace gryndle {

bool SetGlyphByGlyph(QStringView text) {
    // A control character (C0, DEL, C1) is shown by the shaper as a box; set
    // glyph by glyph it takes no room and no ink, and a crafted header could
    // hide one between two letters.
    return std::all_of(text.begin(), text.end(), [](QChar unit) {
        const char16_t code = unit.unicode();
        return code < 0x0300 && code >= 0x20 && (code < 0x7F || code >= 0xA0);
    });
}

void SummaryCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Right to left, brackets and other mirrored characters are mirrored by
    // the shaper only.
    if (option->direction != Qt::LeftToRight || option->text.isEmpty() || !SetGlyphByGlyph(option->text))
        return;
    option->font.setStyleStrategy(
        QFont::StyleStrategy(option->font.styleStrategy() | QFont::PreferNoShaping));
}

} // namespace gryndle
