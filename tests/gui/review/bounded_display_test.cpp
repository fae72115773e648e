// What a spammer writes, as the display shows it: every label one line in the
// order written, panes one block per line, tooltips that fit the screen.

#include "core/support/joining_characters.h"
#include "core/support/shown_text.h"
#include "testkit/gui/main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeView>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::MainWindowTest;

// The view shares the string's own UTF-16 buffer and copies nothing, so it holds only while that
// QString lives unchanged. Count keeps to this by taking its text by reference and dropping the
// view when it returns.
std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// What the layout would act on in the text: its breaks and directional controls, and its longest run of
// marks.
struct LayoutCounts {
    std::size_t Breaks = 0;
    std::size_t DirectionalControls = 0;
    // Counted in characters, not UTF-16 units, so it compares directly with MarksPerCharacter.
    std::size_t LongestMarkRun = 0;
};

// Walks the text once by whole characters. "a" followed by three acutes gives no breaks, no
// controls and a longest run of 3.
LayoutCounts Count(const QString& text) {
    LayoutCounts counts;
    const std::u16string_view view = View(text);
    std::size_t run = 0;
    // CharacterAt fills units before the loop adds it to i, so each step passes the whole
    // character just read, even one of two UTF-16 units.
    for (std::size_t i = 0, units = 0; i < view.size(); i += units) {
        const char32_t c = CharacterAt(view, i, units);
        counts.Breaks += IsLayoutBreak(c) ? 1 : 0;
        counts.DirectionalControls += IsDirectionalControl(c) ? 1 : 0;
        // Any character that does not join the one before it ends the run. An "a" with two acutes,
        // then a "b" with one, goes 0, 1, 2, 0, 1 and leaves the longest at 2.
        run = JoinsPrevious(c) ? run + 1 : 0;
        counts.LongestMarkRun = std::max(counts.LongestMarkRun, run);
    }
    return counts;
}

// A count of zero or less gives an empty string. The count is of copies, not bytes: 5,000 acutes
// take 10,000 bytes.
std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// These constants are UTF-8 bytes, so they can be spliced into message files, envelopes and file
// names alike. The expected texts go through fromUtf8 to match.
const std::string RLO = "\xE2\x80\xAE";
const std::string LineSeparator = "\xE2\x80\xA8";
const std::string ParagraphSeparator = "\xE2\x80\xA9";
const std::string Acute = "\xCC\x81";

// 12,000 line feeds in one encoded word.
std::string EncodedLineFeeds() {
    // Base64 turns the 12,000 bytes into 16,000 characters with no raw line feed among them. The
    // header therefore stays one line in the file, and the breaks appear only once the word is
    // decoded.
    return "=?UTF-8?B?" + QByteArray(12000, '\n').toBase64().toStdString() + "?=";
}

