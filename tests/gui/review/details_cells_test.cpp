// What the details view's cells show, against what the captions show of the
// same message: one decoding, and one rule for a line of outsiders' text.

#include "gui/message_lists/message_details_model.h"
#include "gui/widgets/find_box.h"
#include "review_additions_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>

#include <string>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::ReviewAdditionsTest;

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// Two bytes of UTF-8, so Repeated(Acute, n) adds 2n bytes but n characters, stacked on the letter
// before them.
const std::string Acute = "\xCC\x81"; // U+0301, a combining mark

TEST_F(ReviewAdditionsTest, CellsShowTheirTextsOnOneLineInTheirOrderAndFindFindsWhatTheyShow) {
    // The literal is broken off after \xAE because a hex escape takes in as many hex digits as
    // follow, and would swallow the c, b and a of "cba". The third argument is the envelope, which
    // fills the recipient cell.
    AddMessage("R1.MSG",
               "From: a\xE2\x80\xAE"
               "cba <x@y>\r\nSubject: rlo\xE2\x80\xAEgpj.exe\r\n\r\n",
               "Recipient: <iso\xE2\x81\xA7late>\r\n");
    AddMessage("P2.MSG", "Subject: para\xE2\x80\xA9graph line\xE2\x80\xA8"
                         "feed\r\n\r\n");
    AddMessage("M3.MSG", "Subject: x" + Repeated(Acute, 125) + "\r\n\r\n");
    MainWindow& form = Start();
    Action(form, "DetailsAction")->trigger();
    // The names are listed greatest first, R, P, M, so rows 0, 1 and 2 below are the messages in
    // the order they were added.
    ASSERT_EQ(Column(form, MessageDetailsModel::NameColumn), QStringList({"R1.MSG", "P2.MSG", "M3.MSG"}));

    // The override U+202E is replaced by its name in angle brackets instead of acting on the text,
    // so the letters behind it stay in their stored order, gpj.exe. In row 1 each separator
    // becomes a visible sign, which keeps the cell to one line.
    EXPECT_EQ(Cell(form, 0, MessageDetailsModel::SubjectColumn), U("rlo\u27E8RLO\u27E9gpj.exe"));
    EXPECT_EQ(Cell(form, 0, MessageDetailsModel::SenderColumn), U("a\u27E8RLO\u27E9cba <x@y>"));
    EXPECT_EQ(Cell(form, 0, MessageDetailsModel::RecipientColumn), U("<iso\u27E8RLI\u27E9late>"));
    EXPECT_EQ(Cell(form, 1, MessageDetailsModel::SubjectColumn), U("para\u00B6graph line\u2424feed"));
    EXPECT_EQ(Cell(form, 2, MessageDetailsModel::SubjectColumn),
              U(("x" + Repeated(Acute, 8) + "\xE2\x80\xA6").c_str()))
        << "a run of marks is cut as on every caption";

    // Decoded, the caption shows the subject as the cell does.
    Action(form, "DecodedHeadersAction")->trigger();
    ClickRow(form, 0);
    EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), U("Subject: rlo\u27E8RLO\u27E9gpj.exe"));

    auto* find = form.findChild<QLineEdit*>("FindBox");
    Action(form, "FindAction")->trigger();
    // exe.jpg is how the subject would read if the override were obeyed. It has to find nothing,
    // since Find compares with the text of the cell.
    for (const auto& [text, rows] :
         {std::pair{"gpj.exe", QStringList{"R1.MSG"}}, std::pair{"exe.jpg", QStringList{}}}) {
        find->setText(QString::fromLatin1(text));
        SendKey(find, Qt::Key_Return);
        EXPECT_EQ(Column(form, MessageDetailsModel::NameColumn), rows) << text;
    }
}

