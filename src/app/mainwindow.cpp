/*
 * Sets up an otherwise empty main window with its title and a smallest size.
 */
#include "app/mainwindow.h"

namespace gryndle {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    setWindowTitle("Gryndle");
    setMinimumSize(600, 480);
}

} // namespace gryndle
