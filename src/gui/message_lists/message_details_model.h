#pragma once
// The rows of the details view: one per waiting message, with its name, time,
// size, sender, subject and first recipient. Only the rows a view asks for are
// read, each once per refresh: a summary is read again only when the file's
// size or time changed, so a refresh of a big quarantine reads almost nothing.

#include "core/platform/clock.h"
#include "core/review/message/message_summary.h"
#include "core/review/quarantine/quarantine_scan.h"

#include <QAbstractTableModel>
#include <QByteArray>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace gryndle {

class MessageDetailsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        NameColumn,
        ReceivedColumn,
        SizeColumn,
        SenderColumn,
        SubjectColumn,
        RecipientColumn,
        ColumnCount
    };

    explicit MessageDetailsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // The names (sorted greatest first) of the messages in folder. Summaries of
    // names no longer listed are dropped.
    void SetNames(const TMessageNames& names, const std::string& folder);
    // One row that stands for the list: the notice that the folder cannot be used.
    void SetNotice(const QString& notice);
    void Clear();

    // Rows whose name, sender or subject holds the text, in any letter case;
    // an empty text keeps every row.
    void SetFilter(const QString& text);
    const QString& Filter() const { return filter_; }

    void SetFallbackCharset(const QByteArray& charset);

    // The position in the names of the message a row stands for; the notice
    // stands for position 0, as selecting it in the list does.
    std::optional<std::size_t> PositionAt(int row) const;
    // The row of the message at that position; -1 when it is left out by the filter.
    int RowOf(std::size_t position) const;
    // The first row whose message is at the position or after it in name
    // order, while the rows are in that order; else -1.
    int RowAtOrAfter(std::size_t position) const;
    // The whole name at a position of PositionAt.
    const std::string& NameAt(std::size_t position) const { return names_[position]; }
    std::size_t NameCount() const { return names_.size(); }
    bool Notice() const { return notice_; }

    // Asked while every row is read for a sort or a filter, with the rows read
    // and all; false stops the reading and leaves the rows as they were.
    std::function<bool(std::size_t done, std::size_t total)> Progress;

private:
    struct Entry {
        std::optional<TMessageStamp> Stamp;
        bool HasSummary = false;
        // As the cells show them and Find matches them: decoded as the captions
        // are, each on one line in its order (ShownLine) and bounded.
        QString Name;
        QString Sender;
        QString Subject;
        QString Recipient;
        // Name, sender and subject as Find searches them: in one text, case-folded.
        QString Searched;
        // As written, for the tooltips, bounded too: bytes take half the room of Qt's text.
        std::string RawSender;
        std::string RawSubject;
        std::string RawRecipient;
    };

    // The entry of a message, its stamp looked at once per refresh; with
    // contents, its summary read when the stamp changed.
    const Entry& Look(std::size_t position, bool contents) const;
    // Every message looked at, for a sort or a filter; false when stopped.
    bool LookAll(bool contents);
    // The rows again from the names, the filter and the sort.
    // narrowing: the new filter holds the one rows_ match, so only they are looked at.
    bool Rebuild(bool narrowing = false);
    // Rebuild for a new sort or filter, the persistent indexes following their messages.
    bool Relayout(bool narrowing = false);
    bool Matches(std::size_t position, const QString& foldedFilter) const;

    TMessageNames names_;
    std::string folder_;
    bool notice_ = false;
    QString noticeText_;
    std::vector<std::size_t> rows_;
    std::vector<int> rowOf_;
    QString filter_;
    // Whether rows_ hold exactly the rows that match filter_, so that a longer
    // filter holding it need only look at them.
    bool rowsMatchFilter_ = false;
    int sortColumn_ = NameColumn;
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
    QByteArray fallbackCharset_ = "ISO-8859-1";
    platform::TRegionalFormat regional_;
    TSummaryLimits limits_;
    mutable std::unordered_map<std::string, Entry> cache_;
    mutable std::vector<const Entry*> looked_;
};

} // namespace gryndle