// Puts hostile text in each source the window reads (header, body, envelope, folder setting and
// mail log), then checks every label against the same limits and the two panes by their block
// counts.
TEST_F(MainWindowTest, HostileTextShowsAsOneBoundedLinePerLabelInItsOrder) {
    UseFolders();
    // Five fields and the empty line that closes the header: these account for the 6 blocks
    // expected of HeaderMemo, although X-Junk alone holds 2,090 line separators.
    const std::string header = "Subject: " + EncodedLineFeeds() + "\r\nTo: a" + Repeated(Acute, 5000) +
                               "\r\nFrom: Invoice " + RLO + "fdp.exe\r\nX-AntiRelay: refused " + RLO +
                               "x\r\nX-Junk: " + std::string(2000, 'x') + Repeated(LineSeparator, 2090) +
                               "\r\n\r\n";
    // 100 lines, each of 5,461 paragraph separators. A text document starts a new block at that
    // character, so a pane given the raw text would hold hundreds of thousands of blocks instead
    // of 100.
    const std::string body = Repeated(Repeated(ParagraphSeparator, 5461) + "\r\n", 100);
    AddMessage("A.MSG", header + body,
               "Return-Path: <a" + RLO + "@example>" + Repeated(LineSeparator, 3000) + "\r\nRecipient: <" +
                   RLO + "b@example>\r\nRecipient: <c@example>\r\n");
    // The folder's own name carries the control, which is how it comes to ArchiveLabel below.
    registry_.PutString(testkit::SettingsKeyPath, "ArchiveDirectory", dir_ / ("arch" + RLO + "ive"));
    // The log line ends with the path of A.MSG, which ties it to the message on display and so
    // brings it to LogFileEntryLabel.
    testkit::WriteFile(dir_ / "mail.log",
                       "12:00 refused " + RLO + " parked as " + InQuarantine("A.MSG") + "\r\n");
    MainWindow& form = Create();
    // Without this message on display the labels could be blank, and the limits below would hold
    // for nothing.
    ASSERT_EQ(Review().CurrentMessage, "A.MSG");

    // The limit comes from the type's defaults, so the test follows a change of the bound.
    const TLineBounds bounds;
    // findChildren goes through the whole widget tree, so a label added to the window later is
    // held to the same limits without a change here.
    for (QLabel* label : form.findChildren<QLabel*>()) {
        const LayoutCounts counts = Count(label->text());
        EXPECT_EQ(counts.Breaks, 0u) << label->objectName().toStdString();
        EXPECT_EQ(counts.DirectionalControls, 0u) << label->objectName().toStdString();
        EXPECT_LE(counts.LongestMarkRun, bounds.MarksPerCharacter) << label->objectName().toStdString();
    }
#ifndef _WIN32
    // Windows reads these bytes in its 8-bit code page, which holds no directional control.
    EXPECT_EQ(Child<QLabel>(form, "FromLabel")->text(),
              QString::fromUtf8("From: Invoice \u27E8RLO\u27E9fdp.exe"));
    EXPECT_TRUE(Child<QLabel>(form, "LogFileEntryLabel")
                    ->text()
                    .contains(QString::fromUtf8("refused \u27E8RLO\u27E9 parked")));
    // The first recipient must follow the prefix directly, with its control spelled out between
    // the brackets and the address still in written order.
    EXPECT_TRUE(Child<QLabel>(form, "SMTPToLabel")
                    ->text()
                    .startsWith(QString::fromUtf8("RCPT TO:  <\u27E8RLO\u27E9b@example>")));
    EXPECT_TRUE(
        Child<QLabel>(form, "ArchiveLabel")->text().contains(QString::fromUtf8("arch\u27E8RLO\u27E9ive")));
#endif
    // The last recipient must still close the label, two spaces after the one before, whatever the
    // first one holds.
    EXPECT_TRUE(Child<QLabel>(form, "SMTPToLabel")->text().endsWith("  <c@example>"));
    // The activity log is given the line as the file holds it.
    EXPECT_EQ(Review().AntiRelayLine, "X-AntiRelay: refused " + RLO + "x");

    // Panes: one block per line read, whatever separators a line holds.
    EXPECT_EQ(Child<QPlainTextEdit>(form, "HeaderMemo")->document()->blockCount(), 6);
    // The body ends in a line end, yet no empty 101st block may follow the last line.
    EXPECT_EQ(Child<QPlainTextEdit>(form, "MessageMemo")->document()->blockCount(), 100);
    for (QPlainTextEdit* pane :
         {Child<QPlainTextEdit>(form, "HeaderMemo"), Child<QPlainTextEdit>(form, "MessageMemo")}) {
        // toPlainText joins blocks with line feeds, which are the only breaks a pane may show.
        // With them removed, a break that is left must lie inside a line.
        const QString text = pane->toPlainText().remove('\n');
        EXPECT_EQ(Count(text).Breaks, 0u) << pane->objectName().toStdString();
        EXPECT_LE(Count(text).LongestMarkRun, bounds.MarksPerCharacter) << pane->objectName().toStdString();
    }
    // The body was built without directional controls, so only the header pane can show whether
    // they are replaced.
    EXPECT_EQ(Count(Child<QPlainTextEdit>(form, "HeaderMemo")->toPlainText()).DirectionalControls, 0u);
}

