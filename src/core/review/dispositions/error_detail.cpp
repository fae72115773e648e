/*
 * Turns an error code and the file it concerned into the second line of an error box.
 * FileErrorDetail joins name, folder, target and reason, leaving out the parts that are empty;
 * LineNotWrittenDetail feeds it the log's path through FileAt.
 */
#include "core/review/dispositions/error_detail.h"

#include "core/platform/files/files.h"

namespace gryndle {

namespace {

std::string PlainReason(int errorCode, const TFileConcerned& file) {
    switch (errorCode) {
    case oscode::FileNotFound:
        return "it is not there (another program may have taken it)";
    case oscode::PathNotFound:
        return "the folder is not there";
    case oscode::TooManyOpenFiles:
        return "too many files are open";
    case oscode::AccessDenied:
        return "no right to it, or it is not a plain file";
    case oscode::ReadBeyondEnd:
        return "it ended before it was read whole";
    case oscode::DiskFull:
        return "the disk is full";
    case oscode::AlreadyExists:
        return "a file of that name is already in the " +
               (file.TargetRole.empty() ? std::string("target folder") : file.TargetRole);
    default:
        // An empty reason makes FileErrorDetail end after the folders, without a colon.
        return "";
    }
}

} // namespace

TFileConcerned FileAt(const std::string& path) {
    // A forward slash counts as a delimiter beside the platform's own. The folder keeps its
    // delimiter: /var/log/a.LOG gives a.LOG and /var/log/.
    std::size_t cut = path.find_last_of(std::string("/") + platform::PathDelim);
    if (cut == std::string::npos)
        return {path, ""};
    return {path.substr(cut + 1), path.substr(0, cut + 1)};
}

std::string FileErrorDetail(int errorCode, const TFileConcerned& file) {
    std::string detail = file.File + " in " + file.Folder;
    if (!file.TargetFolder.empty())
        detail += ", to " + file.TargetFolder;
    std::string reason = PlainReason(errorCode, file);
    if (!reason.empty())
        detail += ": " + reason;
    return detail;
}

std::string LineNotWrittenDetail(int errorCode, const std::string& activityLog) {
    // FileAt sets no target, so this text has no "to" part.
    return FileErrorDetail(errorCode, FileAt(activityLog)) +
           "\r\nThe message was disposed of; its activity line is kept and written at the next start.";
}

} // namespace gryndle
