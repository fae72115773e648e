#include "gui/message_lists/message_details_view.h"

#include "gui/message_lists/message_details_model.h"
#include "gui/message_lists/summary_cell_delegate.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/whole_text.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <utility>

namespace gryndle {

namespace {

using Columns = MessageDetailsModel;

// A name of 29 characters, digits and capitals as mail servers make them.
const QString NameSample = QStringLiteral("20241213043709.4F2A9C1E7B.MSG");
// Room for the cell's margins and focus frame beside its text.
constexpr int CellMargins = 12;
// A window short of width takes from these columns down to these widths.
constexpr int RecipientLeast = 32;
constexpr int SenderLeast = 60;
constexpr int SubjectLeast = 80;
constexpr int NameLeast = 80;
constexpr int ReceivedLeast = 60;

// Sets up a flag for as long as the scope lasts.
class Arranging {
public:
    explicit Arranging(bool& flag) : flag_(flag), was_(std::exchange(flag, true)) {}
    ~Arranging() { flag_ = was_; }
    Arranging(const Arranging&) = delete;
    Arranging& operator=(const Arranging&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace

MessageDetailsView::MessageDetailsView(QWidget* parent) : ListBoxBehaviour(parent) {
    // The regular face of the lower half: a row of six columns reads at the window's first size.
    setFont(SansSerifFont());
    setItemDelegate(new SummaryCellDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Rows of one height let the view ask only for the rows it shows.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths are set, never measured from the contents, which would read every row.
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // A double click on a divider fits the column to the rows in sight, not to a thousand read for it.
    header()->setResizeContentsPrecision(0);
    // The sender and subject take the spare width, not the last column.
    header()->setStretchLastSection(false);
    header()->setSortIndicatorShown(true);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(true);
    header()->setFirstSectionMovable(true);
    auto changed = [this] {
        if (arranging_)
            return;
        // The user's widths are those the window's width is measured from.
        NoteBase();
        emit ColumnsChanged();
    };
    connect(header(), &QHeaderView::sectionResized, this, changed);
    connect(header(), &QHeaderView::sectionMoved, this, changed);
}

void MessageDetailsView::SetDefaultColumns() {
    const Arranging arranging(arranging_);
    const QFontMetrics metrics(font());
    const int widths[Columns::ColumnCount] = {
        metrics.horizontalAdvance(NameSample) + CellMargins,
        metrics.horizontalAdvance(QStringLiteral("00/Mmm/0000 00:00")) + CellMargins,
        metrics.horizontalAdvance(QStringLiteral("00000 KB")) + CellMargins,
        metrics.horizontalAdvance(QStringLiteral("someone@example.org")) + CellMargins,
        metrics.horizontalAdvance(QStringLiteral("A subject of some thirty letters")) + CellMargins,
        metrics.horizontalAdvance(QStringLiteral("someone@example")) + CellMargins};
    for (int column = 0; column < Columns::ColumnCount; ++column) {
        header()->moveSection(header()->visualIndex(column), column);
        header()->resizeSection(column, widths[column]);
    }
    NoteBase();
    FitColumns();
}

QString MessageDetailsView::ColumnLayout() const {
    QStringList parts;
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int column = header()->logicalIndex(visual);
        parts.append(QStringLiteral("%1:%2").arg(column).arg(header()->sectionSize(column)));
    }
    return parts.join(QLatin1Char(','));
}

bool MessageDetailsView::SetColumnLayout(const QString& layout) {
    if (model() == nullptr || header()->count() != Columns::ColumnCount)
        return false;
    const QStringList parts = layout.split(QLatin1Char(','));
    std::vector<std::pair<int, int>> columns;
    std::vector<bool> named(Columns::ColumnCount, false);
    for (const QString& part : parts) {
        const QStringList fields = part.split(QLatin1Char(':'));
        bool columnRead = false;
        bool widthRead = false;
        const int column = fields.size() == 2 ? fields[0].toInt(&columnRead) : -1;
        const int width = fields.size() == 2 ? fields[1].toInt(&widthRead) : 0;
        if (!columnRead || !widthRead || column < 0 || column >= Columns::ColumnCount || named[column] ||
            width < 8 || width > 4096) {
            SetDefaultColumns();
            return false;
        }
        named[column] = true;
        columns.emplace_back(column, width);
    }
    if (columns.size() != Columns::ColumnCount) {
        SetDefaultColumns();
        return false;
    }
    const Arranging arranging(arranging_);
    for (int visual = 0; visual < Columns::ColumnCount; ++visual) {
        const auto [column, width] = columns[static_cast<std::size_t>(visual)];
        header()->moveSection(header()->visualIndex(column), visual);
        header()->resizeSection(column, width);
    }
    NoteBase();
    FitColumns();
    return true;
}

void MessageDetailsView::NoteBase() {
    for (int column = 0; column < Columns::ColumnCount; ++column)
        base_[static_cast<std::size_t>(column)] = header()->sectionSize(column);
    baseWidth_ = header()->length();
}

void MessageDetailsView::FitColumns() {
    const int width = viewport()->width();
    if (model() == nullptr || header()->count() != Columns::ColumnCount || width <= 0 || baseWidth_ <= 0)
        return;
    // Measured from the widths the user (or the defaults) last set, so that a
    // window made smaller and wider again gives the columns back as they were.
    std::array<int, Columns::ColumnCount> widths = base_;
    const int spare = width - baseWidth_;
    if (spare >= 0) {
        widths[Columns::SenderColumn] += spare * 2 / 5;
        widths[Columns::SubjectColumn] += spare - spare * 2 / 5;
    } else {
        // Short of width, the recipient gives first, then the sender and the
        // subject alike, then the name and the time: no column is scrolled out of sight.
        int cut = -spare;
        const std::vector<std::vector<std::pair<int, int>>> givers = {
            {{Columns::RecipientColumn, RecipientLeast}},
            {{Columns::SenderColumn, SenderLeast}, {Columns::SubjectColumn, SubjectLeast}},
            {{Columns::NameColumn, NameLeast}},
            {{Columns::ReceivedColumn, ReceivedLeast}}};
        for (const auto& group : givers) {
            int room = 0;
            for (auto [column, least] : group)
                room += std::max(0, widths[static_cast<std::size_t>(column)] - least);
            const int taken = std::min(cut, room);
            int left = taken;
            for (std::size_t i = 0; i < group.size(); ++i) {
                auto [column, least] = group[i];
                int& width = widths[static_cast<std::size_t>(column)];
                const int share = i + 1 == group.size() ? left : taken * std::max(0, width - least) / room;
                width -= share;
                left -= share;
            }
            cut -= taken;
        }
    }
    const Arranging arranging(arranging_);
    for (int column = 0; column < Columns::ColumnCount; ++column)
        header()->resizeSection(column, widths[static_cast<std::size_t>(column)]);
}

void MessageDetailsView::resizeEvent(QResizeEvent* event) {
    ListBoxBehaviour::resizeEvent(event);
    FitColumns();
}

// Whether the cell's text is wider than the room its column leaves it.
bool MessageDetailsView::CellCut(const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    return fontMetrics().horizontalAdvance(text) + CellMargins > visualRect(index).width();
}

bool MessageDetailsView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return ListBoxBehaviour::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    // The model's tip gives more than the cell (the value as written, the
    // whole name); otherwise a tip is shown only where the cell is cut.
    QString tip = index.isValid() ? index.data(Qt::ToolTipRole).toString() : QString();
    if (tip.isEmpty() && index.isValid() && CellCut(index)) {
        tip = ScreenTip({index.data(Qt::DisplayRole).toString()}, screen());
    }
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    return true;
}

int MessageDetailsView::ItemIndex() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const std::vector<int> selected = SelectedRows();
    return selected.empty() ? -1 : selected.front();
}

std::vector<int> MessageDetailsView::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A double click anywhere in the list views the message on display, even with none.
void MessageDetailsView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    emit DoubleClick();
}

QItemSelectionModel::SelectionFlags MessageDetailsView::selectionCommand(const QModelIndex& index,
                                                                         const QEvent* event) const {
    return LeftButtonSelection(index, event);
}

} // namespace gryndle
