#pragma once
// The preferences dialog: the four paths, the refresh delay and the switches
// of the user's settings.

#include "core/settings/settings.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gryndle {

class PreferencesDialog : public QDialog {
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget* parent = nullptr);

    void BrowseButtonClick();
    void RelayBrowseClick();
    void ArchiveBrowseClick();
    void FindButtonClick();

    QLabel* TrashLabel = nullptr;
    QLabel* RelayLabel = nullptr;
    QLabel* ArchiveLabel = nullptr;
    QLabel* LogFileLabel = nullptr;
    QLabel* DelayLabel = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLineEdit* TrashDirectoryEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QLineEdit* RelayDirectoryEdit = nullptr;
    QPushButton* RelayBrowse = nullptr;
    QLineEdit* ArchiveDirectoryEdit = nullptr;
    QPushButton* ArchiveBrowse = nullptr;
    QLineEdit* LogFileEdit = nullptr;
    QPushButton* FindButton = nullptr;
    QLineEdit* MinuteEdit = nullptr;
    QCheckBox* HeaderCheckBox = nullptr;
    QCheckBox* MessageCheckBox = nullptr;
    QCheckBox* ShowPathCheckBox = nullptr;
    QCheckBox* ForeGroundCheckBox = nullptr;
    QGroupBox* ConfirmBox = nullptr;
    QCheckBox* DeleteCheckBox = nullptr;
    QCheckBox* RelayCheckBox = nullptr;
    QCheckBox* ArchiveCheckBox = nullptr;
};

// Runs the dialog over settings; true on OK, with all twelve fields read back
// and the delay converted and clamped. Settings stay unchanged on Cancel.
bool EditPreferences(TSettings& settings);

} // namespace gryndle