#ifndef _WIN32
// A file name may hold line breaks, directional controls and marks (not on
// Windows, whose names hold no line feed and are read in its code page): each
// row of the list and of the details view shows it as one line in its order.
TEST_F(MainWindowTest, HostileNamesShowAsOneLinePerRow) {
    // One name holds all three kinds of trouble: two breaks, a directional control and twelve
    // marks on one letter.
    UseFolders();
    AddMessage("A\nB" + LineSeparator + RLO + "C" + Repeated(Acute, 12) + ".MSG",
               "Subject: x\r\n\r\nbody\r\n", "Recipient: <b@example>\r\n");
    MainWindow& form = Create();
    // A failed ASSERT leaves only this lambda, not the test, so the details view is still checked
    // when the list fails. The traces below tell which of the two a message is about.
    auto expectOneLine = [](QAbstractItemModel* model) {
        ASSERT_EQ(model->rowCount(), 1);
        const QString row = model->index(0, 0).data().toString();
        const LayoutCounts counts = Count(row);
        EXPECT_EQ(counts.Breaks, 0u) << row.toStdString();
        EXPECT_EQ(counts.DirectionalControls, 0u) << row.toStdString();
        EXPECT_LE(counts.LongestMarkRun, TLineBounds().MarksPerCharacter) << row.toStdString();
        // The line feed must show as its visible symbol in its own place, between A and B, rather
        // than be dropped.
        EXPECT_TRUE(row.startsWith(QString::fromUtf8("A\u240AB"))) << row.toStdString();
        EXPECT_TRUE(row.contains(QString::fromUtf8("\u27E8RLO\u27E9C"))) << row.toStdString();
    };
    {
        SCOPED_TRACE("the list");
        expectOneLine(Child<QListView>(form, "MessageListBox")->model());
    }
    auto* details = form.findChild<QAction*>("DetailsAction");
    auto* detailsView = form.findChild<QTreeView*>("MessageDetailsView");
    ASSERT_NE(details, nullptr);
    ASSERT_NE(detailsView, nullptr);
    details->trigger();
    SCOPED_TRACE("the details view");
    expectOneLine(detailsView->model());
}
#endif

// Checks each tooltip twice: first its text against the row and character bounds, then the size of
// the real tip window against the screen.
TEST_F(MainWindowTest, TooltipsOfHostileTextFitTheScreen) {
    UseFolders();
    // The texts strain both directions: thousands of breaks for the height, and long runs without
    // a space, which offer no place to wrap, for the width.
    AddMessage("A.MSG",
               "Subject: " + EncodedLineFeeds() + "\r\nTo: " + RLO + std::string(2000, 'x') +
                   Repeated(LineSeparator, 2090) + "\r\nFrom: " + Repeated("W", 16000) + "\r\n\r\nbody\r\n",
               "Recipient: <" + std::string(2000, 'x') + Repeated(LineSeparator, 2090) + ">\r\n");
    MainWindow& form = Create();
    form.show();
    const QRect screen = form.screen()->availableGeometry();
    for (QLabel* label : {Child<QLabel>(form, "SubjectLabel"), Child<QLabel>(form, "ToLabel"),
                          Child<QLabel>(form, "FromLabel"), Child<QLabel>(form, "SMTPToLabel")}) {
        const std::string name = label->objectName().toStdString();
        // The tooltip is HTML. Reading it back through a document leaves the text as shown, so
        // tags and entities do not count towards a row's length.
        QTextDocument tip;
        tip.setHtml(label->toolTip());
        const QStringList rows = tip.toPlainText().split('\n');
        EXPECT_LE(rows.size(), static_cast<qsizetype>(TTipBounds{}.Rows)) << name;
        for (const QString& row : rows) {
            EXPECT_LE(row.size(), static_cast<qsizetype>(TTipBounds{}.RowCharacters)) << name;
            EXPECT_EQ(Count(row).Breaks, 0u) << name;
            EXPECT_EQ(Count(row).DirectionalControls, 0u) << name;
        }

        // The tooltip itself, as a hover shows it.
        QToolTip::showText(label->mapToGlobal(QPoint(2, 2)), label->toolTip(), label);
        // QToolTip gives no access to its window, so it is looked up among the top-level widgets
        // by the name of Qt's internal class. A tip label that exists but is hidden does not
        // count.
        QWidget* shown = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                shown = widget;
        }
        // Stops here when no tip came up, since the size checks below read through the pointer.
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_LE(shown->width(), screen.width()) << name;
        EXPECT_LE(shown->height(), screen.height()) << name;
        QToolTip::hideText();
    }
}

} // namespace
} // namespace gryndle
