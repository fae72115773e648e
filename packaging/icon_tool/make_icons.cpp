// Draws the application icons for installation from the notification-area
// picture: the freedesktop hicolor sizes as PNG and a Windows .ico.
//   gryndle-icons OUTPUT_DIR

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gryndle-icons OUTPUT_DIR\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Q_INIT_RESOURCE(tray);
    QImage picture(QStringLiteral(":/tray/gryndle.xpm"));
    if (picture.isNull()) {
        std::fprintf(stderr, "gryndle-icons: the picture cannot be read\n");
        return 1;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Scaled without smoothing: the 16-colour drawing keeps its crisp edges.
        QImage icon = picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        if (!output.mkpath(folder) || !icon.save(output.filePath(folder + "/io.corvath.Gryndle.png"))) {
            std::fprintf(stderr, "gryndle-icons: cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    QImageWriter ico(output.filePath(QStringLiteral("gryndle.ico")), "ico");
    if (!ico.write(picture.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation))) {
        std::fprintf(stderr, "gryndle-icons: cannot write the .ico: %s\n", qPrintable(ico.errorString()));
        return 1;
    }
    return 0;
}