TEST_F(ReviewAdditionsTest, TheSubjectCellTheCaptionAndThePaneDecodeEveryShapeAlike) {
    // 200 letters and the two bytes of é make 202 bytes, which Base64 turns into 272 characters.
    // With é last, a word cut short shows as a difference.
    const QByteArray longText = QByteArray(200, 'a') + "\xC3\xA9";
    // Pairs the raw header with the text expected in all three places. Encoded words side by side
    // join without a gap, even where a space parts them as in the last shape. A decoded NUL
    // becomes a space, and so do CR and LF, hence two blanks between a and b. Raw bytes are read
    // in the charset that Content-Type gives.
    const std::pair<std::string, QString> shapes[] = {
        // A word longer than the 75 characters mail allows, longer than a cell keeps of it raw.
        {"Subject: =?UTF-8?B?" + longText.toBase64().toStdString() + "?=\r\n", QString::fromUtf8(longText)},
        {"Subject: =?UTF-8?Q?a?==?UTF-8?Q?b?=\r\n", U("ab")},
        {"Subject: x =?UTF-8?Q?a=00b?= y\r\n", U("x a b y")},
        {"Subject: =?UTF-8?Q?a=0D=0Ab?=\r\n", U("a  b")},
        {"Content-Type: text/plain; charset=euc-kr\r\nSubject: [\xB1\xA4\xB0\xED] \xBF\xE4\xC1\xF2\r\n",
         U("[\uAD11\uACE0] \uC694\uC998")},
        {"Subject: =?iso-2022-jp?B?GyRCJCIkJBsoQg==?= =?iso-2022-jp?B?GyRCJCIkJBsoQg==?=\r\n",
         U("\u3042\u3044\u3042\u3044")},
    };
    // Falling names, because the list puts the greatest first: row i then holds shapes[i] and
    // names[i].
    const char* const names[] = {"F6.MSG", "E5.MSG", "D4.MSG", "C3.MSG", "B2.MSG", "A1.MSG"};
    for (std::size_t i = 0; i < std::size(shapes); ++i)
        AddMessage(names[i], shapes[i].first + "\r\nbody\r\n");
    MainWindow& form = Start();
    Action(form, "DecodedHeadersAction")->trigger();
    Action(form, "DetailsAction")->trigger();
    for (int row = 0; row < static_cast<int>(std::size(shapes)); ++row) {
        const QString& decoded = shapes[row].second;
        // Down starts from the row the pass before left. The ASSERT on CurrentMessage stops the
        // test if a step went astray, as the comparisons after it would be made on another
        // message.
        if (row == 0)
            ClickRow(form, row);
        else
            SendKey(Details(form), Qt::Key_Down);
        ASSERT_EQ(Review().CurrentMessage, names[row]);
        EXPECT_EQ(Cell(form, row, MessageDetailsModel::SubjectColumn), decoded) << names[row];
        EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), "Subject: " + decoded) << names[row];
        EXPECT_TRUE(Child<QPlainTextEdit>(form, "HeaderMemo")->toPlainText().contains("Subject: " + decoded))
            << names[row];
    }
}

TEST_F(ReviewAdditionsTest, FindTakesAFewHundredCharactersAndNarrowsWhatItFoundAsItIsTyped) {
    AddFixture();
    MainWindow& form = Start();
    Action(form, "FindAction")->trigger();
    auto* find = form.findChild<QLineEdit*>("FindBox");
    find->insert(QString(1 << 20, QLatin1Char('y')));
    EXPECT_EQ(find->text().size(), MaxFindCharacters) << "a pasted megabyte is not laid out";

    // The calls below build on one another, as the box still holds the text of the last call when
    // the next one starts.
    auto filter = [&](const char* text) {
        find->setText(QString::fromLatin1(text));
        SendKey(find, Qt::Key_Return);
        return Column(form, MessageDetailsModel::NameColumn);
    };
    EXPECT_EQ(filter("y.e"), QStringList{"B2.MSG"});
    EXPECT_EQ(filter("Y.EX"), QStringList{"B2.MSG"});
    // A message that arrives while Find is on is matched on the next refresh, and typing on keeps it.
    AddMessage("D4.MSG", "From: <q@y.example>\r\nSubject: late\r\n\r\n");
    Review().RefreshQuarantine();
    EXPECT_EQ(Column(form, MessageDetailsModel::NameColumn), QStringList({"D4.MSG", "B2.MSG"}));
    EXPECT_EQ(filter("y.exa"), QStringList({"D4.MSG", "B2.MSG"}));
    EXPECT_EQ(filter("x.e"), QStringList{"C3.MSG"})
        << "a text that does not hold the last one looks at every message";
    EXPECT_EQ(filter(""), QStringList({"D4.MSG", "C3.MSG", "B2.MSG", "A1.MSG"}));
}

