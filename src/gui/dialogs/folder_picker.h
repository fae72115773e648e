#pragma once
// The folder picker: a path box and a directory list (and a drive box where
// there are drives), and the log-file picker on the toolkit's open-file dialog.

#include <QDialog>
#include <QListWidget>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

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

class FolderPicker : public QDialog {
    Q_OBJECT

public:
    explicit FolderPicker(QWidget* parent = nullptr);

    void DriveChanged();
    void DirectoryDoubleClicked();
    void DirectoryChanged();

    bool DblClickPending = false;

    QLabel* ChooseLabel = nullptr;
    QLabel* PathLabel = nullptr;
    QLineEdit* PathEdit = nullptr;
    QLabel* DirectoryLabel = nullptr;
    DirectoryListBox* DirectoryList = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
#ifdef _WIN32
    QLabel* DrivesLabel = nullptr;
    QComboBox* DriveBox = nullptr;
#endif
};

// Lets the user choose a folder; true on OK, with folder set to the path box's text.
bool BrowseForDirectory(const std::string& prompt, std::string& folder);

// Lets the user choose the log file; true when accepted, with fileName set to
// the chosen file's full path. The working folder is put back afterwards.
bool PickLogFile(const std::string& title, std::string& fileName);

// Answers the two pickers in place of a person; tests install them.
using TPickerAnswerer = std::function<bool(const std::string& prompt, std::string& value)>;
void SetFolderPickerAnswerer(TPickerAnswerer answerer);
void SetLogFilePickerAnswerer(TPickerAnswerer answerer);

} // namespace gryndle
