// The details view worked by a person with many messages waiting: the keys
// from Find to the hits and over them, the count of those selected, a sort
// that keeps the message on display in sight, columns that read and are kept,
// the divider kept, and why Relay or Archive is greyed.

#include "gui/message_lists/message_details_model.h"
#include "review_additions_fixture.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>

#include <filesystem>

namespace gryndle {

using testkit::Child;
namespace {

using testkit::ReviewAdditionsTest;

const std::string Offender = "<offender@spam-king.example>";

class DetailsTriageTest : public ReviewAdditionsTest {
protected:
    // count messages; every third one from the offender, its subject counting down.
    void AddMany(int count) {
        for (int i = 0; i < count; ++i) {
            // Eight digits, six more, a dot, ten characters and ".MSG" make 29, which the width
            // test counts on. The padding to six digits makes the order of the names the order of
            // i.
            char name[40];
            std::snprintf(name, sizeof name, "20241213%06d.4F2A9C1E7B.MSG", i);
            // True for i = 0, 3, 6 and so on: 30 messages hold 10 of the offender's, which Find
            // can tell from the rest by the sender.
            const std::string from = i % 3 == 0 ? Offender : "<friend" + std::to_string(i) + "@example.org>";
            AddMessage(name,
                       "From: " + from + "\r\nSubject: subject " + std::to_string(1000 - i) + "\r\n\r\n",
                       "Return-Path: " + from + "\r\nRecipient: <r@example.org>\r\n");
        }
    }

    MainWindow& StartDetails() {
        // Written before Start, so that the window opens in the details view without its menu
        // action.
        registry_.PutDWord(testkit::SettingsKeyPath, DetailsViewValue, 1);
        return Start();
    }

    static void ResizeInside(MainWindow& form, QSize inside) {
        // resize() does not go below a window's minimum size, so the minimum is set first;
        // otherwise the small sizes might not be reached. The events are then run so that the
        // layout is done before anything is measured.
        form.setMinimumSize(inside);
        form.resize(inside);
        QCoreApplication::processEvents();
    }

    // A tooltip's text as shown, without its formatting and its breaks.
    static QString TipText(const QString& tip) {
        QTextDocument document;
        document.setHtml(tip);
        // The breaks go without a space in their place, so a value wrapped in the middle still
        // compares as one piece.
        return document.toPlainText().remove(QLatin1Char('\n'));
    }

    static bool RowInSight(QTreeView* view, int row) {
        // contains() asks for the whole cell of column 0: a row cut off at the edge counts as out
        // of sight.
        return view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)));
    }
};

TEST_F(DetailsTriageTest, FromFindTheKeysReachTheHitsSelectThemAllAndTheStatusLineCountsThem) {
    AddMany(30);
    MainWindow& form = StartDetails();
    QTreeView* view = Details(form);
    Action(form, "FindAction")->trigger();
    auto* find = Child<QLineEdit>(form, "FindBox");
    ASSERT_TRUE(find->hasFocus());
    QTest::keyClicks(find, "offender");
    // Typing offender leaves ten hits. Each key is tried from the Find box again and has to land
    // on the first hit, alone selected and on display, with no wait for the list in between.
    for (int key : {Qt::Key_Down, Qt::Key_Return, Qt::Key_Enter}) {
        find->setFocus();
        SendKey(find, key);
        EXPECT_TRUE(view->hasFocus()) << key;
        ASSERT_EQ(view->model()->rowCount(), 10) << key;
        EXPECT_EQ(view->currentIndex().row(), 0) << key;
        EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1) << key;
        EXPECT_EQ(Review().CurrentMessage, Cell(form, 0, 0).toStdString()) << key;
        EXPECT_TRUE(boxes_.Shown.empty()) << "Enter in the Find box deletes nothing";
    }
    // One row is selected here, and the line says nothing of it; the selected count appears from
    // two rows on.
    EXPECT_EQ(Waiting(form), "30 messages waiting, 10 found");

    SendKey(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(Waiting(form), "30 messages waiting, 10 found, 2 selected");
    SendKey(view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 10);
    // Home first takes the selection back to one row, so the ten counted next come from Ctrl+A and
    // not from Shift+End.
    SendKey(view, Qt::Key_Home);
    SendKey(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Waiting(form), "30 messages waiting, 10 found, 10 selected");

    // The answer is laid ready before the key, because the question comes up while Delete is being
    // handled.
    boxes_.Answer(mrYes);
    SendKey(view, Qt::Key_Delete);
    ASSERT_EQ(boxes_.Shown.size(), 1u);
    EXPECT_EQ(boxes_.Shown[0].Text, "You are about to delete 10 messages\r\nAre you sure?");
    // 30 less the 10 hits. Find is still on and matches none of the 20 left, so the count reads 0
    // instead of going away.
    EXPECT_EQ(Waiting(form), "20 messages waiting, 0 found");
}

