#include "gui/message_lists/message_list_model.h"

#include "gui/platform/local_text.h"
#include "gui/widgets/bounded_text.h"

namespace gryndle {

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return QVariant();
    if (names_.empty())
        return items_[index.row()];
    // A file name may hold line breaks, directional controls and marks: one line, in its order.
    return ShownLine(Local(ListedCaption(names_[static_cast<std::size_t>(index.row())])));
}

} // namespace gryndle
