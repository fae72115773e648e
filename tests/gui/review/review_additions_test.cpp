// The View menu's additions in the real window: the details view over a small
// quarantine of awkward messages, decoded headers, keeping the place, several
// messages at once and Find.

#include "core/settings/review_options.h"
#include "gui/message_lists/message_list_view.h"
#include "gui/message_lists/summary_cell_delegate.h"
#include "gui/widgets/fonts.h"
#include "review_additions_fixture.h"
#ifndef _WIN32
#include "testkit/file_size_limit.h"
#endif

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::Exists;
using testkit::ReviewAdditionsTest;
using testkit::SettingsKeyPath;
using testkit::WriteFile;

TEST_F(ReviewAdditionsTest, AllOffTheWindowIsThePlainOneAndTheStoreHoldsTheTwelveValues) {
    AddFixture();
    MainWindow& form = Start();
    EXPECT_TRUE(Child<QListView>(form, "MessageListBox")->isVisible());
    EXPECT_FALSE(Details(form)->isVisible());
    EXPECT_EQ(form.findChild<QStatusBar*>(), nullptr);
    EXPECT_EQ(form.findChild<QLineEdit*>("FindBox")->isVisible(), false);
    EXPECT_EQ(form.TrayIcon()->Hint(), "Spam Waiting...");
    EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), "Subject: =?UTF-8?B?UmVjaG51bmc=?=");
    form.close();
    EXPECT_EQ(registry_.Keys[SettingsKeyPath.substr(1)].size(), 12u);
    for (const char* value : {DetailsViewValue, DecodeHeadersValue, FallbackCharsetValue, KeepPlaceValue})
        EXPECT_EQ(registry_.Find(SettingsKeyPath, value), nullptr) << value;
}

TEST_F(ReviewAdditionsTest, DetailsShowWhoSentWhatToWhomAndHowManyWait) {
    AddFixture();
    MainWindow& form = Start();
    Action(form, "DetailsAction")->trigger();
    EXPECT_EQ(registry_.DWord(SettingsKeyPath, DetailsViewValue), 1);
    ASSERT_TRUE(Details(form)->isVisible());
    EXPECT_FALSE(Child<QListView>(form, "MessageListBox")->isVisible());

    EXPECT_EQ(Column(form, 0), (QStringList{"C3.MSG", "B2.MSG", "A1.MSG"}));
    EXPECT_EQ(Column(form, 3), (QStringList{"<bounce@x.example>", "<m@y.example>", "Nobody <n@z.example>"}));
    EXPECT_EQ(Column(form, 4), (QStringList{"Rechnung", QString::fromUtf8("Grüße ") + QChar(0x80), "plain"}));
    EXPECT_EQ(Column(form, 5), (QStringList{"<first@x.example>", "<r@y.example>", "<to@z.example>"}));
    EXPECT_EQ(Cell(form, 0, 2), "1 KB");
    EXPECT_FALSE(Cell(form, 0, 1).isEmpty());
    EXPECT_TRUE(Details(form)->model()->index(0, 4).data(Qt::ToolTipRole).toString().contains("=?UTF-8?B?"));
    EXPECT_EQ(Waiting(form), "3 messages waiting");
    EXPECT_EQ(form.TrayIcon()->Hint(), "Spam Waiting... (3)");
    EXPECT_EQ(Review().CurrentMessage, "C3.MSG") << "the first message shows, as in the list";
    EXPECT_EQ(Child<QLabel>(form, "SMTPToLabel")->text(), "RCPT TO:  <first@x.example>  <second@x.example>");
    ClickRow(form, 1);
    EXPECT_EQ(Review().CurrentMessage, "B2.MSG");

    // A header click sorts; the name column, greatest first, is the plain order.
    QHeaderView* header = Details(form)->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(4) + 5, header->height() / 2));
    EXPECT_EQ(Column(form, 4).first(), QString::fromUtf8("Grüße ") + QChar(0x80));
    EXPECT_EQ(Column(form, 0), (QStringList{"B2.MSG", "A1.MSG", "C3.MSG"}));
    EXPECT_EQ(Review().CurrentMessage, "B2.MSG");
    EXPECT_EQ(Details(form)->currentIndex().row(), 0) << "the selection follows its message";

    // A name that vanishes between two refreshes leaves the list and the count.
    header->setSortIndicator(0, Qt::DescendingOrder);
    EXPECT_EQ(Column(form, 0), (QStringList{"C3.MSG", "B2.MSG", "A1.MSG"}));
    platform::EraseFile(InQuarantine("B2.MSG"));
    Review().RefreshQuarantine();
    EXPECT_EQ(Column(form, 0), (QStringList{"C3.MSG", "A1.MSG"}));
    EXPECT_EQ(Waiting(form), "2 messages waiting");
    EXPECT_EQ(form.TrayIcon()->Hint(), "Spam Waiting... (2)");

    // A folder that cannot be used shows the notice and keeps the count.
    registry_.PutString(SettingsKeyPath, "TrashDirectory", dir_ / "gone");
    Settings.TrashDirectory = dir_ / "gone" + platform::PathDelim;
    Review().RefreshQuarantine();
    EXPECT_EQ(Column(form, 0), QStringList{"Trash directory not found"});
    EXPECT_EQ(Waiting(form), "2 messages waiting");
    Settings.TrashDirectory = Quarantine() + platform::PathDelim;
    Review().RefreshQuarantine();

    // Turned off, the plain list comes back.
    Action(form, "DetailsAction")->trigger();
    EXPECT_TRUE(Child<QListView>(form, "MessageListBox")->isVisible());
    EXPECT_FALSE(form.statusBar()->isVisible());
    EXPECT_EQ(ListItems(), (QStringList{"C3.MSG", "A1.MSG"}));
}

