/*
 * Chooses the window fonts and matches captions to the room they need. SetCaption makes the text
 * one line with ShownLine, has FittedText cut it to MaxCaptionWidth with an ellipsis, and resizes
 * the label to the result. FitCaptions instead widens existing controls until their text fits, so
 * it measures with the fonts they have at that moment.
 */
#include "gui/widgets/fonts.h"

#include "core/review/log/log_line_layout.h"
#include "gui/widgets/bounded_text.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVariant>
#include <QWidget>

namespace gryndle {

namespace {

QFont FirstInstalled(const QStringList& families, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The first installed family wins; with none, the system's general font keeps its family but
    // still takes the weight and size below.
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family)) {
            font.setFamily(family);
            break;
        }
    }
    font.setBold(bold);
    font.setPixelSize(11);
    return font;
}

// The width a control needs to show its caption whole in its own font.
int CaptionWidth(const QWidget* control) {
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        // The button's frame and margins around the text; without a text in
        // the option the style adds no minimum button width.
        QStyleOptionButton option;
        option.initFrom(button);
        // Mnemonic ampersands are not drawn as characters, so they add no width.
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button).width();
    }
    return control->sizeHint().width();
}

} // namespace

QString CutMark() {
    return QString(QChar(0x2026));
}

QString FittedText(const QFontMetrics& metrics, const QString& text, int maxWidth) {
    std::size_t fits =
        FittingPrefixLength(static_cast<std::size_t>(text.size()), maxWidth, [&](std::size_t length) {
            return metrics.horizontalAdvance(text.left(static_cast<qsizetype>(length)));
        });
    auto length = static_cast<qsizetype>(fits);
    if (length == text.size())
        return text;
    // A cut must not split a surrogate pair: if 5 units fit and the fifth is a high surrogate, 4
    // are kept.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + CutMark();
}

void FitCaptions(QWidget* window) {
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (qobject_cast<QLabel*>(control) == nullptr && qobject_cast<QAbstractButton*>(control) == nullptr)
            continue;
        const int needed = CaptionWidth(control);
        // Controls only grow: one already wide enough keeps its size.
        if (needed > control->width())
            control->resize(needed, control->height());
    }
}

void SetCaption(QLabel* label, const QString& caption) {
    // A refresh shows the message on display anew: a caption that stands as
    // it was set is not measured and laid out again.
    static const char* const CaptionSet = "gryndleCaptionSet";
    static const char* const CaptionShown = "gryndleCaptionShown";
    // Both must match: the full caption asked for, and the text still on the label, which a direct
    // setText would have changed. isValid() tells a label never set from one set to an empty
    // caption.
    const QVariant set = label->property(CaptionSet);
    if (set.isValid() && set.toString() == caption &&
        label->property(CaptionShown).toString() == label->text())
        return;
    label->setText(FittedText(label->fontMetrics(), ShownLine(caption), MaxCaptionWidth));
    label->adjustSize();
    label->setProperty(CaptionSet, caption);
    label->setProperty(CaptionShown, label->text());
}

void CentreOnScreen(QWidget* window) {
    // A 1920 by 1040 area at the origin has its centre at (959, 519) and a 400 by 300 window at
    // (199, 149), so the window moves to (760, 370).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

QFont SystemFont() {
    return FirstInstalled({QStringLiteral("System")}, true);
}

QFont SansSerifFont() {
    return FirstInstalled({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                           QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")},
                          false);
}

} // namespace gryndle
