#include "restart_measure.h"

#include "core/review/log/log_index.h"
#include "core/settings/settings.h"
#include "core/support/strutils.h"
#include "gui/main_window/main_window.h"
#include "gui/platform/application.h"
#include "gui/review/quarantine_review.h"
#include "gui/tray/tray_shell_icon.h"

#include <QCoreApplication>
#include <QLabel>

#include <chrono>

namespace gryndle::bench {

namespace {

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

double KeptIndexLoadMs(const std::string& logFile, const std::string& keptFile) {
    {
        TLogIndex first;
        first.KeepIn(keptFile);
        first.Load(logFile);
        first.Keep();
    }
    const auto start = std::chrono::steady_clock::now();
    TLogIndex index;
    index.KeepIn(keptFile);
    index.Load(logFile);
    return Since(start);
}

double RestartListShownMs(Application& application, bool& lineShown, bool& logged) {
    const auto start = std::chrono::steady_clock::now();
    MainWindow form(application, std::make_unique<TrayShellIcon>(), CurrentUserRegistryFactory());
    auto& review = *new QuarantineReview(form, application, CurrentUserRegistryFactory());
    form.show();
    review.RefreshQuarantine();
    QCoreApplication::processEvents();
    form.repaint();
    const double ms = Since(start);
    auto* line = form.findChild<QLabel*>(QStringLiteral("LogFileEntryLabel"));
    lineShown = line != nullptr && line->text().size() > QStringLiteral("Log File Entry: ").size();
    logged = review.LogIndex.FindRecord(UpperAscii(review.CurrentMessage)) != nullptr;
    return ms;
}

} // namespace gryndle::bench
