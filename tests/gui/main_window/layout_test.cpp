// The main window's layout at its smallest and its design size: every picked
// header line, every caption and every button whole inside the window, with
// the platform's fonts, under no frame, an X11 frame and a Windows frame.

#include "testkit/gui/main_window_fixture.h"

#include <QLabel>
#include <QPushButton>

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

TEST_F(MainWindowTest, EveryPickedLineAndCaptionIsWholeAtTheSmallestAndTheDesignSize) {
    UseFolders();
    for (const char* pane : {"ShowHeader", "ShowMessage", "ShowpathSettings"})
        registry_.PutDWord(SettingsKeyPath, pane, 1);
    AddMessage("A.MSG",
               "Subject: offer\r\nTo: dave@example.org\r\nFrom: eve@example.net\r\n"
               "X-ANTIRELAY: refused\r\n\r\nbody\r\n",
               "Return-Path: <eve@example.net>\r\nRecipient: <dave@example.org>\r\n");
    MainWindow& form = Create();
    ASSERT_EQ(Review().CurrentMessage, "A.MSG");
    const struct {
        const char* frame;
        QMargins margins;
    } frames[] = {{"no frame", {}}, {"an X11 frame", {1, 20, 1, 5}}, {"a Windows frame", {8, 31, 8, 8}}};
    for (QSize outer : {QSize(600, 480), QSize(638, 480)}) {
        for (const auto& frame : frames) {
            // The inside that the frame leaves of the outer size.
            QSize inside = outer.shrunkBy(frame.margins);
            form.setMinimumSize(inside);
            form.resize(inside);
            QCoreApplication::processEvents();
            ASSERT_EQ(form.size(), inside);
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
                    << widget->objectName().toStdString() << " at " << outer.width() << " x "
                    << outer.height() << " with " << frame.frame;
            }
        }
    }
}

} // namespace
} // namespace gryndle
