#pragma once
// A main window on an in-memory registry, a recording notification area and
// answered message boxes, with a quarantine of its own.

#include "core/platform/files/files.h"
#include "gui/main_window/main_window.h"
#include "gui/platform/application.h"
#include "gui/review/quarantine_review.h"
#include "gui/tray/blinking_tray_icon.h"
#include "testkit/gui/message_boxes.h"
#include "testkit/gui/qt_print.h"
#include "testkit/gui/recording_shell.h"
#include "testkit/memory_registry.h"
#include "testkit/tempdir.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace gryndle::testkit {

inline const std::string SettingsKeyPath = "\\Software\\Corvath\\Gryndle\\0.1";
inline const std::string PlacementKeyPath = "\\Software\\Corvath\\Gryndle\\0.1\\WindowState";

// The window's widget of that object name and kind. None ends the test as a
// failure (by an exception the test runner reports), never as a crash.
template <class Widget> Widget* Child(const QObject& parent, const char* name) {
    auto* child = parent.findChild<Widget*>(QString::fromLatin1(name));
    if (child == nullptr)
        throw std::runtime_error(std::string("no widget named ") + name + " of that kind");
    return child;
}

// The lines of a box: an error's own text first, then what it concerned.
inline QStringList BoxLines(const TMessageBoxRequest& box) {
    return box.Text.split(QStringLiteral("\r\n"));
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Settings = TSettings{}; }

    void TearDown() override {
        if (form_ != nullptr)
            form_->close();
        form_.reset();
    }

    // Stores the quarantine, relay and archive folders and the log file in the registry.
    void UseFolders() {
        MakeFolder(dir_ / "quarantine");
        MakeFolder(dir_ / "relay");
        MakeFolder(dir_ / "archive");
        registry_.PutString(SettingsKeyPath, "TrashDirectory", Quarantine());
        registry_.PutString(SettingsKeyPath, "RelayDirectory", dir_ / "relay");
        registry_.PutString(SettingsKeyPath, "ArchiveDirectory", dir_ / "archive");
        registry_.PutString(SettingsKeyPath, "LogFile", dir_ / "mail.log");
    }

    std::string Quarantine() const { return dir_ / "quarantine"; }
    std::string InQuarantine(const std::string& name) const {
        return Quarantine() + platform::PathDelim + name;
    }

    void AddMessage(const std::string& name, const std::string& message, const std::string& envelope = "") {
        WriteFile(InQuarantine(name), message);
        std::string base = name.substr(0, name.rfind('.'));
        WriteFile(InQuarantine(base + ".RCP"), envelope);
    }

    // The window and its review built, before the review's Start.
    MainWindow& Construct(TRegistryFactory registry = {}) {
        auto shell = std::make_unique<RecordingShell>(shellLog_);
        TRegistryFactory store = registry ? std::move(registry) : registry_.Factory();
        form_ = std::make_unique<MainWindow>(*TheApplication, std::move(shell), store);
        review_ = new QuarantineReview(*form_, *TheApplication, store);
        return *form_;
    }

    MainWindow& Create(TRegistryFactory registry = {}) {
        Construct(std::move(registry));
        review_->Start();
        return *form_;
    }

    // The review of the window last built; the window owns it.
    QuarantineReview& Review() const { return *review_; }

    QStringList ListItems() const {
        QStringList items;
        QAbstractItemModel* model = Child<QListView>(*form_, "MessageListBox")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            items.append(model->index(row, 0).data().toString());
        return items;
    }

    // Clicks the row as a person would, so that errors reach the standard display.
    void Select(int row) {
        QListView* list = Child<QListView>(*form_, "MessageListBox");
        QRect item = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    }

    // Presses the button with the mouse, so that errors reach the standard display.
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    bool ButtonsEnabled(std::initializer_list<QPushButton*> buttons) const {
        for (QPushButton* button : buttons) {
            if (!button->isEnabled())
                return false;
        }
        return true;
    }

    TempDir dir_;
    MemoryRegistry registry_;
    RecordingShell::Log shellLog_;
    MessageBoxes boxes_;
    std::unique_ptr<MainWindow> form_;
    QuarantineReview* review_ = nullptr;
};

} // namespace gryndle::testkit
