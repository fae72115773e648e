/*
 * Passes Qt text to the core's bounding functions and copies their UTF-16 results back into Qt
 * strings.
 */
#include "gui/widgets/bounded_text.h"

#include <string_view>
#include <vector>

namespace gryndle {

namespace {

// Borrows the string's buffer without a copy: the view holds only while the text lives unchanged.
std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString FromCore(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString ShownLine(const QString& text, const TLineBounds& bounds) {
    return FromCore(ShownLineText(View(text), bounds));
}

QStringList TipRows(const QStringList& texts, const TTipBounds& bounds) {
    std::vector<std::u16string_view> views;
    views.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts)
        views.push_back(View(text));
    QStringList rows;
    // The vector argument selects the core's overload, so this is no recursion.
    for (const std::u16string& row : TipRows(views, bounds))
        rows.append(FromCore(row));
    return rows;
}

} // namespace gryndle
