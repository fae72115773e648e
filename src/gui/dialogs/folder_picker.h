#pragma once
// The folder picker: a path box and a directory list (and a drive box where
// there are drives).

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gryndle {

class DirectoryListBox;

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

private:
    void ShowListDrive();
};

// Lets the user choose a folder; true on OK, with folder set to the path box's text.
bool BrowseForDirectory(const std::string& prompt, std::string& folder);

// Answers the picker in place of a person; tests install one.
using TPickerAnswerer = std::function<bool(const std::string& prompt, std::string& value)>;
void SetFolderPickerAnswerer(TPickerAnswerer answerer);

} // namespace gryndle
