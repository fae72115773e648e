#pragma once
// The Find box above the details view: a text that narrows the list. Enter
// and Return stay in the box: in the window they would press its default
// button, Delete.

#include <QLineEdit>

namespace gryndle {

// Characters the box takes; what is typed or pasted beyond them is left out.
inline constexpr int MaxFindCharacters = 256;

class FindBox : public QLineEdit {
    Q_OBJECT

public:
    explicit FindBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace gryndle
