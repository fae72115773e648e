/*
 * Lets the user edit the program's settings in a fixed-size modal dialog. EditPreferences copies
 * the settings into the controls, runs the dialog and copies the controls back only after OK, so
 * the controls are the working copy and Cancel needs no undo. The four browse handlers share
 * Browse, which runs a picker on one edit box and never touches the settings. The constructor
 * places everything by pixel coordinates and wires the buttons, and its order matters: edit boxes
 * come before the labels that point to them.
 */
#include "gui/dialogs/preferences_dialog.h"

#include "core/dialog_rules/delay_text.h"
#include "core/support/strutils.h"
#include "gui/dialogs/folder_picker.h"
#include "gui/dialogs/log_file_picker.h"
#include "gui/platform/local_text.h"
#include "gui/widgets/fonts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <limits>

namespace gryndle {

namespace {

// The buddy gets the focus when the user presses the caption's "&" shortcut, so it must already
// exist when the label is made.
QLabel* Label(QWidget* parent, const char* name, const char* caption, QRect place, QWidget* buddy) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setBuddy(buddy);
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name, QRect place, const QFont& font) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(place);
    edit->setFont(font);
    // A line edit holds 32767 characters by default and cuts longer text. A long path would then
    // be shortened on loading and written back short on OK.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, QRect place) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, QRect place) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(name);
    box->setGeometry(place);
    return box;
}

// Runs a picker on an edit box: the box changes only when the picker is accepted.
void Browse(QLineEdit* edit, const std::string& prompt,
            bool (*picker)(const std::string& prompt, std::string& value)) {
    // The picker gets a copy of the box's present text, so it can start from a path that was typed
    // but not yet accepted with OK. Both pickers share this signature, which lets one function
    // serve all four buttons.
    std::string value = LocalBytes(edit->text());
    if (picker(prompt, value))
        edit->setText(Local(value));
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PreferenceDialog");
    setWindowTitle(QStringLiteral("Preferences"));
    // A fixed dialog border with no title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(SystemFont());
    // The layout below only just fits: the bottom buttons end at 224 + 25 = 249 of 251, and the
    // browse buttons at 480 + 75 = 555 of 563. Another row needs a larger size.
    setFixedSize(563, 251);
    const QFont pathFont = SansSerifFont();

    OKButton = Button(this, "OKButton", "OK", QRect(184, 224, 75, 25));
    OKButton->setDefault(true);
    CancelButton = Button(this, "CancelButton", "Cancel", QRect(280, 224, 75, 25));
    // Each browse button sits 2 pixels above its edit box and is 4 pixels taller, so the two share
    // a centre line: 12 + 21 / 2 and 10 + 25 / 2 both give 22.5.
    TrashDirectoryEdit = Edit(this, "TrashDirectoryEdit", QRect(120, 12, 353, 21), pathFont);
    BrowseButton = Button(this, "BrowseButton", "&Browse", QRect(480, 10, 75, 25));
    RelayDirectoryEdit = Edit(this, "RelayDirectoryEdit", QRect(120, 40, 353, 21), pathFont);
    RelayBrowse = Button(this, "RelayBrowse", "Bro&wse", QRect(480, 38, 75, 25));
    ArchiveDirectoryEdit = Edit(this, "ArchiveDirectoryEdit", QRect(120, 68, 353, 21), pathFont);
    ArchiveBrowse = Button(this, "ArchiveBrowse", "Browse", QRect(480, 66, 75, 25));
    LogFileEdit = Edit(this, "LogFileEdit", QRect(120, 100, 353, 21), pathFont);
    FindButton = Button(this, "FindButton", "&Find", QRect(480, 98, 75, 25));
    // Uses the dialog's own font, set above, rather than the path font. The box takes any text; it
    // becomes a number only in EditPreferences.
    MinuteEdit = Edit(this, "MinuteEdit", QRect(120, 128, 121, 24), font());
    HeaderCheckBox = Check(this, "HeaderCheckBox", "Show Header", QRect(0, 152, 137, 17));
    MessageCheckBox = Check(this, "MessageCheckBox", "Show Message", QRect(0, 168, 137, 17));
    ShowPathCheckBox = Check(this, "ShowPathCheckBox", "Show Path Settings", QRect(0, 184, 233, 17));
    ForeGroundCheckBox =
        Check(this, "ForeGroundCheckBox", "Restore On Spam Received", QRect(0, 200, 233, 17));
    ConfirmBox = new QGroupBox(QStringLiteral("Confirm"), this);
    ConfirmBox->setObjectName("ConfirmBox");
    ConfirmBox->setGeometry(256, 128, 217, 73);
    // The group box is the parent here, so positions count from its corner: (8, 16) inside a box
    // at (256, 128) is (264, 144) in the dialog.
    DeleteCheckBox = Check(ConfirmBox, "DeleteCheckBox", "Delete", QRect(8, 16, 97, 17));
    RelayCheckBox = Check(ConfirmBox, "RelayCheckBox", "Relay", QRect(8, 32, 121, 17));
    ArchiveCheckBox = Check(ConfirmBox, "ArchiveCheckBox", "Archive", QRect(8, 48, 97, 17));

    TrashLabel = Label(this, "TrashLabel", "&Trash Directory:", QRect(8, 16, 104, 16), TrashDirectoryEdit);
    RelayLabel = Label(this, "RelayLabel", "&Relay Directory:", QRect(8, 44, 105, 16), RelayDirectoryEdit);
    ArchiveLabel =
        Label(this, "ArchiveLabel", "&Archive Directory:", QRect(0, 72, 115, 16), ArchiveDirectoryEdit);
    LogFileLabel = Label(this, "LogFileLabel", "&Log File:", QRect(56, 102, 56, 16), LogFileEdit);
    DelayLabel = Label(this, "DelayLabel", "&Delay (Minutes):", QRect(8, 130, 106, 16), MinuteEdit);

    // The order in which Tab visits the controls, including those inside ConfirmBox. A new control
    // has to be added here to get its proper place.
    QWidget* tabOrder[] = {OKButton,           CancelButton,     TrashDirectoryEdit,   BrowseButton,
                           RelayDirectoryEdit, RelayBrowse,      ArchiveDirectoryEdit, ArchiveBrowse,
                           LogFileEdit,        FindButton,       MinuteEdit,           HeaderCheckBox,
                           MessageCheckBox,    ShowPathCheckBox, ForeGroundCheckBox,   DeleteCheckBox,
                           RelayCheckBox,      ArchiveCheckBox};
    // Each call puts the second widget right after the first, so the pairs must run from front to
    // back for the chain to hold.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(BrowseButton, &QPushButton::clicked, this, &PreferencesDialog::BrowseButtonClick);
    connect(RelayBrowse, &QPushButton::clicked, this, &PreferencesDialog::RelayBrowseClick);
    connect(ArchiveBrowse, &QPushButton::clicked, this, &PreferencesDialog::ArchiveBrowseClick);
    connect(FindButton, &QPushButton::clicked, this, &PreferencesDialog::FindButtonClick);

    FitCaptions(this);
    CentreOnScreen(this);
}

