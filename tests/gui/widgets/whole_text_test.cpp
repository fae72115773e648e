/*
 * Checks that the text of a label in the message window can be read whole from its tooltip,
 * however long or encoded it is, and copied with mouse and keyboard. Each test writes its files
 * before it builds the window: UseFolders makes the quarantine folder that AddMessage then writes
 * into, and stores the paths in the registry the window is given. The tooltips are read back
 * through ShownTip as rendered text, and Unwrapped takes out the row breaks, so the comparisons
 * don't depend on where a row ends.
 */
#include "core/support/shown_text.h"
#include "gui/widgets/whole_text.h"
#include "testkit/gui/main_window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTextDocument>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::MainWindowTest;

// The tooltip's text as Qt shows it: tooltips are read as rich text when they look like some.
QString ShownTip(const QLabel* label) {
    QTextDocument shown;
    // setHtml takes any text as markup, so an unescaped tag in the tooltip would vanish from the
    // result; toPlainText gives row breaks back as newlines and non-breaking blanks as plain ones.
    shown.setHtml(label->toolTip());
    return shown.toPlainText();
}

// One text of a tooltip, its rows put together again.
QString Unwrapped(QString tip) {
    return tip.remove('\n');
}

// The tag, the entity and the doubled blanks are what rich text would swallow or fold, so they
// survive only when the tooltip protects them.
const std::string LongSubject = "Subject: " + std::string(400, 'w') + " <b>not bold</b> &amp;  two  blanks";
// Decoding drops the blank between two encoded words, so the blank in the result comes from the
// underscore that ends the first: Grüße and a blank, then aus Köln.
const std::string EncodedSubject = "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_?= =?UTF-8?B?YXVzIEvDtmxu?=";

std::string Message(const std::string& subject) {
    return "Received: from mx\r\n" + subject + "\r\nTo: =?ISO-8859-1?Q?J=F6rg?= <j@example>\r\n" +
           "From: promo@example\r\n\r\nBody\r\n";
}

TEST_F(MainWindowTest, ALongSubjectCutByTheWindowIsWholeOnItsTooltip) {
    UseFolders();
    std::string recipients;
    for (int i = 0; i < 40; ++i)
        recipients += "Recipient: <user" + std::to_string(i) + "@example>\r\n";
    AddMessage("A.MSG", Message(LongSubject), "Return-Path: <promo@example>\r\n" + recipients);
    MainWindow& form = Create();
    // The label runs past the right edge of its panel, so the window really cuts it; without that
    // the test would prove nothing about a cut label.
    EXPECT_GT(Child<QLabel>(form, "SubjectLabel")->x() + Child<QLabel>(form, "SubjectLabel")->width(),
              Child<QFrame>(form, "MessageLabelsPanel")->width());
    EXPECT_EQ(Unwrapped(ShownTip(Child<QLabel>(form, "SubjectLabel"))), QString::fromStdString(LongSubject));
    EXPECT_TRUE(Unwrapped(ShownTip(Child<QLabel>(form, "SMTPToLabel"))).endsWith("  <user39@example>"));
    EXPECT_EQ(Unwrapped(ShownTip(Child<QLabel>(form, "SMTPToLabel"))),
              Child<QLabel>(form, "SMTPToLabel")->text());
    EXPECT_EQ(ShownTip(Child<QLabel>(form, "SMTPFromLabel")), "MAIL FROM:  <promo@example>");
    EXPECT_EQ(ShownTip(Child<QLabel>(form, "FromLabel")), "From: promo@example");
}

TEST_F(MainWindowTest, AnEncodedHeaderKeepsItsTextAndAddsTheDecodedLineToItsTooltip) {
    UseFolders();
    AddMessage("A.MSG", Message(EncodedSubject), "Return-Path: <promo@example>\r\n");
    MainWindow& form = Create();
    EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), QString::fromStdString(EncodedSubject));
    // The line as written, in as many rows as the screen needs, then the decoded line.
    EXPECT_EQ(Unwrapped(ShownTip(Child<QLabel>(form, "SubjectLabel"))),
              QString::fromStdString(EncodedSubject) + "Subject: Grüße aus Köln");
    // Unwrapped joined both texts above, so the break before the decoded line needs its own check.
    EXPECT_TRUE(ShownTip(Child<QLabel>(form, "SubjectLabel")).endsWith("\nSubject: Grüße aus Köln"));
    EXPECT_EQ(ShownTip(Child<QLabel>(form, "ToLabel")),
              "To: =?ISO-8859-1?Q?J=F6rg?= <j@example>\nTo: Jörg <j@example>");
    // A plain header has a single line.
    EXPECT_EQ(ShownTip(Child<QLabel>(form, "FromLabel")), "From: promo@example");
}