TEST(SummaryCells, OnlyTextBelowTheCombiningMarksIsSetGlyphByGlyph) {
    const struct {
        const char16_t* text;
        bool glyphByGlyph;
    } cases[] = {
        {u"", true},
        {u"<sender1@example.net> Offer 25% off", true},
        {u"Gr\u00FC\u00DFe \u0141\u00F3d\u017A \u0250", true},
        {u"a\tb", false}, // control characters are shown by the shaper
        {u"\u007F", false},
        {u"Gr\u00FC\u00DFe \u0080", false},
        {u"\u009F", false},
        {u"e\u0301", false},                  // a mark composed onto its letter
        {u"\u0633\u0644\u0627\u0645", false}, // Arabic letters join
        {u"\u05E9\u05B8", false},             // a Hebrew point
        {u"\u041F\u0440\u0438", false},
        {u"\u2026", false},
        {u"\U0001F600", false},
    };
    for (const auto& one : cases)
        EXPECT_EQ(SetGlyphByGlyph(QStringView(one.text)), one.glyphByGlyph)
            << QString::fromUtf16(one.text).toStdString();
}

// The details view's own delegate: a cell that needs shaping looks exactly as
// the standard delegate draws it in the window's font; one that needs none is
// set glyph by glyph, in the same font. A control character is shaped, which
// shows it as a box; set glyph by glyph it would take no room and no ink. In a
// right-to-left window, brackets are mirrored by the shaper only.
TEST_F(ReviewAdditionsTest, DetailsCellsNeedingShapingLookAsTheStandardOnes) {
    AddFixture();
    MainWindow& form = Start();
    Action(form, "DetailsAction")->trigger();
    QTreeView* view = Details(form);
    auto* delegate = qobject_cast<SummaryCellDelegate*>(view->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // The details view draws in the regular face of the window's lower half.
    const QFont window = SansSerifFont();
    const struct {
        const char16_t* text;
        Qt::LayoutDirection direction;
    } cases[] = {
        {u"\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645", Qt::LeftToRight},
        {u"Cafe\u0301 offert", Qt::LeftToRight},
        {u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD", Qt::LeftToRight},
        {u"pay\u0081pal.example", Qt::LeftToRight},    // a C1 control, Latin-1 read from byte 0x81
        {u"\u0093Invoice\u0094 due", Qt::LeftToRight}, // windows-1252 quotes read as Latin-1
        {u"(offer) <a@b.example>", Qt::RightToLeft},
    };
    QStandardItemModel texts;
    for (const auto& one : cases)
        texts.appendRow(new QStandardItem(QString::fromUtf16(one.text)));
    texts.appendRow(new QStandardItem(QStringLiteral("<sender1@example.net>")));

    auto drawn = [&](QStyledItemDelegate& by, const QModelIndex& index, Qt::LayoutDirection direction) {
        QImage image(240, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.direction = direction;
        option.font = view->font();
        option.rect = image.rect();
        option.widget = view;
        QPainter painter(&image);
        by.paint(&painter, option, index);
        return image;
    };
    EXPECT_EQ(view->font(), window) << "the view draws in the lower half's font";
    QStyledItemDelegate standard;
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row)
        EXPECT_EQ(drawn(*delegate, texts.index(row, 0), cases[row].direction),
                  drawn(standard, texts.index(row, 0), cases[row].direction))
            << QString::fromUtf16(cases[row].text).toStdString();
    // The eight-bit subject of the fixture, its last byte 0x80 read as Latin-1.
    const QModelIndex eightBit = view->model()->index(1, 4);
    ASSERT_EQ(eightBit.data().toString(), QString::fromUtf8("Grüße ") + QChar(0x80));
    EXPECT_EQ(drawn(*delegate, eightBit, Qt::LeftToRight), drawn(standard, eightBit, Qt::LeftToRight));

    struct Probe : SummaryCellDelegate {
        using SummaryCellDelegate::initStyleOption;
    } probe;
    const int plainRow = static_cast<int>(std::size(cases));
    QStyleOptionViewItem plain;
    plain.font = window;
    probe.initStyleOption(&plain, texts.index(plainRow, 0));
    EXPECT_TRUE(plain.font.styleStrategy() & QFont::PreferNoShaping);
    EXPECT_EQ(plain.font.family(), window.family());
    EXPECT_EQ(plain.font.pixelSize(), window.pixelSize());
    EXPECT_EQ(plain.font.bold(), window.bold());
    QStyleOptionViewItem joined;
    joined.font = window;
    probe.initStyleOption(&joined, texts.index(0, 0));
    EXPECT_FALSE(joined.font.styleStrategy() & QFont::PreferNoShaping);
}

// Rows are read when a view asks for them, and read again only when their
// file's size or time changed: a file rewritten under its old size and time
// keeps the summary that was read, one never asked for shows what it holds now.
TEST_F(ReviewAdditionsTest, DetailsReadRowsWhenAskedAndAgainOnlyWhenTheirFileChanged) {
    for (int i = 0; i < 100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "M%02d.MSG", i);
        AddMessage(name, "Subject: old " + std::to_string(i % 10) + "\r\n\r\n");
    }
    MainWindow& form = Start();
    Action(form, "DetailsAction")->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(Details(form)->viewport()->rect().contains(
        Details(form)->visualRect(Details(form)->model()->index(90, 0))));
    EXPECT_EQ(Cell(form, 0, 4), "old 9");

    auto rewrite = [&](const std::string& name, const std::string& text) {
        const std::string path = InQuarantine(name);
        const auto time = std::filesystem::last_write_time(path);
        WriteFile(path, text);
        std::filesystem::last_write_time(path, time);
    };
    rewrite("M99.MSG", "Subject: new 9\r\n\r\n");
    rewrite("M09.MSG", "Subject: new 9\r\n\r\n");
    Review().RefreshQuarantine();
    EXPECT_EQ(Cell(form, 0, 4), "old 9") << "size and time unchanged: the summary read before";
    EXPECT_EQ(Cell(form, 90, 4), "new 9") << "never in sight, never read before";

    WriteFile(InQuarantine("M99.MSG"), "Subject: newer 9\r\n\r\n");
    Review().RefreshQuarantine();
    EXPECT_EQ(Cell(form, 0, 4), "newer 9");
}

// A sort by a column of the contents reads every message, behind a progress
// bar from 2000 on, with no refresh meanwhile; the refresh timer runs again after.
TEST_F(ReviewAdditionsTest, ASortOfManyReadsThemAllAndGivesTheTimerBack) {
    for (int i = 0; i < 2100; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "M%04d.MSG", i);
        AddMessage(name, "Subject: " + std::to_string(i % 7) + "\r\n\r\n");
    }
    MainWindow& form = Start();
    Action(form, "DetailsAction")->trigger();
    ASSERT_TRUE(form.RefreshTimer()->isActive());
    Details(form)->header()->setSortIndicator(4, Qt::AscendingOrder);
    const QStringList subjects = Column(form, 4);
    ASSERT_EQ(subjects.size(), 2100);
    EXPECT_EQ(subjects.first(), "0");
    EXPECT_EQ(subjects.last(), "6");
    EXPECT_TRUE(std::is_sorted(subjects.begin(), subjects.end()));
    EXPECT_EQ(Column(form, 0).first(), "M2093.MSG") << "equal subjects keep the order of their names";
    EXPECT_TRUE(form.RefreshTimer()->isActive());
    EXPECT_EQ(form.findChild<QProgressDialog*>("ReadingProgress"), nullptr);
}

