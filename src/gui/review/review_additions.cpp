/*
 * Adds the View menu's options to the review: a sortable details view that takes the place of the
 * plain list, a Find box that filters it, decoded headers, a fallback charset and keeping the
 * reader's place. At start-up LoadOptions reads the stored choices into options_, and the other
 * methods follow them. A refresh calls BeginRefresh before the lists are emptied, then FillDetails
 * for the details view, or ListRow and ScrollList for the plain list, and ShowCount at the end.
 * The place saved by BeginRefresh (name, row and scroll value) is what these later steps restore,
 * so their order matters.
 */
#include "gui/review/review_additions.h"

#include "core/platform/files/files.h"
#include "core/review/quarantine/kept_place.h"
#include "gui/main_window/main_window.h"
#include "gui/message_lists/message_details_model.h"
#include "gui/message_lists/message_details_view.h"
#include "gui/message_lists/message_list_view.h"
#include "gui/platform/application.h"
#include "gui/platform/local_text.h"
#include "gui/review/quarantine_review.h"
#include "gui/tray/blinking_tray_icon.h"
#include "gui/widgets/find_box.h"
#include "gui/widgets/header_caption.h"
#include "gui/widgets/whole_text.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace gryndle {

namespace {

// Reading every message for a sort or a filter shows its progress from this many on.
constexpr std::size_t ReadingShownFrom = 2000;
// The rows of the details view in sight by default, the Find bar open, at the window's first size.
constexpr int RowsInSight = 8;

} // namespace

ReviewAdditions::ReviewAdditions(MainWindow& window, QuarantineReview& review, Application& application,
                                 TRegistryFactory registry)
    : QObject(&review), window_(window), review_(review), application_(application),
      registry_(std::move(registry)) {
    model_ = new MessageDetailsModel(this);
    // The model reports its reading of messages here; false means that the user pressed Cancel.
    // The connection below takes the progress dialog away again when the model announces its new
    // layout.
    model_->Progress = [this](std::size_t done, std::size_t total) { return ReadingGoesOn(done, total); };
    connect(model_, &MessageDetailsModel::layoutChanged, this, &ReviewAdditions::ReadingEnded);

    view_ = new MessageDetailsView(window_.MessageList()->parentWidget());
    view_->setObjectName("MessageDetailsView");
    view_->setModel(model_);
    // Set before sorting is enabled, because enabling it sorts at once by the column and order
    // that the indicator shows.
    view_->header()->setSortIndicator(MessageDetailsModel::NameColumn, Qt::DescendingOrder);
    view_->setSortingEnabled(true);
    view_->SetColumnLayout(QString());
    // The view takes the room the labels below leave, however little: with its
    // header and the status line it would otherwise push them under the panes.
    view_->setMinimumHeight(1);
    view_->hide();
    findBox_ = new FindBox(window_.MessageList()->parentWidget());
    findBox_->hide();
    // The Find box goes to the top of the panel and the details view to its end. The plain list
    // stays in the same panel, and ShowDetails decides which of the two views is seen.
    QVBoxLayout* panel = window_.ListPanelLayout();
    panel->insertWidget(0, findBox_);
    panel->addWidget(view_);

    // Each change of the text starts the 250 ms anew, so the filter runs once typing pauses: four
    // letters typed 100 ms apart filter once, 250 ms after the last. A filter may have to read
    // every message, which would be slow at each letter.
    findTimer_ = new QTimer(this);
    findTimer_->setSingleShot(true);
    findTimer_->setInterval(250);
    connect(findBox_, &QLineEdit::textChanged, findTimer_, qOverload<>(&QTimer::start));
    connect(findTimer_, &QTimer::timeout, this, &ReviewAdditions::ApplyFilter);
    // Down, Enter and Return in the Find box go to the first message found.
    findBox_->installEventFilter(this);
    connect(view_, &MessageDetailsView::Click, &review_, &QuarantineReview::ShowSelectedMessage);
    connect(view_, &MessageDetailsView::DoubleClick, &review_, &QuarantineReview::ViewMessage);
    // Must come after setModel, which gives the view a new selection model. The count of waiting
    // messages is unchanged here; ShowCount is called again for the number selected.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ShowCount(waiting_); });
    // A sort or a filter keeps the message on display in sight.
    connect(model_, &MessageDetailsModel::layoutChanged, this, [this] {
        if (view_->currentIndex().isValid())
            view_->scrollTo(view_->currentIndex());
    });
    // Only notes that there is something to store; SaveLayout writes it when the window closes.
    connect(view_, &MessageDetailsView::ColumnsChanged, this, [this] { layoutChanged_ = true; });
    connect(&window_, &MainWindow::ListHeightDragged, this, [this] { layoutChanged_ = true; });
    connect(&window_, &MainWindow::Closing, this, &ReviewAdditions::SaveLayout);
    window_.ListRoomWanted = [this] { return ListRoomWanted(); };
    BuildMenu();
}

