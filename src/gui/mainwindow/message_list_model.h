#pragma once
// The items of the message list: plain texts in a flat list, so that a
// quarantine of 100,000 messages is listed without 100,000 item objects.

#include <QAbstractListModel>
#include <QStringList>

namespace gryndle {

class MessageListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(items_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= items_.size())
            return QVariant();
        return items_[index.row()];
    }

    const QStringList& Items() const { return items_; }

    void SetItems(QStringList items) {
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
    }

private:
    QStringList items_;
};

} // namespace gryndle