TEST_F(DetailsTriageTest, AClickOnAColumnHeaderKeepsTheMessageOnDisplaySelectedAndInSight) {
    AddMany(80);
    MainWindow& form = StartDetails();
    QTreeView* view = Details(form);
    view->scrollTo(view->model()->index(60, 0));
    ClickRow(form, 60);
    // Kept by name, not by row: a sort can move the message, so its row is asked for again after
    // each click.
    const std::string shown = Review().CurrentMessage;
    ASSERT_EQ(shown, Cell(form, 60, 0).toStdString());
    QHeaderView* header = view->header();
    for (int column : {int(MessageDetailsModel::SubjectColumn), int(MessageDetailsModel::NameColumn)}) {
        // The middle of the section, clear of its edges, where a press would start a resize.
        // sectionViewportPosition allows for a header scrolled sideways.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        const int row = view->currentIndex().row();
        EXPECT_EQ(Cell(form, row, 0).toStdString(), shown) << column;
        EXPECT_TRUE(view->selectionModel()->isRowSelected(row, QModelIndex())) << column;
        EXPECT_TRUE(RowInSight(view, row)) << column << " row " << row;
        EXPECT_EQ(Review().CurrentMessage, shown) << column;
    }
}

TEST_F(DetailsTriageTest, SenderAndSubjectTakeTheSpareWidthAndTheNameFitsTwentyNineCharacters) {
    AddMany(3);
    MainWindow& form = StartDetails();
    QTreeView* view = Details(form);
    QHeaderView* header = view->header();
    const QFontMetrics metrics(view->font());
    for (QSize inside : {QSize(1278, 1000), QSize(636, 455)}) {
        ResizeInside(form, inside);
        const std::string at = std::to_string(inside.width());
        EXPECT_LE(header->length(), view->viewport()->width()) << "no column out of sight at " << at;
        const QString name = Cell(form, 0, 0);
        ASSERT_EQ(name.size(), 29);
        EXPECT_GT(header->sectionSize(MessageDetailsModel::NameColumn), metrics.horizontalAdvance(name) + 6)
            << at;
    }
    // The loop ends at the small size, so the window is widened again before the shares are
    // compared.
    ResizeInside(form, QSize(1278, 1000));
    const int recipient = header->sectionSize(MessageDetailsModel::RecipientColumn);
    EXPECT_GT(header->sectionSize(MessageDetailsModel::SenderColumn), 2 * recipient);
    EXPECT_GT(header->sectionSize(MessageDetailsModel::SubjectColumn), 2 * recipient);
    EXPECT_GT(header->sectionSize(MessageDetailsModel::SenderColumn),
              metrics.horizontalAdvance(QString::fromStdString(Offender)) + 12);
    // Smaller and wider again: the columns come back as they were.
    std::vector<int> wide;
    for (int column = 0; column < header->count(); ++column)
        wide.push_back(header->sectionSize(column));
    ResizeInside(form, QSize(636, 455));
    ResizeInside(form, QSize(1278, 1000));
    for (int column = 0; column < header->count(); ++column)
        EXPECT_EQ(header->sectionSize(column), wide[static_cast<std::size_t>(column)]) << column;
}

