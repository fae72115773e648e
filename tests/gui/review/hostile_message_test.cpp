// Messages shaped to stall the display: what its labels and panes keep.

#include "core/review/message/message_pair.h"
#include "gui/widgets/fonts.h"
#include "testkit/gui/main_window_fixture.h"

#include <QFontMetrics>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::MainWindowTest;

const QString Mark(QChar(0x2026));

// The start of a text as the display keeps a cut line of it.
QString CutLine(const std::string& text) {
    return QString::fromLatin1(text.substr(0, TShownLimits{}.LineLength)) + Mark;
}

// The caption is cut at a width that no window reaches, and says so.
void ExpectCutCaption(const QLabel* label, const QString& start) {
    QString caption = label->text();
    EXPECT_TRUE(caption.startsWith(start)) << label->objectName().toStdString();
    EXPECT_TRUE(caption.endsWith(Mark)) << label->objectName().toStdString();
    QFontMetrics metrics(label->font());
    EXPECT_GT(metrics.horizontalAdvance(caption), MaxCaptionWidth / 2);
    EXPECT_LE(label->width(), MaxCaptionWidth + 2 * metrics.horizontalAdvance(Mark));
}

TEST_F(MainWindowTest, ShowsHostileShapesCutAndMarkedWithTheRightPicks) {
    UseFolders();
    std::string words;
    while (words.size() < (5u << 20))
        words += "cheap watches ";
    const std::string junk(5u << 20, 'x');
    std::string recipients = "Return-Path: <promo@example>\r\n";
    for (int i = 0; i < 200000; ++i)
        recipients += "Recipient: <r" + std::to_string(i) + "@example>\r\n";
    AddMessage("A.MSG",
               "Subject: " + words + "\r\nX-Junk: " + junk +
                   "\r\nTo: <to@example>\r\nX-AntiRelay: refused 192.0.2.9\r\n\r\nbody " + junk +
                   "\r\nsecond\r\n",
               recipients);
    std::string header = "Subject: first\r\n";
    for (int i = 0; i < 200000; ++i)
        header += "Received: from relay" + std::to_string(i) + ".example\r\n";
    AddMessage("B.MSG", header + "Subject: last\r\nFrom: <late@example>\r\n", "Recipient: <b@example>\r\n");
    MainWindow& form = Create();

    // All header: the pane keeps its first lines and a mark, the picks come from its last lines.
    ASSERT_EQ(Review().CurrentMessage, "B.MSG");
    QStringList lines = Child<QPlainTextEdit>(form, "HeaderMemo")->toPlainText().split('\n');
    EXPECT_EQ(lines.size(), static_cast<qsizetype>(TShownLimits{}.HeaderLines) + 1);
    EXPECT_EQ(lines.front(), "Subject: first");
    EXPECT_EQ(lines.back(), Mark);
    EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), "Subject: last");
    EXPECT_EQ(Child<QLabel>(form, "FromLabel")->text(), "From: <late@example>");
    EXPECT_TRUE(Child<QPlainTextEdit>(form, "MessageMemo")->toPlainText().isEmpty());

    // Huge lines: cut in the panes and on the labels, the picks after them found.
    Select(1);
    ASSERT_EQ(Review().CurrentMessage, "A.MSG");
    EXPECT_EQ(Child<QPlainTextEdit>(form, "HeaderMemo")->toPlainText().split('\n'),
              (QStringList{CutLine("Subject: " + words), CutLine("X-Junk: " + junk), "To: <to@example>",
                           "X-AntiRelay: refused 192.0.2.9", ""}));
    EXPECT_EQ(Child<QPlainTextEdit>(form, "MessageMemo")->toPlainText().split('\n'),
              (QStringList{CutLine("body " + junk), "second"}));
    ExpectCutCaption(Child<QLabel>(form, "SubjectLabel"), "Subject: cheap watches cheap watches");
    EXPECT_TRUE(
        CutLine("Subject: " + words).startsWith(Child<QLabel>(form, "SubjectLabel")->text().chopped(1)));
    EXPECT_EQ(Child<QLabel>(form, "ToLabel")->text(), "To: <to@example>");
    EXPECT_EQ(Review().AntiRelayLine, "X-AntiRelay: refused 192.0.2.9");
    EXPECT_EQ(Child<QLabel>(form, "SMTPFromLabel")->text(), "MAIL FROM:  <promo@example>");
    ExpectCutCaption(Child<QLabel>(form, "SMTPToLabel"),
                     "RCPT TO:  <r0@example>  <r1@example>  <r2@example>");
    EXPECT_TRUE(
        ButtonsEnabled({Child<QPushButton>(form, "DeleteButton"), Child<QPushButton>(form, "ViewButton")}));
}

} // namespace
} // namespace gryndle
