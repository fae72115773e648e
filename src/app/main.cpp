#include "app/mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Gryndle");
    gryndle::TForm1 window;
    window.show();
    return QApplication::exec();
}