void PreferencesDialog::BrowseButtonClick() {
    Browse(TrashDirectoryEdit, "Find trash path", BrowseForDirectory);
}

void PreferencesDialog::RelayBrowseClick() {
    Browse(RelayDirectoryEdit, "Find Relay path", BrowseForDirectory);
}

void PreferencesDialog::ArchiveBrowseClick() {
    Browse(ArchiveDirectoryEdit, "Find Archive path", BrowseForDirectory);
}

// The box's text also gives PickLogFile its starting folder and file name; the prompt becomes the
// window title.
void PreferencesDialog::FindButtonClick() {
    Browse(LogFileEdit, "Select Log File", PickLogFile);
}

bool EditPreferences(TSettings& settings) {
    PreferencesDialog dialog;
    // Every setting shown must be both loaded here and read back below. One loaded but not read
    // back would lose the user's change; one read back but not loaded would be overwritten with
    // the control's initial state.
    dialog.TrashDirectoryEdit->setText(Local(settings.TrashDirectory));
    dialog.RelayDirectoryEdit->setText(Local(settings.RelayDirectory));
    dialog.ArchiveDirectoryEdit->setText(Local(settings.ArchiveDirectory));
    dialog.LogFileEdit->setText(Local(settings.LogFile));
    dialog.MinuteEdit->setText(Local(NumToStr(settings.DelayMinutes)));
    dialog.HeaderCheckBox->setChecked(settings.ShowHeader);
    dialog.ShowPathCheckBox->setChecked(settings.ShowpathSettings);
    dialog.MessageCheckBox->setChecked(settings.ShowMessage);
    dialog.DeleteCheckBox->setChecked(settings.ConfirmDelete);
    dialog.RelayCheckBox->setChecked(settings.ConfirmRelay);
    dialog.ArchiveCheckBox->setChecked(settings.ConfirmArchive);
    // The control and the setting have different names: the "Restore On Spam Received" box stands
    // for PopOnSpam.
    dialog.ForeGroundCheckBox->setChecked(settings.PopOnSpam);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Paths the user never touched are written back too, so Local and LocalBytes must undo each
    // other or a plain OK would alter them. Only the structure in memory changes here.
    settings.TrashDirectory = LocalBytes(dialog.TrashDirectoryEdit->text());
    settings.RelayDirectory = LocalBytes(dialog.RelayDirectoryEdit->text());
    settings.ArchiveDirectory = LocalBytes(dialog.ArchiveDirectoryEdit->text());
    settings.LogFile = LocalBytes(dialog.LogFileEdit->text());
    // The typed text is turned into a valid delay only at this point, so the user gets no message
    // when the stored number differs from the text.
    settings.DelayMinutes = DelayMinutesFromText(LocalBytes(dialog.MinuteEdit->text()));
    settings.ShowHeader = dialog.HeaderCheckBox->isChecked();
    settings.ShowMessage = dialog.MessageCheckBox->isChecked();
    settings.ShowpathSettings = dialog.ShowPathCheckBox->isChecked();
    settings.ConfirmDelete = dialog.DeleteCheckBox->isChecked();
    settings.ConfirmRelay = dialog.RelayCheckBox->isChecked();
    settings.ConfirmArchive = dialog.ArchiveCheckBox->isChecked();
    settings.PopOnSpam = dialog.ForeGroundCheckBox->isChecked();
    return true;
}

} // namespace gryndle