TEST_F(ReviewAdditionsTest, DecodedHeadersShowOnTheCaptionsAndThePaneWithTheRawLineOnTheTip) {
    AddFixture();
    MainWindow& form = Start();
    Select(1);
    ASSERT_EQ(Review().CurrentMessage, "B2.MSG");
    EXPECT_NE(Child<QLabel>(form, "SubjectLabel")->text(), QString::fromUtf8("Subject: Grüße \u0080"));

    Action(form, "DecodedHeadersAction")->trigger();
    EXPECT_EQ(registry_.DWord(SettingsKeyPath, DecodeHeadersValue), 1);
    EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(),
              QString::fromUtf8("Subject: Grüße ") + QChar(0x80));
    EXPECT_TRUE(
        Child<QPlainTextEdit>(form, "HeaderMemo")->toPlainText().contains(QString::fromUtf8("Grüße")));

    // In windows-1252 the byte 0x80 is the euro sign.
    QMenu* charsets = form.findChild<QMenu*>("FallbackCharsetMenu");
    QAction* western = nullptr;
    for (QAction* choice : charsets->actions()) {
        if (choice->text() == "windows-1252")
            western = choice;
    }
    // Qt without ICU decodes Latin-1 alone and offers nothing else.
    if (QStringDecoder("windows-1252").isValid()) {
        ASSERT_NE(western, nullptr);
        western->trigger();
        EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), QString::fromUtf8("Subject: Grüße €"));
        EXPECT_EQ(registry_.String(SettingsKeyPath, FallbackCharsetValue), "windows-1252");
    }

    Select(0);
    EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), "Subject: Rechnung");
    EXPECT_EQ(Child<QLabel>(form, "FromLabel")->text(), QString::fromUtf8("From: Jürgen <j@x.example>"));
    EXPECT_TRUE(Child<QLabel>(form, "SubjectLabel")->toolTip().contains("=?UTF-8?B?UmVjaG51bmc=?="));
    EXPECT_TRUE(Child<QPlainTextEdit>(form, "HeaderMemo")->toPlainText().contains("Subject: Rechnung"));

    Action(form, "DecodedHeadersAction")->trigger();
    EXPECT_EQ(Child<QLabel>(form, "SubjectLabel")->text(), "Subject: =?UTF-8?B?UmVjaG51bmc=?=");
}

