#pragma once
// The items of the message list: plain texts, or the quarantine's message
// names, each made into its text only when the view asks for it, so that a
// quarantine of a million messages is listed without a million texts made.

#include "core/review/quarantine/quarantine_scan.h"

#include <QAbstractListModel>
#include <QStringList>

namespace gryndle {

class MessageListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid())
            return 0;
        return static_cast<int>(names_.empty() ? static_cast<std::size_t>(items_.size()) : names_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override;

    void SetItems(QStringList items) {
        beginResetModel();
        names_ = TMessageNames();
        items_ = std::move(items);
        endResetModel();
    }

    // The names as listed: their first 30 characters, in capitals.
    void SetNames(TMessageNames names) {
        beginResetModel();
        items_.clear();
        names_ = std::move(names);
        endResetModel();
    }

private:
    QStringList items_;
    TMessageNames names_;
};

} // namespace gryndle
