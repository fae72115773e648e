#pragma once
// The main window of Gryndle.

#include <QMainWindow>

namespace gryndle {

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
};

} // namespace gryndle
