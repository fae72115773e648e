/*
 * Makes a row's text on demand from its name, or takes the ready item while there are no names;
 * other roles give nothing.
 */
#include "gui/mainwindow/message_list_model.h"

#include "core/support/strutils.h"
#include "gui/platform/local_text.h"

namespace gryndle {

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    if (names_.empty())
        return items_[index.row()];
    return Local(UpperAscii(ListedName(names_[static_cast<std::size_t>(index.row())])));
}

} // namespace gryndle