ReviewAdditions::~ReviewAdditions() = default;

void ReviewAdditions::BuildMenu() {
    // "Vie&w": Alt+V belongs to the View button.
    auto* menu = new QMenu(QStringLiteral("Vie&w"), window_.menuBar());
    menu->setObjectName("ViewMenu");
    window_.AddMenu(menu);

    details_ = menu->addAction(QStringLiteral("&Details"));
    details_->setObjectName("DetailsAction");
    details_->setCheckable(true);
    // The toggled signal also comes when code changes the check mark. FindTriggered relies on that
    // to turn the details view on, and LoadOptions has to block it.
    connect(details_, &QAction::toggled, this, &ReviewAdditions::DetailsToggled);
    find_ = menu->addAction(QStringLiteral("&Find..."));
    find_->setObjectName("FindAction");
    find_->setShortcut(QKeySequence::Find);
    connect(find_, &QAction::triggered, this, &ReviewAdditions::FindTriggered);
    menu->addSeparator();
    decoded_ = menu->addAction(QStringLiteral("Decoded &Headers"));
    decoded_->setObjectName("DecodedHeadersAction");
    decoded_->setCheckable(true);
    connect(decoded_, &QAction::toggled, this, [this](bool on) {
        options_.DecodeHeaders = on;
        SaveOptions();
        Redisplay();
    });
    charsets_ = menu->addMenu(QStringLiteral("Fallback &Charset"));
    charsets_->setObjectName("FallbackCharsetMenu");
    // An action group is exclusive by default, so choosing one charset unchecks the one before.
    auto* group = new QActionGroup(charsets_);
    for (const QString& charset : FallbackCharsets()) {
        QAction* choice = charsets_->addAction(charset);
        choice->setCheckable(true);
        group->addAction(choice);
        // Uses triggered, which setChecked does not emit, so LoadOptions can set these check marks
        // without a signal blocker.
        connect(choice, &QAction::triggered, this, [this, charset] {
            options_.FallbackCharset = charset.toStdString();
            SaveOptions();
            model_->SetFallbackCharset(charset.toLatin1());
            Redisplay();
        });
    }
    keepPlace_ = menu->addAction(QStringLiteral("&Keep My Place"));
    keepPlace_->setObjectName("KeepMyPlaceAction");
    keepPlace_->setCheckable(true);
    // Nothing is redrawn: the choice is first used when a refresh fills the list again.
    connect(keepPlace_, &QAction::toggled, this, [this](bool on) {
        options_.KeepPlace = on;
        SaveOptions();
    });
}

// Puts the stored options to work before the first refresh. The three blockers keep setChecked
// from running the toggled handlers, which would save the options just read and start a refresh in
// the middle of start-up. As DetailsToggled is held back too, ShowDetails is called directly at
// the end.
void ReviewAdditions::LoadOptions() {
    LoadReviewOptions(options_, registry_);
    const QSignalBlocker detailsBlocked(details_);
    const QSignalBlocker decodedBlocked(decoded_);
    const QSignalBlocker keepBlocked(keepPlace_);
    details_->setChecked(options_.DetailsView);
    decoded_->setChecked(options_.DecodeHeaders);
    keepPlace_->setChecked(options_.KeepPlace);
    for (QAction* choice : charsets_->actions())
        choice->setChecked(choice->text().toStdString() == options_.FallbackCharset);
    model_->SetFallbackCharset(QByteArray::fromStdString(options_.FallbackCharset));
    window_.SetListHeight(options_.ListHeight);
    if (!options_.DetailsColumns.empty())
        view_->SetColumnLayout(QString::fromStdString(options_.DetailsColumns));
    // Cleared after the stored height and columns are applied, so that a signal raised by applying
    // them does not count as a change by the user.
    layoutChanged_ = false;
    ShowDetails(options_.DetailsView);
}

