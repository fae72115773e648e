#include "gui/mainwindow/whole_text.h"

#include "gui/mainwindow/fonts.h"
#include "gui/review/encoded_words.h"

#include <QLabel>
#include <QString>
#include <QStringList>

namespace gryndle {

void MakeSelectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A click gives the label the keyboard, so that Ctrl+C copies its selection; Tab passes it by.
    label->setFocusPolicy(Qt::ClickFocus);
}

QString PlainTip(const QString& text) {
    if (text.isEmpty())
        return QString();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.size() > TipLineLimit) {
            qsizetype kept = line[TipLineLimit - 1].isHighSurrogate() ? TipLineLimit - 1 : TipLineLimit;
            line = line.left(kept) + QChar(0x2026);
        }
        line = line.toHtmlEscaped();
    }
    // Qt reads a tooltip as rich text when it looks like some; escaped in a
    // paragraph that keeps its blanks and still wraps, it shows as written.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + lines.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

void SetWholeTextTip(QLabel* label, const QString& wholeText) {
    label->setToolTip(PlainTip(wholeText));
}

void SetCutCaption(QLabel* label, const QString& caption) {
    SetCaption(label, caption);
    SetWholeTextTip(label, caption);
}

void SetHeaderCaption(QLabel* label, const QString& caption) {
    SetCaption(label, caption);
    QString decoded = DecodeEncodedWords(caption);
    SetWholeTextTip(label, decoded == caption ? caption : caption + QLatin1Char('\n') + decoded);
}

} // namespace gryndle
