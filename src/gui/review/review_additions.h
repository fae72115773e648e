#pragma once
// What the user may turn on beyond the plain review, from the View menu: the
// details view (columns, the count of waiting messages, several messages at
// once, Find), decoded headers with a fallback charset, and keeping the place
// across a refresh. With all of them off the window is the plain one: these
// hooks then change nothing.

#include "core/review/dispositions/dispositions.h"
#include "core/review/quarantine/quarantine_scan.h"
#include "core/settings/review_options.h"
#include "gui/mail_text/header_text.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressDialog;
class QTimer;

namespace gryndle {

class MessageDetailsModel;
class Application;
class MainWindow;
class MessageDetailsView;
class QuarantineReview;

class ReviewAdditions : public QObject {
    Q_OBJECT

public:
    ReviewAdditions(MainWindow& window, QuarantineReview& review, Application& application,
                    TRegistryFactory registry);
    ~ReviewAdditions() override;

    // Reads the options from the store and puts them to work; at start-up.
    void LoadOptions();
    const TReviewOptions& Options() const { return options_; }
    bool DetailsShown() const { return options_.DetailsView; }

    // The refresh cycle: the place noted before the list is emptied.
    void BeginRefresh();
    void ShowNotice(const QString& notice);
    // Fills the details view and selects the first message, or the kept place.
    void FillDetails(const TMessageNames& names);
    // The row of the list box to select: the first, or the kept place.
    int ListRow(const TMessageNames& names) const;
    // After the list box's row was selected: its scroll position kept, else its top shown.
    void ScrollList();
    // The count on the status line and, while the icon blinks, on its tip.
    void ShowCount(std::int32_t count);

    // With the details view, a greyed Relay or Archive says on its tooltip why.
    void ExplainMoveButtons(bool relayable, bool archivable);

    // The position in the names of the message to display, -1 when none.
    int SelectedPosition() const;

    // A picked header line on its label, decoded when that is turned on, 8-bit
    // bytes in the charset the message declares (empty when none) or the fallback.
    void ShowHeaderCaption(QLabel* label, const std::string& line, const std::string& declaredCharset) const;
    // The header pane decoded; false when decoding is off and the caller shows it as written.
    bool ShowDecodedHeader(QPlainTextEdit* memo, const std::vector<std::string>& lines,
                           const std::string& declaredCharset) const;

    // With several messages selected in the details view: one question naming
    // their count, then each disposed of in turn; true when it took the command.
    bool DisposeOfSelected(TDisposition disposition, const std::string& targetDirectory);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    THeaderCharsets Charsets(const std::string& declaredCharset) const;
    void SaveLayout();
    int ListRoomWanted() const;
    void GoToFirstFound();
    void SaveOptions();
    void ShowDetails(bool shown);
    void DetailsToggled(bool on);
    void FindTriggered();
    void ApplyFilter();
    void Redisplay();
    bool ReadingGoesOn(std::size_t done, std::size_t total);
    void ReadingEnded();

    MainWindow& window_;
    QuarantineReview& review_;
    Application& application_;
    TRegistryFactory registry_;
    TReviewOptions options_;
    MessageDetailsModel* model_ = nullptr;
    MessageDetailsView* view_ = nullptr;
    QLineEdit* findBox_ = nullptr;
    QTimer* findTimer_ = nullptr;
    QLabel* waitingLabel_ = nullptr;
    QAction* details_ = nullptr;
    QAction* find_ = nullptr;
    QAction* decoded_ = nullptr;
    QAction* keepPlace_ = nullptr;
    QMenu* charsets_ = nullptr;
    QProgressDialog* reading_ = nullptr;
    bool timerWasActive_ = false;
    bool disposing_ = false;
    // The user dragged the list's divider or changed a column since the layout was read.
    bool layoutChanged_ = false;
    std::int32_t waiting_ = 0;
    // The place before a refresh: the message on display, its row, the scroll position.
    std::string placeName_;
    int placeRow_ = -1;
    int placeScroll_ = 0;
};

} // namespace gryndle