TEST_F(DetailsTriageTest, ACutCellShowsItsWholeValueOnItsTooltip) {
    AddMany(1);
    const std::string longName = std::string(40, 'L') + ".MSG";
    AddMessage(longName, "From: " + Offender + "\r\nSubject: =?UTF-8?Q?caf=C3=A9?=\r\n\r\n");
    MainWindow& form = StartDetails();
    QTreeView* view = Details(form);
    QAbstractItemModel* model = view->model();
    // The name is listed by its first characters, and whole on its tip.
    const int row = Cell(form, 0, 0).startsWith("LLL") ? 0 : 1;
    // A tip wraps its rows to the screen: its text is read as one.
    EXPECT_TRUE(TipText(model->index(row, 0).data(Qt::ToolTipRole).toString())
                    .contains(QString::fromStdString(longName)));
    // =C3=A9 is é in UTF-8. The tip has to hold the subject both decoded and as it was sent.
    const QString subjectTip =
        TipText(model->index(row, MessageDetailsModel::SubjectColumn).data(Qt::ToolTipRole).toString());
    EXPECT_TRUE(subjectTip.contains(QString::fromUtf8("café"))) << subjectTip.toStdString();
    EXPECT_TRUE(subjectTip.contains("=?UTF-8?Q?caf=C3=A9?=")) << subjectTip.toStdString();

    // The size narrowed by the user below its text: the view puts it on the tip.
    view->header()->resizeSection(MessageDetailsModel::SizeColumn, 12);
    const QModelIndex size = model->index(row, MessageDetailsModel::SizeColumn);
    const QPoint at = view->visualRect(size).center();
    // Sent by hand, the event asks for the tip at once, with no pointer resting over the cell.
    // QToolTip is shared by the whole application, which is why the tip is hidden at the end.
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    EXPECT_EQ(TipText(QToolTip::text()), size.data().toString());
    QToolTip::hideText();
}

TEST_F(DetailsTriageTest, TheDividerAndTheColumnsAreKeptWithThePlacement) {
    AddMany(3);
    {
        MainWindow& form = StartDetails();
        ResizeInside(form, QSize(636, 455));
        auto* divider = Child<QWidget>(form, "ListDivider");
        auto* top = Child<QWidget>(form, "TopPanel");
        const int before = top->height();
        QTest::mousePress(divider, Qt::LeftButton, Qt::NoModifier, QPoint(5, 2));
        // From y = 2 to y = -28 is 30 pixels up, the amount the panel has to lose. NoButton is
        // what caused the event and LeftButton what is held, as Qt reports a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, -28), divider->mapToGlobal(QPointF(5, -28)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(divider, &move);
        QTest::mouseRelease(divider, Qt::LeftButton, Qt::NoModifier, QPoint(5, -28));
        EXPECT_EQ(top->height(), before - 30);
        QHeaderView* header = Details(form)->header();
        // moveSection counts in places on screen, while the model's constants are logical columns;
        // visualIndex turns the second into the first.
        header->moveSection(header->visualIndex(MessageDetailsModel::SubjectColumn), 0);
        header->resizeSection(MessageDetailsModel::NameColumn, 260);
        // The height is looked for in the registry after the close, and the next window has to
        // start from what was kept.
        form.close();
        EXPECT_GT(registry_.DWord(testkit::SettingsKeyPath, ListHeightValue), 0);
    }
    MainWindow& again = Create();
    ResizeInside(again, QSize(636, 455));
    EXPECT_EQ(again.ListHeight(), Child<QWidget>(again, "TopPanel")->height());
    ResizeInside(again, QSize(1278, 1000));
    EXPECT_EQ(again.ListHeight(), Child<QWidget>(again, "TopPanel")->height());
    QHeaderView* header = Details(again)->header();
    EXPECT_EQ(header->logicalIndex(0), MessageDetailsModel::SubjectColumn);
    // The width set by hand has to hold through both sizes the new window was given.
    EXPECT_EQ(header->sectionSize(MessageDetailsModel::NameColumn), 260);
}

TEST_F(DetailsTriageTest, AGreyedRelayOrArchiveSaysWhyOnItsTooltip) {
    AddMany(1);
    // Removed before the start. The archive folder is left alone, so its button has nothing to
    // explain at the end.
    std::filesystem::remove(dir_ / "relay");
    MainWindow& plain = Start();
    auto* relay = Child<QPushButton>(plain, "TransferButton");
    ASSERT_FALSE(relay->isEnabled());
    EXPECT_TRUE(relay->toolTip().isEmpty()) << "the plain window as designed";
    Action(plain, "DetailsAction")->trigger();
    EXPECT_FALSE(relay->isEnabled());
    EXPECT_EQ(TipText(relay->toolTip()),
              QString::fromStdString("The relay folder " + Settings.RelayDirectory + " is not there."));
    EXPECT_TRUE(Child<QPushButton>(plain, "ArchiveButton")->toolTip().isEmpty());
}

} // namespace
} // namespace gryndle
