#pragma once
// The log-file picker, on the toolkit's open-file dialog.

#include "gui/dialogs/folder_picker.h"

#include <string>

namespace gryndle {

// Lets the user choose the log file; true when accepted, with fileName set to
// the chosen file's full path. The working folder is put back afterwards.
bool PickLogFile(const std::string& title, std::string& fileName);

// Answers the picker in place of a person; tests install one.
void SetLogFilePickerAnswerer(TPickerAnswerer answerer);

} // namespace gryndle