#ifndef _WIN32
TEST_F(ReviewAdditionsTest, BothListsCutALongNameAtAWholeCharacter) {
    // 30 bytes end inside the twelfth mark: the lists leave it out whole.
    const std::string name = "ZALG\xC5\x90X" + Repeated(Acute, 20) + ".MSG";
    AddMessage(name, "Subject: s\r\n\r\n");
    MainWindow& form = Start();
    // The letters in front take 4 + 2 + 1 = 7 bytes, so a limit of 30 leaves 23: eleven marks of
    // two bytes and half of a twelfth. Eight marks are then shown, and the ellipsis stands for the
    // rest.
    const QString shown = U(("ZALG\xC5\x90X" + Repeated(Acute, 8) + "\xE2\x80\xA6").c_str());
    EXPECT_EQ(ListItems(), QStringList{shown});
    Action(form, "DetailsAction")->trigger();
    EXPECT_EQ(Cell(form, 0, MessageDetailsModel::NameColumn), shown);
    EXPECT_EQ(Review().CurrentMessage, name) << "the message keeps its whole name";
}
#endif

TEST_F(ReviewAdditionsTest, FindKeepsOnlyTheRowsThatMatchWhatTheCellsShowOnceTheFallbackCharsetChanges) {
    // 0xE4 and 0xC4: "ä" and "Ä" in Latin-1, "Д" and "д" in KOI8-R.
    AddMessage("K2.MSG", "Subject: \xE4\r\n\r\n");
    AddMessage("K1.MSG", "Subject: \xC4\r\n\r\n");
    MainWindow& form = Start();
    Action(form, "FindAction")->trigger();
    auto* find = form.findChild<QLineEdit*>("FindBox");
    // Before the switch both rows match, as Find ignores case and Ä folds to ä.
    find->setText(U("ä"));
    SendKey(find, Qt::Key_Return);
    ASSERT_EQ(Column(form, MessageDetailsModel::NameColumn), QStringList({"K2.MSG", "K1.MSG"}));

    QAction* cyrillic = nullptr;
    for (QAction* choice : form.findChild<QMenu*>("FallbackCharsetMenu")->actions()) {
        if (choice->text() == "KOI8-R")
            cyrillic = choice;
    }
    if (cyrillic == nullptr)
        GTEST_SKIP() << "this Qt offers no KOI8-R";
    // Nothing is typed and Return is not pressed after this, so the change of charset itself has
    // to run Find again over the new cell texts.
    cyrillic->trigger();
    EXPECT_EQ(Column(form, MessageDetailsModel::SubjectColumn), QStringList())
        << "neither cell holds the text";
}

TEST_F(ReviewAdditionsTest, FindMatchesWithinOneFieldEvenForAPastedTextOfTwoLines) {
    // The sender ends in example> and the subject is late: a search over the fields joined
    // together would find this message.
    AddMessage("D4.MSG", "From: <q@y.example>\r\nSubject: late\r\n\r\n");
    MainWindow& form = Start();
    Action(form, "FindAction")->trigger();
    auto* find = form.findChild<QLineEdit*>("FindBox");
    // As copied from the header pane, two lines.
    find->insert(U("example>\nlate"));
    SendKey(find, Qt::Key_Return);
    EXPECT_EQ(Column(form, MessageDetailsModel::NameColumn), QStringList())
        << "the end of the sender and the start of the subject are no one text";
}

TEST_F(ReviewAdditionsTest, FindKeepsItsLastCharacterWholeAtItsBound) {
    MainWindow& form = Start();
    Action(form, "FindAction")->trigger();
    auto* find = form.findChild<QLineEdit*>("FindBox");
    // An emoji takes two UTF-16 units. After MaxFindCharacters - 1 letters there is room for one
    // unit, so a plain cut at the bound would leave the first half of the pair at the end.
    find->insert(QString(MaxFindCharacters - 1, QLatin1Char('a')) + U("\U0001F600\U0001F600"));
    ASSERT_FALSE(find->text().isEmpty());
    EXPECT_FALSE(find->text().back().isHighSurrogate()) << "half an emoji matches nothing";
}

} // namespace
} // namespace gryndle
