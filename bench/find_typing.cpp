/*
 * Drives the details view's Find box with synthetic edits and returns the longest stall. Each edit
 * is timed in pieces: its own handling, each event loop turn until the model's filter matches the
 * box, and a repaint. The longest piece counts, not their sum.
 */
#include "find_typing.h"

#include "gui/main_window/main_window.h"
#include "gui/message_lists/message_details_model.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <functional>

namespace gryndle::bench {

namespace {

double Milliseconds(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// sendEvent delivers at once, without the queue, so the box has handled the key when this returns
// and the timing covers that work.
void Press(QWidget* box, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(box, &release);
}

} // namespace

double LongestFindKeystrokeMs(MainWindow& window) {
    window.findChild<QAction*>("FindAction")->trigger();
    auto* box = window.findChild<QLineEdit*>("FindBox");
    auto* view = window.findChild<QTreeView*>("MessageDetailsView");
    const auto* model = static_cast<const MessageDetailsModel*>(view->model());
    // The key, then every turn until the filter it starts (after a pause in
    // the typing) is applied, then the rows painted.
    auto typed = [&](const std::function<void()>& key) {
        double longest = Milliseconds(key);
        // Waiting by polling splits the typing pause into many short turns, so the pause itself
        // does not count as a stall.
        while (model->Filter() != box->text())
            longest = std::max(longest, Milliseconds([] { QCoreApplication::processEvents(); }));
        return std::max(longest, Milliseconds([&] { view->viewport()->repaint(); }));
    };
    auto typeText = [&](const QString& text) {
        double longest = 0;
        for (QChar c : text)
            longest = std::max(longest, typed([&] { Press(box, c.unicode(), QString(c)); }));
        // One Backspace for each character typed: "x" is one key and one Backspace, leaving the
        // box as it was.
        for (qsizetype i = 0; i < text.size(); ++i)
            longest = std::max(longest, typed([&] { Press(box, Qt::Key_Backspace, QString()); }));
        return longest;
    };

    typeText(QStringLiteral("x"));
    double longest =
        std::max(typeText(QStringLiteral("sender4242")), typeText(QStringLiteral("no such text")));
    // A single edit of 1,048,576 characters. The wait compares with the box's own text, so it
    // still ends if a length limit cuts the paste.
    longest = std::max(longest, typed([&] { box->insert(QString(1 << 20, QLatin1Char('y'))); }));
    longest = std::max(longest, typed([&] { box->clear(); }));
    return longest;
}

} // namespace gryndle::bench
