#pragma once
// The folder picker's list of folders: the root, the folders on the way to the
// current folder, the current folder and its subfolders.

#include <QListWidget>

#include <functional>
#include <string>

namespace gryndle {

// A list of the root, the folders on the way to the current folder, the
// current folder and its subfolders. It moves by changing the process's
// working folder.
class DirectoryListBox : public QListWidget {
    Q_OBJECT

public:
    explicit DirectoryListBox(QWidget* parent = nullptr);

    // The current folder, without a trailing delimiter except at a root.
    std::string Directory() const { return directory_; }
    // Enters the folder; an empty text or the current folder changes nothing.
    // Raises EInOutError when the folder cannot be entered.
    void SetDirectory(const std::string& folder);
    // Reads the list again.
    void Update();

    std::function<void()> OnChange;
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Fill();
    std::string directory_;
};

} // namespace gryndle
