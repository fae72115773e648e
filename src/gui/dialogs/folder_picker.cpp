#include "gui/dialogs/folder_picker.h"

#include "core/dialog_rules/picker_start.h"
#include "core/platform/files/files.h"
#include "core/platform/files/logical_folder.h"
#include "core/support/fileutils.h"
#include "gui/dialogs/directory_list_box.h"
#include "gui/platform/local_text.h"
#include "gui/widgets/fonts.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <vector>

namespace gryndle {

namespace {

TPickerAnswerer folderAnswerer;

QLabel* Label(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    // Plain text keeps a caption that comes from a caller, such as the prompt in ChooseLabel, from
    // being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

} // namespace

FolderPicker::FolderPicker(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Choose Folder"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(SansSerifFont());
    setFixedSize(292, 255);

    ChooseLabel = Label(this, "ChooseLabel", QString(), QRect(16, 8, 187, 13));
    PathLabel = Label(this, "PathLabel", QStringLiteral("&Path:"), QRect(16, 32, 25, 13));
    PathLabel->setTextFormat(Qt::AutoText);
    PathEdit = new QLineEdit(this);
    PathEdit->setObjectName("PathEdit");
    PathEdit->setGeometry(16, 48, 257, 21);
    PathLabel->setBuddy(PathEdit);
    DirectoryLabel = Label(this, "DirectoryLabel", QStringLiteral("&Directories:"), QRect(16, 72, 53, 13));
    DirectoryLabel->setTextFormat(Qt::AutoText);
    DirectoryList = new DirectoryListBox(this);
    DirectoryList->setObjectName("DirectoryList");
    DirectoryList->setGeometry(16, 88, 161, 113);
    DirectoryLabel->setBuddy(DirectoryList);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(192, 88, 81, 25);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setGeometry(192, 120, 81, 25);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
#ifdef _WIN32
    DrivesLabel = Label(this, "DrivesLabel", QStringLiteral("Dri&ves:"), QRect(16, 208, 33, 13));
    DrivesLabel->setTextFormat(Qt::AutoText);
    DriveBox = new QComboBox(this);
    DriveBox->setObjectName("DriveBox");
    DriveBox->setGeometry(16, 224, 161, 19);
    for (const QFileInfo& drive : QDir::drives())
        DriveBox->addItem(drive.absolutePath().left(1).toLower() + QStringLiteral(":"));
    DrivesLabel->setBuddy(DriveBox);
    connect(DriveBox, &QComboBox::currentIndexChanged, this, &FolderPicker::DriveChanged);
    setTabOrder(PathEdit, DirectoryList);
    setTabOrder(DirectoryList, OKButton);
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, DriveBox);
#else
    setTabOrder(PathEdit, DirectoryList);
    setTabOrder(DirectoryList, OKButton);
    setTabOrder(OKButton, CancelButton);
#endif
    DirectoryList->OnDblClick = [this] { DirectoryDoubleClicked(); };
    DirectoryList->OnChange = [this] { DirectoryChanged(); };
    ShowListDrive();
    FitCaptions(this);
    CentreOnScreen(this);
}

// Moves the list only when the drive letter differs, whatever its case: "c:" chosen while the list
// is in "C:\mail" keeps that folder, while "d:" sends the list to "d:".
void FolderPicker::DriveChanged() {
#ifdef _WIN32
    std::string drive = LocalBytes(DriveBox->currentText());
    if (!drive.empty() && std::tolower(static_cast<unsigned char>(drive[0])) !=
                              std::tolower(static_cast<unsigned char>(DirectoryList->Directory()[0])))
        DirectoryList->SetDirectory(drive.substr(0, 2));
#endif
}

void FolderPicker::DirectoryDoubleClicked() {
    DblClickPending = true;
}

void FolderPicker::DirectoryChanged() {
    if (DblClickPending)
        PathEdit->setText(Local(DirectoryList->Directory()));
    DblClickPending = false;
    ShowListDrive();
}

// The drive box names the drive of the folder the list shows, wherever the
// list went: the start, a folder on another drive, a drive chosen.
void FolderPicker::ShowListDrive() {
#ifdef _WIN32
    const std::string folder = DirectoryList->Directory();
    if (folder.size() < 2 || folder[1] != ':')
        return; // a network share's path names no drive
    const int index = DriveBox->findText(Local(folder.substr(0, 2)), Qt::MatchFixedString);
    if (index >= 0)
        DriveBox->setCurrentIndex(index);
#endif
}

bool BrowseForDirectory(const std::string& prompt, std::string& folder) {
    if (folderAnswerer)
        return folderAnswerer(prompt, folder);
    FolderPicker picker;
    // A folder that is not writable is passed over, and the list stays on its own starting folder.
    if (DirIsWritable(folder))
        picker.DirectoryList->SetDirectory(folder);
    picker.DirectoryList->Update();
    picker.PathEdit->setText(Local(picker.DirectoryList->Directory()));
    picker.ChooseLabel->setText(Local(prompt));
    // The label was made with an empty caption and a fixed width of 187, so it is resized to fit
    // the prompt.
    picker.ChooseLabel->adjustSize();
    if (picker.exec() != QDialog::Accepted)
        return false;
    // The text is taken as typed, with no check here that the folder exists. On Cancel the
    // caller's folder is untouched.
    folder = LocalBytes(picker.PathEdit->text());
    return true;
}

// An empty function brings the real dialog back, since BrowseForDirectory tests it before each
// use.
void SetFolderPickerAnswerer(TPickerAnswerer answerer) {
    folderAnswerer = std::move(answerer);
}

} // namespace gryndle
