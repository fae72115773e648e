/*
 * Pairs the written and the decoded form of header lines between a label's caption and its
 * tooltip, and joins decoded lines into one text.
 */
#include "gui/widgets/header_caption.h"

#include "gui/mail_text/encoded_words.h"
#include "gui/platform/local_text.h"
#include "gui/widgets/bounded_text.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/whole_text.h"

#include <QLabel>
#include <QStringList>

namespace gryndle {

void SetHeaderCaption(QLabel* label, const QString& caption) {
    SetCaption(label, caption);
    QString decoded = DecodeEncodedWords(caption);
    // When decoding changes nothing, a single entry keeps the tooltip from showing the same text
    // twice.
    SetWholeTextTip(label, decoded == caption ? QStringList{caption} : QStringList{caption, decoded});
}

void SetDecodedHeaderCaption(QLabel* label, const std::string& line, const THeaderCharsets& charsets) {
    SetCaption(label, DecodedHeaderText(line, charsets));
    SetWholeTextTip(label, Local(line));
}

QString DecodedHeaderLines(const std::vector<std::string>& lines, const THeaderCharsets& charsets) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        texts.append(ShownLine(DecodedHeaderText(line, charsets)));
    // Line feeds go only between lines: two lines get one, an empty list gives an empty text.
    return texts.join(QLatin1Char('\n'));
}

} // namespace gryndle
