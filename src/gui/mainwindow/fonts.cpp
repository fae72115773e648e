/*
 * Picks the first installed family from an ordered list, otherwise keeping the system's general
 * font, and gives labels and windows their size and place.
 */
#include "gui/mainwindow/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace gryndle {

namespace {

QFont FirstInstalled(const QStringList& families, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family)) {
            font.setFamily(family);
            break;
        }
    }
    font.setBold(bold);
    // A size in pixels rather than points does not vary with the screen's DPI setting.
    font.setPixelSize(11);
    return font;
}

} // namespace

void SetCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    label->adjustSize();
}

// The window's size must be settled before the call, since its centre is taken from its current
// size; without a screen it stays put.
void CentreOnScreen(QWidget* window) {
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
