#pragma once
// Drives a modal window that must really open: the action runs inside its
// event loop, on the window that is modal then.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace gryndle::testkit {

inline void WhenModal(std::function<void(QWidget* modal)> action) {
    QTimer::singleShot(0, [action = std::move(action)] { action(QApplication::activeModalWidget()); });
}

} // namespace gryndle::testkit
