/*
 * Writes three sample messages to the quarantine, opens the main window on them and lets tests
 * drive the details view and read it back. AddFixture comes before Start in the tests, so the
 * window finds the messages when it opens. Reading goes through the view's model, while clicks and
 * keys go in as Qt events. Start and LogLines share one activity log path.
 */
#pragma once
// The real window with a small quarantine of awkward messages for the View
// menu's additions: encoded headers, eight-bit bytes, a message without envelope.

#include "core/settings/review_options.h"
#include "testkit/gui/main_window_fixture.h"

#include <QAction>
#include <QTreeView>

namespace gryndle::testkit {

// "Rechnung" and "Jürgen" in encoded words, "Grüße" in 8-bit Latin-1 bytes, no envelope.
inline const std::string Encoded = "From: =?UTF-8?Q?J=C3=BCrgen?= <j@x.example>\r\n"
                                   "To: <t@x.example>\r\nSubject: =?UTF-8?B?UmVjaG51bmc=?=\r\n"
                                   "X-ANTIRELAY: refused 1\r\n\r\nbody\r\n";
// The literal is split after \xDF because a hex escape takes in every hex digit that follows:
// joined, the e of the text would become part of the escape.
inline const std::string EightBit = "From: <m@y.example>\r\nSubject: Gr\xFC\xDF"
                                    "e \x80\r\nX-ANTIRELAY: refused 2\r\n\r\n";
inline const std::string NoEnvelope =
    "From: Nobody <n@z.example>\r\nTo: <to@z.example>\r\nSubject: plain\r\n\r\n";

class ReviewAdditionsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        UseFolders();
    }

    void AddFixture() {
        AddMessage("C3.MSG", Encoded,
                   "Return-Path: <bounce@x.example>\r\nRecipient: <first@x.example>\r\n"
                   "Recipient: <second@x.example>\r\n");
        AddMessage("B2.MSG", EightBit, "Recipient: <r@y.example>\r\n");
        // Written directly, with no recipient lines beside it, so a test that looks at its
        // recipient gets the one from the To header.
        WriteFile(InQuarantine("A1.MSG"), NoEnvelope);
    }

    MainWindow& Start() {
        MainWindow& form = Create();
        Review().ActivityLogFile = dir_ / "gryndle.LOG";
        return form;
    }

    static QAction* Action(MainWindow& form, const char* name) { return form.findChild<QAction*>(name); }
    static QTreeView* Details(MainWindow& form) { return form.findChild<QTreeView*>("MessageDetailsView"); }

    static QString Cell(MainWindow& form, int row, int column) {
        QAbstractItemModel* model = Details(form)->model();
        return model->index(row, column).data().toString();
    }

    static QStringList Column(MainWindow& form, int column) {
        QStringList texts;
        // This asks the model for each row, not just those in sight. A test about rows not yet
        // read has to use Cell instead.
        for (int row = 0; row < Details(form)->model()->rowCount(); ++row)
            texts.append(Cell(form, row, column));
        return texts;
    }

    static QString Waiting(MainWindow& form) { return form.findChild<QLabel*>("WaitingLabel")->text(); }

    void ClickRow(MainWindow& form, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTreeView* view = Details(form);
        // visualRect gives viewport coordinates, hence the click on the viewport. The row has to
        // be scrolled into sight for the click to land on it.
        QRect item = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, item.center());
    }

    // A whole key stroke, press and release: a press without its release is a key held down.
    static void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &release);
    }

    std::size_t LogLines() const {
        // No log file counts as no lines. A last line without a line break still counts, so "a\nb"
        // gives 2.
        if (!Exists(dir_ / "gryndle.LOG"))
            return 0;
        std::istringstream text(testkit::ReadFile(dir_ / "gryndle.LOG"));
        std::size_t lines = 0;
        for (std::string line; std::getline(text, line);)
            ++lines;
        return lines;
    }
};

} // namespace gryndle::testkit
