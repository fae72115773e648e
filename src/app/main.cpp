#include "app/command_line.h"
#include "gui/main_window/main_window.h"
#include "gui/platform/application.h"
#include "gui/review/quarantine_review.h"
#include "gui/tray/tray_shell_icon.h"

#include <QIcon>

int main(int argc, char* argv[]) {
    // Answered before the application object exists, so that no display is needed.
    if (std::optional<int> exitCode = gryndle::HandleCommandLine(argc, argv))
        return *exitCode;
    Q_INIT_RESOURCE(tray);
    gryndle::Application application(argc, argv);
    application.SetTitle(QStringLiteral("Gryndle"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tray/gryndle.xpm")));
    gryndle::MainWindow window(application, std::make_unique<gryndle::TrayShellIcon>(),
                               gryndle::CurrentUserRegistryFactory());
    // The window owns the review: it lives as long as the window it shows its work in.
    auto* review = new gryndle::QuarantineReview(window, application, gryndle::CurrentUserRegistryFactory());
    review->Start();
    return application.Run();
}