TEST_F(ReviewAdditionsTest, KeepMyPlaceStaysOnTheMessageOrGoesOnToTheNextWithoutScrolling) {
    for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "M%02d.MSG", i);
        AddMessage(name, "Subject: s\r\n\r\n");
    }
    MainWindow& form = Start();
    Action(form, "KeepMyPlaceAction")->trigger();
    EXPECT_EQ(registry_.DWord(SettingsKeyPath, KeepPlaceValue), 1);
    form.resize(form.width(), 600);
    QApplication::processEvents();
    QScrollBar* scroll = Child<QListView>(form, "MessageListBox")->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    ASSERT_GT(scrolled, 0);
    Select(Child<QListView>(form, "MessageListBox")->indexAt(QPoint(5, 5)).row() + 1);
    const std::string place = Review().CurrentMessage;

    Review().RefreshQuarantine();
    EXPECT_EQ(Review().CurrentMessage, place);
    EXPECT_EQ(scroll->value(), scrolled);

    // A disposition goes on to the next message in order.
    const int row = Child<MessageListView>(form, "MessageListBox")->ItemIndex();
    Click(Child<QPushButton>(form, "DeleteButton"));
    EXPECT_EQ(Child<MessageListView>(form, "MessageListBox")->ItemIndex(), row);
    EXPECT_LT(Review().CurrentMessage, place);
    EXPECT_EQ(scroll->value(), scrolled);

    // Off, a refresh goes back to the first message, as always.
    Action(form, "KeepMyPlaceAction")->trigger();
    Review().RefreshQuarantine();
    EXPECT_EQ(Review().CurrentMessage, "M59.MSG");
}

