#include "gui/widgets/whole_text.h"

#include "gui/widgets/bounded_text.h"
#include "gui/widgets/fonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QToolTip>

#include <algorithm>

namespace gryndle {

void MakeSelectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A click gives the label the keyboard, so that Ctrl+C copies its selection; Tab passes it by.
    label->setFocusPolicy(Qt::ClickFocus);
}

QString PlainTip(const QStringList& texts, const QFont& font, const QRect& screen) {
    if (texts.isEmpty() || (texts.size() == 1 && texts.front().isEmpty()))
        return QString();
    const QFontMetrics metrics(font);
    TTipBounds bounds;
    // Room for the tooltip's frame and margins, and for its place below the
    // pointer; a row of wide letters takes about twice the average width.
    const int rows = (screen.height() - 4 * metrics.lineSpacing()) / std::max(metrics.lineSpacing(), 1);
    bounds.Rows = static_cast<std::size_t>(std::clamp(rows, 1, static_cast<int>(bounds.Rows)));
    const int rowCharacters =
        (screen.width() - 4 * metrics.averageCharWidth()) / std::max(2 * metrics.averageCharWidth(), 1);
    bounds.RowCharacters =
        static_cast<std::size_t>(std::clamp(rowCharacters, 8, static_cast<int>(bounds.RowCharacters)));
    QStringList rowTexts = TipRows(texts, bounds);
    for (QString& row : rowTexts)
        row = FittedText(metrics, row, screen.width() - 4 * metrics.averageCharWidth()).toHtmlEscaped();
    // Qt reads a tooltip as rich text when it looks like some; escaped in a
    // paragraph that keeps its blanks, it shows as written, in the rows given.
    return QStringLiteral("<p style=\"white-space:pre\">") + rowTexts.join(QStringLiteral("<br>")) +
           QStringLiteral("</p>");
}

QString ScreenTip(const QStringList& texts, const QScreen* screen) {
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    return PlainTip(texts, QToolTip::font(), area);
}

void SetWholeTextTip(QLabel* label, const QStringList& texts) {
    label->setToolTip(ScreenTip(texts, label->screen()));
}

void SetWholeTextTip(QLabel* label, const QString& wholeText) {
    SetWholeTextTip(label, QStringList{wholeText});
}

void SetCutCaption(QLabel* label, const QString& caption) {
    SetCaption(label, caption);
    SetWholeTextTip(label, caption);
}

} // namespace gryndle
