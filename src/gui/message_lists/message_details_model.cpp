#include "gui/message_lists/message_details_model.h"

#include "core/platform/text/code_page.h"
#include "core/support/pathutils.h"
#include "gui/mail_text/header_text.h"
#include "gui/platform/local_text.h"
#include "gui/widgets/bounded_text.h"
#include "gui/widgets/whole_text.h"

#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace gryndle {

namespace {

// A row's tip is bounded as every tooltip of the window, for the screen the program starts on.
QString RawValueTip(const QStringList& texts) {
    return ScreenTip(texts, QGuiApplication::primaryScreen());
}

// A sort or filter reports its reading to Progress every so many rows.
constexpr std::size_t ProgressStep = 256;

bool NeedsContents(int column) {
    return column == MessageDetailsModel::SenderColumn || column == MessageDetailsModel::SubjectColumn ||
           column == MessageDetailsModel::RecipientColumn;
}

QString SizeText(std::uint64_t bytes) {
    // Rounds up to whole kilobytes: 0 gives 0 KB, 1 and 1024 give 1 KB, 1025 gives 2 KB.
    return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
}

// A column shows a few dozen characters: what is kept of 100,000 messages stays small.
constexpr std::size_t CellCharacters = 256;
// Of a header value read for a cell: enough for the encoded words of a whole cell.
constexpr std::size_t ValueBytesRead = 4096;

// A cell's text as the window shows every text: one line, in its order, its marks bounded.
QString CellText(const QString& text) {
    return ShownLine(text, TLineBounds{.Characters = CellCharacters});
}

// The value as written, kept for its tooltip to the cell's bound, cut at a whole character.
std::string RawTipText(std::string value, const std::string& cutMark) {
    if (value.size() > CellCharacters) {
        value.resize(platform::WholeCharactersLength(value, CellCharacters));
        value += cutMark;
    }
    return value;
}

} // namespace

MessageDetailsModel::MessageDetailsModel(QObject* parent)
    : QAbstractTableModel(parent), regional_(platform::UserRegionalFormat()) {
    limits_.CutMark = LocalCutMark();
    limits_.ValueLength = ValueBytesRead;
}

int MessageDetailsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return notice_ ? 1 : static_cast<int>(rows_.size());
}

int MessageDetailsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MessageDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char* const Titles[ColumnCount] = {"Name",   "Received", "Size",
                                                    "Sender", "Subject",  "Recipient"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(Titles[section]) : QVariant();
}

const MessageDetailsModel::Entry& MessageDetailsModel::Look(std::size_t position, bool contents) const {
    const Entry*& seen = looked_[position];
    const std::string& name = names_[position];
    if (seen == nullptr) {
        std::optional<TMessageStamp> stamp = ReadMessageStamp(folder_ + name);
        Entry& entry = cache_[name];
        if (entry.Stamp != stamp || !entry.Stamp) {
            entry = Entry();
            entry.Stamp = stamp;
        }
        if (entry.Name.isNull())
            entry.Name = ShownLine(Local(ListedCaption(name)));
        seen = &entry;
    }
    if (contents && !seen->HasSummary) {
        Entry& entry = cache_[name];
        TMessageSummary summary = ReadMessageSummary(folder_, name, limits_);
        if (!summary.Error.empty()) {
            entry.Subject = CellText(QStringLiteral("(%1)").arg(Local(summary.Error)));
        } else {
            // Decoded as the captions and the header pane decode them.
            const THeaderCharsets charsets{QByteArray::fromStdString(summary.DeclaredCharset),
                                           fallbackCharset_};
            entry.Sender = CellText(DecodedHeaderText(summary.Sender, charsets));
            entry.Subject = CellText(DecodedHeaderText(summary.Subject, charsets));
            entry.Recipient = CellText(DecodedHeaderText(summary.FirstRecipient, charsets));
            entry.RawSender = RawTipText(std::move(summary.Sender), limits_.CutMark);
            entry.RawSubject = RawTipText(std::move(summary.Subject), limits_.CutMark);
            entry.RawRecipient = RawTipText(std::move(summary.FirstRecipient), limits_.CutMark);
        }
        // One text in one case for Find: a line feed, which no shown text holds, keeps a match inside a
        // field.
        entry.Searched =
            QStringList{entry.Name, entry.Sender, entry.Subject}.join(QLatin1Char('\n')).toCaseFolded();
        entry.HasSummary = true;
    }
    return *seen;
}