TEST_F(ReviewAdditionsTest, KeepMyPlaceHoldsInTheDetailsViewInItsOwnOrder) {
    AddFixture();
    AddMessage("D4.MSG", "Subject: a\r\n\r\n", "Recipient: <d@x>\r\n");
    WriteFile(InQuarantine("A1.RCP"), "Recipient: <a@x>\r\n");
    MainWindow& form = Start();
    Action(form, "DetailsAction")->trigger();
    Action(form, "KeepMyPlaceAction")->trigger();
    form.resize(800, 700);
    QApplication::processEvents();
    ClickRow(form, 2);
    ASSERT_EQ(Review().CurrentMessage, "B2.MSG");
    Review().RefreshQuarantine();
    EXPECT_EQ(Review().CurrentMessage, "B2.MSG");

    // Gone, in the plain order: the next smaller name. Sorted otherwise: the row it held.
    platform::EraseFile(InQuarantine("B2.MSG"));
    Review().RefreshQuarantine();
    EXPECT_EQ(Review().CurrentMessage, "A1.MSG");
    QHeaderView* header = Details(form)->header();
    header->setSortIndicator(4, Qt::AscendingOrder);
    ASSERT_EQ(Column(form, 4), (QStringList{"a", "plain", "Rechnung"}));
    ClickRow(form, 1);
    ASSERT_EQ(Review().CurrentMessage, "A1.MSG");
    platform::EraseFile(InQuarantine("A1.MSG"));
    Review().RefreshQuarantine();
    EXPECT_EQ(Review().CurrentMessage, "C3.MSG");
    EXPECT_EQ(Details(form)->currentIndex().row(), 1);

    // A Ctrl-click that takes the message on display out of the selection shows the one left.
    ClickRow(form, 0, Qt::ControlModifier);
    ClickRow(form, 1, Qt::ControlModifier);
    EXPECT_EQ(Review().CurrentMessage, "D4.MSG");
}

TEST_F(ReviewAdditionsTest, FindNarrowsTheListByNameSenderOrSubjectAndKeepsItsKeys) {
    AddFixture();
    MainWindow& form = Start();
    QAction* findAction = Action(form, "FindAction");
    EXPECT_EQ(findAction->shortcut(), QKeySequence(QKeySequence::Find));
    findAction->trigger();
    auto* find = form.findChild<QLineEdit*>("FindBox");
    ASSERT_TRUE(find->isVisible()) << "Ctrl+F opens Find and the details view it searches";
    EXPECT_TRUE(Details(form)->isVisible());

    const std::pair<const char*, QStringList> cases[] = {
        {"rechnung", {"C3.MSG"}},
        {"m@y", {"B2.MSG"}},
        {"a1", {"A1.MSG"}},
        {"nothing like it", {}},
        {"", {"C3.MSG", "B2.MSG", "A1.MSG"}},
    };
    for (const auto& [text, rows] : cases) {
        find->setText(QString::fromLatin1(text));
        SendKey(find, Qt::Key_Return);
        EXPECT_EQ(Column(form, 0), rows) << text;
    }
    find->setText("rechnung");
    SendKey(find, Qt::Key_Return);
    EXPECT_EQ(Waiting(form), "3 messages waiting, 1 found");
    EXPECT_EQ(Review().CurrentMessage, "C3.MSG") << "the message on display is one that was found";

    // Delete and Enter typed into Find edit the text, never delete a message.
    find->setFocus();
    SendKey(find, Qt::Key_Delete);
    SendKey(find, Qt::Key_Enter);
    EXPECT_TRUE(Exists(InQuarantine("C3.MSG")));
}

} // namespace
} // namespace gryndle
