/*
 * Measures each text in its control's own font and compares it with the width left for it inside
 * the control. The result holds one description for each caption that doesn't fit, so an empty one
 * means that none was found cut.
 */
#pragma once
// Finds the captions that a window shows cut: labels, check boxes and buttons
// whose text is wider than the place their style draws it in.

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <string>
#include <vector>

namespace gryndle::testkit {

inline std::vector<std::string> CutCaptions(const QWidget* window) {
    std::vector<std::string> cut;
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        QString text;
        QRect place;
        int flags = Qt::TextShowMnemonic;
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            text = label->text();
            place = label->contentsRect();
            // A label without a buddy draws an ampersand as it stands, so there it counts towards
            // the width; elsewhere it only marks the underlined letter.
            if (label->buddy() == nullptr)
                flags = 0;
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            text = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            const bool box = qobject_cast<const QCheckBox*>(button) != nullptr;
            // The contents exclude the check box's square or the push button's frame; a button of
            // another kind is measured as a push button.
            place = button->style()->subElementRect(
                box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        } else {
            continue;
        }
        const int needed = control->fontMetrics().size(flags, text).width();
        if (needed > place.width())
            cut.push_back(control->objectName().toStdString() + " \"" + text.toStdString() + "\" needs " +
                          std::to_string(needed) + " of " + std::to_string(place.width()));
    }
    return cut;
}

} // namespace gryndle::testkit
