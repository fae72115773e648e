#include "gui/dialogs/log_file_picker.h"

#include "core/dialog_rules/picker_start.h"
#include "core/platform/files/files.h"
#include "core/platform/files/logical_folder.h"
#include "gui/platform/local_text.h"

#include <QDir>
#include <QFileDialog>

#include <vector>

namespace gryndle {

namespace {

TPickerAnswerer logFileAnswerer;

#ifdef _WIN32
const char* const AllFilesFilter = "All Files (*.*)";
#else
// "*.*" asks for a dot here, which hides the usual mail logs (maillog, messages).
const char* const AllFilesFilter = "All Files (*)";
#endif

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

void SetLogFilePickerAnswerer(TPickerAnswerer answerer) {
    logFileAnswerer = std::move(answerer);
}

} // namespace gryndle