// The layout of the details view is stored with the placement, once the user changed it.
void ReviewAdditions::SaveLayout() {
    if (!layoutChanged_)
        return;
    layoutChanged_ = false;
    options_.ListHeight = window_.ListHeight();
    options_.DetailsColumns = view_->ColumnLayout().toStdString();
    SaveDetailsLayout(options_, registry_);
}

// The height for margins, Find box, header, frame and eight rows. The Find box counts even while
// hidden, so opening it does not take rows away. With no rows sizeHintForRow gives -1 and the font
// decides: a font height of 16 makes rows of 18, and eight of them take 144 pixels.
int ReviewAdditions::ListRoomWanted() const {
    // Rows of one height: the first tells; before there is one, the font does.
    const int row = std::max(view_->sizeHintForRow(0), view_->fontMetrics().height() + 2);
    const QMargins margins = window_.ListPanelLayout()->contentsMargins();
    return margins.top() + margins.bottom() + findBox_->sizeHint().height() +
           view_->header()->sizeHint().height() + 2 * view_->frameWidth() + RowsInSight * row;
}

bool ReviewAdditions::eventFilter(QObject* watched, QEvent* event) {
    if (watched != findBox_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Down && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Returning true below keeps these keys from the Find box; returning false above leaves it all
    // others for editing.
    GoToFirstFound();
    return true;
}

// Applies the filter first, without waiting for the typing pause, so that Enter right after the
// last letter goes to a message that matches the whole text. A notice in the list is not a message
// and is never selected here.
void ReviewAdditions::GoToFirstFound() {
    ApplyFilter();
    if (model_->Notice() || model_->rowCount() == 0)
        return;
    view_->setFocus(Qt::OtherFocusReason);
    view_->setCurrentIndex(model_->index(0, 0));
    view_->scrollTo(view_->currentIndex());
    review_.ShowSelectedMessage();
}

// Runs at each change of a menu choice, before the redisplay or refresh that follows, so the
// choice is stored even if that step fails.
void ReviewAdditions::SaveOptions() {
    SaveReviewOptions(options_, registry_);
}

// Shows either the details view or the plain list, never both. Turning the details off also ends
// the search, so a filter does not outlive the Find box that shows it.
void ReviewAdditions::ShowDetails(bool shown) {
    window_.MessageList()->setVisible(!shown);
    view_->setVisible(shown);
    window_.SetListRoom(shown);
    if (shown && waitingLabel_ == nullptr) {
        // The status line exists only once the details view was turned on.
        waitingLabel_ = new QLabel(window_.statusBar());
        waitingLabel_->setObjectName("WaitingLabel");
        waitingLabel_->setTextFormat(Qt::PlainText);
        window_.statusBar()->addWidget(waitingLabel_);
    }
    if (waitingLabel_ != nullptr)
        window_.statusBar()->setVisible(shown);
    if (!shown) {
        window_.SetMoveButtonTips(QString(), QString());
        findTimer_->stop();
        // Without the blocker, clearing the text would start findTimer_ again just after it was
        // stopped.
        const QSignalBlocker blocked(findBox_);
        findBox_->clear();
        findBox_->hide();
        model_->Clear();
        model_->SetFilter(QString());
    }
}

void ReviewAdditions::DetailsToggled(bool on) {
    // Set before the refresh, because BeginRefresh and ShowCount choose the view by this option.
    // The place is kept by the message's name, so it can carry over from one view to the other.
    options_.DetailsView = on;
    SaveOptions();
    ShowDetails(on);
    review_.RefreshQuarantine();
}

void ReviewAdditions::FindTriggered() {
    // Checking the action runs DetailsToggled, with its refresh, before setChecked returns; the
    // list is filled by the time the Find box opens.
    if (!options_.DetailsView)
        details_->setChecked(true);
    findBox_->show();
    findBox_->setFocus();
    findBox_->selectAll();
}

void ReviewAdditions::ApplyFilter() {
    // A call from GoToFirstFound may come while the timer still runs; stopping it avoids a second
    // pass. Text equal to the filter in force changes nothing and returns.
    findTimer_->stop();
    if (!options_.DetailsView || findBox_->text() == model_->Filter())
        return;
    model_->SetFilter(findBox_->text());
    // The message on display stays selected while it is in the list; else the first one shows.
    if (view_->ItemIndex() < 0) {
        if (model_->rowCount() > 0)
            view_->setCurrentIndex(model_->index(0, 0));
        // Also called when nothing was found, so that the display follows the empty list.
        review_.ShowSelectedMessage();
    }
    ShowCount(waiting_);
}

void ReviewAdditions::Redisplay() {
    if (!review_.CurrentMessage.empty())
        review_.ShowSelectedMessage();
}

// Called by the model during a long reading; the return value says whether to go on. Fewer than
// 2000 messages are read without a dialog. The first call at or above that creates it and stops
// the refresh timer, remembering whether it ran so that ReadingEnded does not start one that was
// idle.
bool ReviewAdditions::ReadingGoesOn(std::size_t done, std::size_t total) {
    if (total < ReadingShownFrom)
        return true;
    if (reading_ == nullptr) {
        // No refresh runs while every message is read: it would change the list being read.
        timerWasActive_ = window_.RefreshTimer()->isActive();
        window_.RefreshTimer()->stop();
        reading_ = new QProgressDialog(QStringLiteral("Reading the waiting messages..."),
                                       QStringLiteral("Cancel"), 0, static_cast<int>(total), &window_);
        reading_->setObjectName("ReadingProgress");
        reading_->setWindowTitle(application_.Title());
        reading_->setWindowModality(Qt::WindowModal);
        reading_->setMinimumDuration(500);
    }
    // For a modal dialog setValue also handles waiting events. That lets Cancel be noticed, and it
    // is why the refresh timer must be stopped by now.
    reading_->setValue(static_cast<int>(done));
    return !reading_->wasCanceled();
}

// Every layoutChanged of the model arrives here, also after short readings that never opened a
// dialog; those return at once. A restarted timer begins a full interval.
void ReviewAdditions::ReadingEnded() {
    if (reading_ == nullptr)
        return;
    delete reading_;
    reading_ = nullptr;
    if (timerWasActive_)
        window_.RefreshTimer()->start();
}

// Must run while the old rows are still there: emptying a list loses its current row and scroll
// value. For the same reason the model is cleared last. The row is -1 when none is current.
void ReviewAdditions::BeginRefresh() {
    placeName_ = review_.CurrentMessage;
    QAbstractItemView* list = options_.DetailsView ? static_cast<QAbstractItemView*>(view_)
                                                   : static_cast<QAbstractItemView*>(window_.MessageList());
    placeRow_ = list->currentIndex().row();
    placeScroll_ = list->verticalScrollBar()->value();
    if (options_.DetailsView)
        model_->Clear();
}

// The plain list gets its notice from RefreshQuarantine itself.
void ReviewAdditions::ShowNotice(const QString& notice) {
    if (options_.DetailsView)
        model_->SetNotice(notice);
}

// The plain list shows the names in their own order, so a position in names is also its row. Row 0
// is the answer when no place is to be kept.
int ReviewAdditions::ListRow(const TMessageNames& names) const {
    if (!options_.KeepPlace || placeName_.empty() || names.empty())
        return 0;
    return static_cast<int>(KeptPosition(names, placeName_));
}

void ReviewAdditions::ScrollList() {
    QAbstractItemView* list = options_.DetailsView ? static_cast<QAbstractItemView*>(view_)
                                                   : static_cast<QAbstractItemView*>(window_.MessageList());
    if (!options_.KeepPlace || placeName_.empty()) {
        // The row the next disposition acts on is kept in sight.
        list->scrollTo(list->model()->index(0, 0));
        return;
    }
    // The scroll range follows the new rows only once they are laid out.
    list->doItemsLayout();
    // The scroll bar limits the value to its range: a saved 40 becomes 25 if the shorter list now
    // ends there.
    list->verticalScrollBar()->setValue(placeScroll_);
}

// Positions count in names, rows in what the sort and filter leave on view. To keep the place it
// tries the same message, then the row the model gives at or after its old position, then the old
// row number held within the list: old row 7 with 5 rows left gives row 4, and -1 gives row 0.
// Rows exist at this point, so names[kept] has names to read from.
void ReviewAdditions::FillDetails(const TMessageNames& names) {
    model_->SetNames(names, Settings.TrashDirectory);
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    int row = 0;
    if (options_.KeepPlace && !placeName_.empty()) {
        const std::size_t kept = KeptPosition(names, placeName_);
        row = names[kept] == placeName_ ? model_->RowOf(kept) : -1;
        if (row < 0)
            row = model_->RowAtOrAfter(kept);
        if (row < 0)
            row = std::clamp(placeRow_, 0, rows - 1);
    }
    view_->setCurrentIndex(model_->index(row, 0));
    // Comes after the current row is set, since setting it can scroll the view by itself.
    ScrollList();
}

// Keeps the count so that a changed filter or selection can renew the texts without a refresh.
// With the details on, a count of 12 makes the hint "Spam Waiting... (12)", and the label may read
// "12 messages waiting, 3 found, 2 selected". The hint is set only when it differs, because this
// runs at every change of the selection.
void ReviewAdditions::ShowCount(std::int32_t count) {
    waiting_ = count;
    if (window_.TrayIcon()->Animated()) {
        std::string hint = "Spam Waiting...";
        if (options_.DetailsView)
            hint += " (" + std::to_string(count) + ")";
        if (window_.TrayIcon()->Hint() != hint)
            window_.TrayIcon()->SetHint(hint);
    }
    if (!options_.DetailsView || waitingLabel_ == nullptr)
        return;
    QString text =
        count == 1 ? QStringLiteral("1 message waiting") : QStringLiteral("%1 messages waiting").arg(count);
    if (!model_->Filter().isEmpty() && !model_->Notice())
        text += QStringLiteral(", %1 found").arg(model_->rowCount());
    // One is always selected, the message on display: the count tells only of more.
    const qsizetype selected = view_->selectionModel()->selectedRows().size();
    if (selected > 1 && !model_->Notice())
        text += QStringLiteral(", %1 selected").arg(selected);
    waitingLabel_->setText(text);
}

// Gives a disabled move its reason: a folder that exists is said to be unwritable, any other to be
// missing. A usable folder gets an empty tip.
void ReviewAdditions::ExplainMoveButtons(bool relayable, bool archivable) {
    if (!options_.DetailsView) {
        window_.SetMoveButtonTips(QString(), QString());
        return;
    }
    auto why = [](bool usable, const char* kind, const std::string& folder) {
        if (usable)
            return QString();
        // All three values go into one arg call: in a chain of calls, a folder name containing
        // "%3" would itself be filled in.
        const QString text = QStringLiteral("The %1 folder %2 %3.")
                                 .arg(QLatin1String(kind), Local(folder),
                                      platform::FolderExists(folder) ? QStringLiteral("cannot be written")
                                                                     : QStringLiteral("is not there"));
        return ScreenTip({text}, QGuiApplication::primaryScreen());
    };
    window_.SetMoveButtonTips(why(relayable, "relay", Settings.RelayDirectory),
                              why(archivable, "archive", Settings.ArchiveDirectory));
}

// Returns a position in the names, not a row: in a sorted or filtered details view the two differ.
// The result is -1 when the details view has no message at its current row.
int ReviewAdditions::SelectedPosition() const {
    if (!options_.DetailsView)
        return window_.MessageList()->ItemIndex();
    std::optional<std::size_t> position = model_->PositionAt(view_->ItemIndex());
    return position ? static_cast<int>(*position) : -1;
}

THeaderCharsets ReviewAdditions::Charsets(const std::string& declaredCharset) const {
    return {QByteArray::fromStdString(declaredCharset), QByteArray::fromStdString(options_.FallbackCharset)};
}

// Decoding gets the line's raw bytes, as their meaning depends on the charsets; without decoding,
// Local converts them like other text.
void ReviewAdditions::ShowHeaderCaption(QLabel* label, const std::string& line,
                                        const std::string& declaredCharset) const {
    if (options_.DecodeHeaders)
        SetDecodedHeaderCaption(label, line, Charsets(declaredCharset));
    else
        SetHeaderCaption(label, Local(line));
}

// False means the memo was left untouched and the caller has to fill it with the plain header.
bool ReviewAdditions::ShowDecodedHeader(QPlainTextEdit* memo, const std::vector<std::string>& lines,
                                        const std::string& declaredCharset) const {
    if (!options_.DecodeHeaders)
        return false;
    memo->setPlainText(DecodedHeaderLines(lines, Charsets(declaredCharset)));
    return true;
}

} // namespace gryndle