TEST_F(MainWindowTest, AHeaderLineFarLongerThanASoundOneGivesABoundedTooltip) {
    UseFolders();
    const TTipBounds bounds;
    const std::string huge = "Subject: =?UTF-8?Q?" + std::string(3 * bounds.TextCharacters, 'q') + "?=";
    AddMessage("A.MSG", Message(huge), "");
    MainWindow& form = Create();
    const QStringList rows = ShownTip(Child<QLabel>(form, "SubjectLabel")).split('\n');
    // Each text cut with a mark and wrapped into rows, as many as the screen holds.
    EXPECT_LE(rows.size(), static_cast<qsizetype>(bounds.Rows));
    for (const QString& row : rows)
        EXPECT_LE(row.size(), static_cast<qsizetype>(bounds.RowCharacters));
    // Both texts are cut at TextCharacters: the name and its blank take 9 of them in the decoded
    // text, which leaves TextCharacters - 9 for the q's.
    const QString whole = QString::fromStdString(huge.substr(0, bounds.TextCharacters)) + QChar(0x2026) +
                          QString::fromStdString("Subject: " + std::string(bounds.TextCharacters - 9, 'q')) +
                          QChar(0x2026);
    const QString shown = rows.join(QString());
    // When the rows run out before the text does, the tooltip ends early with a mark; chopped(1)
    // takes that off, and the rest must be the beginning of the whole.
    EXPECT_TRUE(shown == whole || (shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1))))
        << testing::PrintToString(shown);
}

TEST_F(MainWindowTest, TheLogLineAndTheFourPathsAreWholeOnTheirTooltips) {
    UseFolders();
    AddMessage("A.MSG", Message("Subject: hi"), "");
    const std::string line = "12:00 parked " + std::string(300, 'x') + " " + InQuarantine("A.MSG");
    testkit::WriteFile(dir_ / "mail.log", line + "\r\n");
    MainWindow& form = Create();
    const QString whole = QString::fromStdString("Log File Entry: " + line);
    ASSERT_FALSE(Child<QLabel>(form, "LogFileEntryLabel2")->text().isEmpty());
    EXPECT_EQ(Unwrapped(ShownTip(Child<QLabel>(form, "LogFileEntryLabel"))), whole);
    EXPECT_EQ(Unwrapped(ShownTip(Child<QLabel>(form, "LogFileEntryLabel2"))), whole);
    EXPECT_EQ(Unwrapped(ShownTip(Child<QLabel>(form, "TrashLabel"))),
              QString::fromStdString("Trash Directory: " + Quarantine() + platform::PathDelim));
    EXPECT_EQ(Unwrapped(ShownTip(Child<QLabel>(form, "LogFileLabel"))),
              QString::fromStdString("Log File: " + (dir_ / "mail.log")));

    // With nothing on display the tooltips follow the design captions.
    Child<QListView>(form, "MessageListBox")->setCurrentIndex(QModelIndex());
    Review().ShowSelectedMessage();
    EXPECT_EQ(ShownTip(Child<QLabel>(form, "SubjectLabel")), "Subject:");
    EXPECT_EQ(ShownTip(Child<QLabel>(form, "LogFileEntryLabel")), "Log File Entry:");
    EXPECT_TRUE(Child<QLabel>(form, "LogFileEntryLabel2")->toolTip().isEmpty());
}

TEST_F(MainWindowTest, ACutLabelIsSelectedWithTheMouseAndCopied) {
    UseFolders();
    AddMessage("A.MSG", Message(LongSubject), "");
    MainWindow& form = Create();
    form.show();
    QLabel* subject = Child<QLabel>(form, "SubjectLabel");
    const int y = subject->height() / 2;
    // The drag starts one pixel from the left edge, so the selection begins at the first character
    // and must be a beginning of the subject.
    QTest::mousePress(subject, Qt::LeftButton, Qt::NoModifier, QPoint(1, y));
    QTest::mouseMove(subject, QPoint(subject->width() / 4, y));
    QTest::mouseRelease(subject, Qt::LeftButton, Qt::NoModifier, QPoint(subject->width() / 4, y));
    ASSERT_TRUE(subject->hasSelectedText());
    // The click gave the label the keyboard, so Ctrl+C reaches it.
    EXPECT_EQ(form.focusWidget(), subject);
    EXPECT_TRUE(QString::fromStdString(LongSubject).startsWith(subject->selectedText()));
    // More than 10 characters reaches past the 9 of the name and its blank into the subject
    // itself.
    EXPECT_GT(subject->selectedText().size(), 10);

    // Text left from before could otherwise pass for the copied one.
    QApplication::clipboard()->clear();
    QTest::keyClick(subject, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), subject->selectedText());
}

} // namespace
} // namespace gryndle
