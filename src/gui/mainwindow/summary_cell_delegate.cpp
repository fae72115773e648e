/*
 * Turns off text shaping for cells whose UTF-16 units all lie below U+0300; cells with other
 * characters keep the shaping that their scripts may need.
 */
#include "gui/mainwindow/summary_cell_delegate.h"

#include <QFont>

#include <algorithm>

namespace gryndle {

bool SetGlyphByGlyph(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x0300; });
}

void TSummaryCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.isEmpty() || !SetGlyphByGlyph(option->text))
        return;
    // Added to the strategy already set, whose other flags stay.
    option->font.setStyleStrategy(
        QFont::StyleStrategy(option->font.styleStrategy() | QFont::PreferNoShaping));
}

} // namespace gryndle
