// The main window's layout at its smallest and its design size: every picked
// header line, every caption and every button whole inside the window, with
// the platform's fonts, under no frame, an X11 frame and a Windows frame; with
// the details view, the list with the Find bar open shows eight rows as well,
// and turned off again, the window is laid out as if it never was on.

#include "core/settings/review_options.h"
#include "testkit/gui/main_window_fixture.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include <map>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}
QT_END_NAMESPACE

namespace gryndle {
namespace {

using testkit::MainWindowTest;
using testkit::SettingsKeyPath;

// Where a widget is not cut by any of the panels it lies in.
QRect UncutPart(const QWidget* widget) {
    QRect part(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    for (const QWidget* panel = widget->parentWidget(); panel != nullptr; panel = panel->parentWidget())
        part &= QRect(panel->mapTo(widget->window(), QPoint(0, 0)), panel->size());
    return part;
}

struct TFrame {
    const char* name;
    QMargins margins;
};
const TFrame Frames[] = {
    {"no frame", {}}, {"an X11 frame", {1, 20, 1, 5}}, {"a Windows frame", {8, 31, 8, 8}}};
const QSize OuterSizes[] = {QSize(600, 480), QSize(638, 480)};

// The window's inside for that outer size under that frame.
void ResizeOuter(MainWindow& form, QSize outer, const TFrame& frame) {
    QSize inside = outer.shrunkBy(frame.margins);
    form.setMinimumSize(inside);
    form.resize(inside);
    QCoreApplication::processEvents();
    ASSERT_EQ(form.size(), inside);
}

std::string Where(QSize outer, const TFrame& frame) {
    return " at " + std::to_string(outer.width()) + " x " + std::to_string(outer.height()) + " with " +
           frame.name;
}

void ExpectEveryCaptionWhole(MainWindow& form, const std::string& where) {
    std::vector<QWidget*> shown;
    for (QLabel* label : form.findChildren<QLabel*>())
        shown.push_back(label);
    for (QPushButton* button : form.findChildren<QPushButton*>())
        shown.push_back(button);
    for (QWidget* widget : shown) {
        if (!widget->isVisible() || widget->objectName().isEmpty() ||
            widget->objectName() == "LogFileEntryLabel2")
            continue;
        QRect needed(widget->mapTo(&form, QPoint(0, 0)),
                     QSize(std::min(widget->width(), widget->sizeHint().width()),
                           std::max(widget->height(), widget->fontMetrics().height())));
        EXPECT_EQ(UncutPart(widget).intersected(needed), needed)
            << widget->objectName().toStdString() << where;
    }
}

class LayoutTest : public MainWindowTest {
protected:
    MainWindow& CreateWithEveryPane(bool details) {
        UseFolders();
        for (const char* pane : {"ShowHeader", "ShowMessage", "ShowpathSettings"})
            registry_.PutDWord(SettingsKeyPath, pane, 1);
        if (details)
            registry_.PutDWord(SettingsKeyPath, DetailsViewValue, 1);
        AddMessage("A.MSG",
                   "Subject: offer\r\nTo: dave@example.org\r\nFrom: eve@example.net\r\n"
                   "X-ANTIRELAY: refused\r\n\r\nbody\r\n",
                   "Return-Path: <eve@example.net>\r\nRecipient: <dave@example.org>\r\n");
        for (int i = 0; i < 30; ++i)
            AddMessage("B" + std::to_string(10 + i) + ".MSG", "Subject: s\r\n\r\n");
        return Create();
    }

    // Every widget under the central one, by name, where it stands in the window.
    static std::map<QString, QRect> Places(MainWindow& form) {
        std::map<QString, QRect> places;
        for (QWidget* widget : form.centralWidget()->findChildren<QWidget*>()) {
            if (!widget->objectName().isEmpty() && widget->isVisible())
                places[widget->objectName()] = QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size());
        }
        return places;
    }
};

TEST_F(LayoutTest, EveryPickedLineAndCaptionIsWholeAtTheSmallestAndTheDesignSize) {
    MainWindow& form = CreateWithEveryPane(false);
    ASSERT_EQ(Review().CurrentMessage, "B39.MSG");
    for (QSize outer : OuterSizes) {
        for (const TFrame& frame : Frames) {
            ResizeOuter(form, outer, frame);
            ExpectEveryCaptionWhole(form, Where(outer, frame));
        }
    }
}

TEST_F(LayoutTest, TheDetailsViewWithFindOpenShowsEightRowsAndEveryCaptionWhole) {
    MainWindow& form = CreateWithEveryPane(true);
    form.findChild<QAction*>("FindAction")->trigger();
    auto* view = testkit::Child<QTreeView>(form, "MessageDetailsView");
    ASSERT_EQ(view->model()->rowCount(), 31);
    for (QSize outer : OuterSizes) {
        for (const TFrame& frame : Frames) {
            ResizeOuter(form, outer, frame);
            const std::string where = Where(outer, frame);
            ExpectEveryCaptionWhole(form, where);
            EXPECT_EQ(UncutPart(testkit::Child<QWidget>(form, "FindBox")).size(),
                      testkit::Child<QWidget>(form, "FindBox")->size())
                << where;
            // The rows wholly in sight: the eighth row lies inside the view and the window.
            const QRect eighth = view->visualRect(view->model()->index(7, 0));
            const QRect inWindow(view->viewport()->mapTo(&form, eighth.topLeft()), eighth.size());
            EXPECT_TRUE(view->viewport()->rect().contains(eighth)) << where;
            EXPECT_EQ(UncutPart(view->viewport()).intersected(inWindow), inWindow) << where;
        }
    }
}

TEST_F(LayoutTest, TurnedOffTheDetailsViewLeavesTheWindowAsDesigned) {
    MainWindow& plain = CreateWithEveryPane(false);
    std::map<QString, std::map<QString, QRect>> designed;
    for (QSize outer : OuterSizes) {
        ResizeOuter(plain, outer, Frames[0]);
        designed[QString::number(outer.width())] = Places(plain);
    }
    plain.findChild<QAction*>("DetailsAction")->trigger();
    plain.findChild<QAction*>("DetailsAction")->trigger();
    for (QSize outer : OuterSizes) {
        ResizeOuter(plain, outer, Frames[0]);
        const std::map<QString, QRect> now = Places(plain);
        for (const auto& [name, place] : designed[QString::number(outer.width())])
            EXPECT_EQ(now.count(name) ? now.at(name) : QRect(), place) << name.toStdString() << outer.width();
        EXPECT_EQ(now.size(), designed[QString::number(outer.width())].size()) << outer.width();
    }
}

} // namespace
} // namespace gryndle