QVariant MessageDetailsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    if (notice_)
        return role == Qt::DisplayRole && index.column() == NameColumn ? QVariant(noticeText_) : QVariant();
    const std::size_t position = rows_[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (role == Qt::TextAlignmentRole && column == SizeColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    if (column == NameColumn && role == Qt::ToolTipRole) {
        // The list shows a name's first characters: a longer one is whole on its tip.
        const std::string& name = names_[position];
        return ListedName(name).size() < name.size() ? QVariant(RawValueTip({Local(name)})) : QVariant();
    }
    const Entry& entry = Look(position, NeedsContents(column));
    if (column == NameColumn)
        return role == Qt::DisplayRole ? QVariant(entry.Name) : QVariant();
    if (role == Qt::ToolTipRole) {
        // The whole value, and the header value as written where it differs, a hover away.
        const std::string* raw = column == SenderColumn      ? &entry.RawSender
                                 : column == SubjectColumn   ? &entry.RawSubject
                                 : column == RecipientColumn ? &entry.RawRecipient
                                                             : nullptr;
        if (raw == nullptr || raw->empty())
            return QVariant();
        const QString& decoded = column == SenderColumn    ? entry.Sender
                                 : column == SubjectColumn ? entry.Subject
                                                           : entry.Recipient;
        const QString written = Local(*raw);
        return RawValueTip(decoded == written ? QStringList{written} : QStringList{decoded, written});
    }
    switch (column) {
    case ReceivedColumn:
        if (!entry.Stamp)
            return QVariant();
        return Local(platform::FormatDateTime("dd/mmm/yyyy hh:nn", LocalTimeAt(entry.Stamp->ModifiedSeconds),
                                              regional_));
    case SizeColumn:
        return entry.Stamp ? QVariant(SizeText(entry.Stamp->Size)) : QVariant();
    case SenderColumn:
        return entry.Sender;
    case SubjectColumn:
        return entry.Subject;
    case RecipientColumn:
        return entry.Recipient;
    default:
        return QVariant();
    }
}

bool MessageDetailsModel::LookAll(bool contents) {
    const std::size_t total = names_.size();
    // Once every message was read, a sort or filter shows no progress: it would
    // wait on the progress window's own event loop at every step.
    const bool allRead = std::all_of(looked_.begin(), looked_.end(), [contents](const Entry* entry) {
        return entry != nullptr && (!contents || entry->HasSummary);
    });
    if (allRead)
        return true;
    for (std::size_t position = 0; position < total; ++position) {
        if (Progress && position % ProgressStep == 0 && !Progress(position, total))
            return false;
        Look(position, contents);
    }
    return true;
}

bool MessageDetailsModel::Matches(std::size_t position, const QString& foldedFilter) const {
    // What the cells show is what Find finds. No cell holds a line feed (each
    // shows one line): a filter that holds one, pasted from two lines, finds
    // nothing, rather than the end of one field and the start of the next.
    return !foldedFilter.contains(QLatin1Char('\n')) && Look(position, true).Searched.contains(foldedFilter);
}

bool MessageDetailsModel::Rebuild(bool narrowing) {
    const std::size_t total = names_.size();
    const QString foldedFilter = filter_.toCaseFolded();
    if (narrowing) {
        // Every row left out stays out, and those kept keep their order: typing on costs what is left.
        std::erase_if(rows_, [&](std::size_t position) { return !Matches(position, foldedFilter); });
        rowOf_.assign(total, -1);
        for (std::size_t row = 0; row < rows_.size(); ++row)
            rowOf_[rows_[row]] = static_cast<int>(row);
        rowsMatchFilter_ = true;
        return true;
    }
    const bool contents = !filter_.isEmpty() || NeedsContents(sortColumn_);
    if ((contents || sortColumn_ != NameColumn) && !LookAll(contents))
        return false;
    rows_.clear();
    for (std::size_t position = 0; position < total; ++position) {
        if (filter_.isEmpty() || Matches(position, foldedFilter))
            rows_.push_back(position);
    }
    // Within equal keys, and for the name column, the order of the names: the greatest first.
    auto key = [&](std::size_t a, std::size_t b) -> int {
        if (sortColumn_ == NameColumn)
            return 0;
        const Entry& x = *looked_[a];
        const Entry& y = *looked_[b];
        switch (sortColumn_) {
        case ReceivedColumn: {
            const std::int64_t tx = x.Stamp ? x.Stamp->ModifiedSeconds : INT64_MIN;
            const std::int64_t ty = y.Stamp ? y.Stamp->ModifiedSeconds : INT64_MIN;
            return tx < ty ? -1 : (tx > ty ? 1 : 0);
        }
        case SizeColumn: {
            const std::uint64_t sx = x.Stamp ? x.Stamp->Size : 0;
            const std::uint64_t sy = y.Stamp ? y.Stamp->Size : 0;
            return sx < sy ? -1 : (sx > sy ? 1 : 0);
        }
        case SenderColumn:
            return x.Sender.compare(y.Sender, Qt::CaseInsensitive);
        case SubjectColumn:
            return x.Subject.compare(y.Subject, Qt::CaseInsensitive);
        default:
            return x.Recipient.compare(y.Recipient, Qt::CaseInsensitive);
        }
    };
    if (sortColumn_ == NameColumn) {
        if (sortOrder_ == Qt::AscendingOrder)
            std::reverse(rows_.begin(), rows_.end());
    } else {
        std::stable_sort(rows_.begin(), rows_.end(), [&](std::size_t a, std::size_t b) {
            const int order = key(a, b);
            return sortOrder_ == Qt::AscendingOrder ? order < 0 : order > 0;
        });
    }
    rowOf_.assign(total, -1);
    for (std::size_t row = 0; row < rows_.size(); ++row)
        rowOf_[rows_[row]] = static_cast<int>(row);
    rowsMatchFilter_ = true;
    return true;
}

void MessageDetailsModel::SetNames(const TMessageNames& names, const std::string& folder) {
    beginResetModel();
    names_ = names;
    notice_ = false;
    // Entries are keyed by name alone, so those of another folder could be taken for messages of
    // this one.
    if (folder_ != folder)
        cache_.clear();
    folder_ = folder;
    looked_.assign(names_.size(), nullptr);
    // Summaries of messages that left are dropped once they outnumber those that wait.
    if (cache_.size() > 2 * names_.size() + 1024) {
        // With 100 names waiting this starts at 1225 entries. The pointers in looked_ were reset
        // beforehand, so none refers to the map being replaced.
        std::unordered_map<std::string, Entry> kept;
        for (const std::string& name : names_) {
            if (auto found = cache_.find(name); found != cache_.end())
                kept.emplace(name, std::move(found->second));
        }
        cache_ = std::move(kept);
    }
    // With Progress set aside LookAll cannot be stopped, so Rebuild is sure to replace the rows of
    // the old names within the reset.
    std::function<bool(std::size_t, std::size_t)> progress = std::move(Progress);
    Progress = nullptr;
    Rebuild();
    Progress = std::move(progress);
    endResetModel();
}

void MessageDetailsModel::SetNotice(const QString& notice) {
    beginResetModel();
    notice_ = true;
    noticeText_ = notice;
    rows_.clear();
    rowsMatchFilter_ = false;
    endResetModel();
}

void MessageDetailsModel::Clear() {
    beginResetModel();
    notice_ = false;
    names_.clear();
    rows_.clear();
    rowsMatchFilter_ = false;
    rowOf_.clear();
    looked_.clear();
    endResetModel();
}

void MessageDetailsModel::SetFallbackCharset(const QByteArray& charset) {
    if (charset == fallbackCharset_)
        return;
    beginResetModel();
    fallbackCharset_ = charset;
    cache_.clear();
    looked_.assign(names_.size(), nullptr);
    // The rows are matched and sorted again on the texts read anew; no
    // progress is shown while the model is being reset.
    if (!notice_ && (!filter_.isEmpty() || NeedsContents(sortColumn_))) {
        std::function<bool(std::size_t, std::size_t)> progress = std::move(Progress);
        Progress = nullptr;
        Rebuild();
        Progress = std::move(progress);
    }
    endResetModel();
}

bool MessageDetailsModel::Relayout(bool narrowing) {
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    const std::vector<std::size_t> oldRows = rows_;
    const bool rebuilt = Rebuild(narrowing);
    if (rebuilt) {
        // The selection and the current row follow their messages.
        QModelIndexList after;
        for (const QModelIndex& index : before) {
            const int row = rowOf_[oldRows[static_cast<std::size_t>(index.row())]];
            after.append(row < 0 ? QModelIndex() : this->index(row, index.column()));
        }
        changePersistentIndexList(before, after);
    }
    emit layoutChanged();
    return rebuilt;
}

void MessageDetailsModel::sort(int column, Qt::SortOrder order) {
    // While a notice shows, the new order is only stored, and the next SetNames applies it. After
    // a cancelled Relayout the old pair is restored, so that the settings match the rows still
    // shown.
    const int oldColumn = std::exchange(sortColumn_, column);
    const Qt::SortOrder oldOrder = std::exchange(sortOrder_, order);
    if (notice_ || Relayout())
        return;
    sortColumn_ = oldColumn;
    sortOrder_ = oldOrder;
}

void MessageDetailsModel::SetFilter(const QString& text) {
    const bool narrowing =
        rowsMatchFilter_ && !filter_.isEmpty() && text.contains(filter_, Qt::CaseInsensitive);
    const QString old = std::exchange(filter_, text);
    if (notice_ || Relayout(narrowing))
        return;
    filter_ = old;
}

std::optional<std::size_t> MessageDetailsModel::PositionAt(int row) const {
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    if (notice_)
        return 0;
    return rows_[static_cast<std::size_t>(row)];
}

int MessageDetailsModel::RowOf(std::size_t position) const {
    return notice_ || position >= rowOf_.size() ? -1 : rowOf_[position];
}

int MessageDetailsModel::RowAtOrAfter(std::size_t position) const {
    // The search below needs rows_ in ascending positions, which is assured only for names in
    // descending order.
    if (notice_ || sortColumn_ != NameColumn || sortOrder_ != Qt::DescendingOrder || rows_.empty())
        return -1;
    // With rows_ holding positions 0, 3 and 7, position 4 gives row 2; position 9 lies past the
    // end and falls back to the last row, again 2.
    auto at = std::lower_bound(rows_.begin(), rows_.end(), position);
    if (at == rows_.end())
        --at;
    return static_cast<int>(at - rows_.begin());
}

} // namespace gryndle
