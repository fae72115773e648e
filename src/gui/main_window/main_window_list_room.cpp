// The main window's panes sized: the list above the display half and half, as
// designed; with the details view, shared as the user drags their divider.

#include "gui/main_window/main_window.h"
#include "gui/widgets/pane_divider.h"

#include <QVBoxLayout>

#include <algorithm>

namespace gryndle {

namespace {

// The least height at which a pane of the display shows its caption and a line of text.
constexpr int PaneLeast = 36;
// The least height the user can drag the list to: the Find bar, the column titles and a row.
constexpr int ListLeast = 60;
// The border of the root panel around the list and the display.
constexpr int RootBorder = 2;

} // namespace

void MainWindow::SetListRoom(bool on) {
    if (on == listRoom_)
        return;
    listRoom_ = on;
    auto* top = qobject_cast<QVBoxLayout*>(topPanel_->layout());
    auto* bottomLeft = qobject_cast<QVBoxLayout*>(bottomLeftPanel_->layout());
    // The captions go beside the buttons, whose column the display keeps in any case.
    if (on) {
        top->removeWidget(messageLabelsPanel_);
        messageLabelsPanel_->setParent(bottomLeftPanel_);
        bottomLeft->insertWidget(0, messageLabelsPanel_);
    } else {
        bottomLeft->removeWidget(messageLabelsPanel_);
        messageLabelsPanel_->setParent(topPanel_);
        top->addWidget(messageLabelsPanel_);
        headerRootPanel_->setVisible(Settings.ShowHeader);
        messageRootPanel_->setVisible(Settings.ShowMessage);
    }
    messageLabelsPanel_->show();
    listDivider_->setVisible(on);
    LayOutPanes();
}

void MainWindow::SetListHeight(int height) {
    listHeight_ = std::max(0, height);
    if (listRoom_)
        LayOutPanes();
}

// The display keeps the room of its buttons and captions; the list may take the rest.
int MainWindow::ListHeightLimit() const {
    const int inside = rootPanel_->height() - 2 * RootBorder - listDivider_->height();
    return std::max(0, inside - std::max(buttonPanel_->height(), messageLabelsPanel_->height()));
}

void MainWindow::DragList(int dy) {
    listHeight_ =
        std::clamp(topPanel_->height() + dy, std::min(ListLeast, ListHeightLimit()), ListHeightLimit());
    LayOutPanes();
}

void MainWindow::RootPanelResize() {
    if (!listRoom_) {
        topPanel_->setFixedHeight(rootPanel_->height() / 2);
        return;
    }
    int height = listHeight_;
    if (height <= 0) {
        const int inside = rootPanel_->height() - 2 * RootBorder - listDivider_->height();
        height = std::max(inside / 2, ListRoomWanted ? ListRoomWanted() : 0);
    }
    // A smaller window takes from the display first.
    topPanel_->setFixedHeight(std::min(height, ListHeightLimit()));
}

void MainWindow::BottomLeftPanelResize() {
    int height = bottomLeftPanel_->height();
    if (!listRoom_) {
        headerRootPanel_->setFixedHeight(Settings.ShowHeader && !Settings.ShowMessage ? height : height / 2);
        return;
    }
    // Below the captions the panes share what is left; one too low to show
    // anything is hidden, the header pane before the body.
    height = std::max(0, height - messageLabelsPanel_->height());
    // A pane's least height is what its text box needs in the platform's style too.
    const int headerLeast = std::max(PaneLeast, headerRootPanel_->minimumSizeHint().height());
    const int messageLeast = std::max(PaneLeast, messageRootPanel_->minimumSizeHint().height());
    bool header = Settings.ShowHeader;
    const bool message = Settings.ShowMessage && height >= messageLeast;
    if (height < headerLeast || (message && (height / 2 < headerLeast || height - height / 2 < messageLeast)))
        header = false;
    headerRootPanel_->setVisible(header);
    messageRootPanel_->setVisible(message);
    headerRootPanel_->setFixedHeight(header && !message ? height : height / 2);
}

} // namespace gryndle
