#include "gui/dialogs/folder_picker.h"

#include "core/dialog_rules/directory_tree.h"
#include "core/dialog_rules/picker_start.h"
#include "core/platform/files/files.h"
#include "core/platform/files/logical_folder.h"
#include "core/support/fileutils.h"
#include "gui/platform/local_text.h"
#include "gui/widgets/fonts.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <vector>

namespace gryndle {

namespace {

TPickerAnswerer folderAnswerer;
TPickerAnswerer logFileAnswerer;

constexpr int PathRole = Qt::UserRole;

#ifdef _WIN32
const char* const AllFilesFilter = "All Files (*.*)";
#else
// "*.*" asks for a dot here, which hides the usual mail logs (maillog, messages).
const char* const AllFilesFilter = "All Files (*)";
#endif

QLabel* Label(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

#ifndef _WIN32
// The bytes of a path that Qt's file dialog chose. The dialog names files by
// Qt's own decoding, which turns each byte that is not UTF-8 into a
// replacement character; each part of the path that holds one is matched back
// to the one entry of its folder that decodes to it.
std::string ChosenPathBytes(const QString& chosen) {
    if (!chosen.contains(QChar::ReplacementCharacter))
        return LocalBytes(chosen);
    const QStringList parts = chosen.split(QLatin1Char('/'));
    std::string path;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            path += '/';
        std::string part = LocalBytes(parts[i]);
        if (parts[i].contains(QChar::ReplacementCharacter)) {
            std::vector<std::string> matches;
            platform::TFileSearch search;
            platform::TSearchRec found;
            for (bool more = search.FindFirst(path + "*", platform::fa::AnyFile, found); more;
                 more = search.FindNext(found)) {
                if (QFile::decodeName(QByteArray::fromStdString(found.Name)) == parts[i])
                    matches.push_back(found.Name);
            }
            if (matches.size() == 1)
                part = matches.front();
        }
        path += part;
    }
    return path;
}
#endif

// Opens the dialog on the log file's folder with its name chosen. Qt cannot
// enter a folder whose name its file-name codec does not keep, and would put
// the name in another folder: such a folder is opened on its nearest parent
// that Qt keeps, with the rest of the path as the name.
void OpenOn(QFileDialog& dialog, const TLogFileStart& start) {
    std::string folder = start.InitialFolder;
    std::string name = start.FileName;
    while (!folder.empty() && QFile::encodeName(Local(folder)).toStdString() != folder) {
        const std::size_t delimiter = folder.find_last_of(platform::PathDelim);
        // A root ("/", "C:\\") keeps its delimiter; the folder shrinks each time.
        const bool root = delimiter == 0 || (delimiter == 2 && folder[1] == ':');
        const std::size_t kept = root && delimiter + 1 < folder.size() ? delimiter + 1 : delimiter;
        name = folder.substr(delimiter == std::string::npos ? 0 : delimiter + 1) + platform::PathDelim + name;
        folder.erase(delimiter == std::string::npos ? 0 : kept);
    }
    if (!folder.empty())
        dialog.setDirectory(Local(folder));
    dialog.selectFile(Local(name));
}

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
    FitCaptions(this);
    CentreOnScreen(this);
}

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
}

bool BrowseForDirectory(const std::string& prompt, std::string& folder) {
    if (folderAnswerer)
        return folderAnswerer(prompt, folder);
    FolderPicker form;
    if (DirIsWritable(folder))
        form.DirectoryList->SetDirectory(folder);
    form.DirectoryList->Update();
    form.PathEdit->setText(Local(form.DirectoryList->Directory()));
    form.ChooseLabel->setText(Local(prompt));
    form.ChooseLabel->adjustSize();
    if (form.exec() != QDialog::Accepted)
        return false;
    folder = LocalBytes(form.PathEdit->text());
    return true;
}

bool PickLogFile(const std::string& title, std::string& fileName) {
    if (logFileAnswerer)
        return logFileAnswerer(title, fileName);
    const std::string workingFolder = platform::LogicalCurrentFolder();
    TLogFileStart start = LogFileStart(fileName, workingFolder);
    QFileDialog dialog;
    dialog.setWindowTitle(Local(title));
    OpenOn(dialog, start);
    dialog.setNameFilters({QStringLiteral("Log Files (*.LOG)"), QString::fromLatin1(AllFilesFilter)});
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted && !dialog.selectedFiles().isEmpty()) {
#ifdef _WIN32
        fileName = LocalBytes(QDir::toNativeSeparators(dialog.selectedFiles().first()));
#else
        fileName = ChosenPathBytes(dialog.selectedFiles().first());
#endif
    }
    platform::SetLogicalCurrentFolder(workingFolder);
    return accepted;
}

void SetFolderPickerAnswerer(TPickerAnswerer answerer) {
    folderAnswerer = std::move(answerer);
}

void SetLogFilePickerAnswerer(TPickerAnswerer answerer) {
    logFileAnswerer = std::move(answerer);
}

} // namespace gryndle
