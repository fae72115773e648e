// Runs GUI tests headless on the offscreen platform with the program's own
// application object.

#include "gui/platform/application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    Q_INIT_RESOURCE(tray);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gryndle::Application application(argc, argv);
    application.SetTitle(QStringLiteral("Gryndle"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
