#include "gui/dialogs/directory_list_box.h"

#include "core/dialog_rules/directory_tree.h"
#include "core/dialog_rules/picker_start.h"
#include "core/platform/files/logical_folder.h"
#include "gui/platform/local_text.h"

#include <QMouseEvent>

namespace gryndle {

namespace {

constexpr int PathRole = Qt::UserRole;

} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
    directory_ = ListFolderName(platform::LogicalCurrentFolder());
    Fill();
}

void DirectoryListBox::SetDirectory(const std::string& folder) {
    if (folder.empty() || ListFolderName(folder) == directory_)
        return;
    // By the path as given: a folder entered through a link keeps the link's path.
    platform::SetLogicalCurrentFolder(folder);
    directory_ = ListFolderName(platform::LogicalCurrentFolder());
    Fill();
    if (OnChange)
        OnChange();
}

void DirectoryListBox::Update() {
    Fill();
    if (OnChange)
        OnChange();
}

void DirectoryListBox::Fill() {
    clear();
    for (const TDirectoryEntry& entry : DirectoryTree(directory_)) {
        auto* item =
            new QListWidgetItem(QString(entry.Level * 2, QLatin1Char(' ')) + Local(entry.Name), this);
        // The entry's own bytes, so that a name the widgets cannot show is still entered.
        item->setData(PathRole, QByteArray::fromStdString(entry.Path));
        if (entry.Current)
            setCurrentItem(item);
    }
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidgetItem* item = currentItem();
    if (OnDblClick)
        OnDblClick();
    if (item != nullptr)
        SetDirectory(item->data(PathRole).toByteArray().toStdString());
    QListWidget::mouseDoubleClickEvent(event);
}

} // namespace gryndle
