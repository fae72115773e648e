#pragma once
// The second line of an error box about a file: which file, in which folder,
// and for the codes a user meets in the dispositions, why in plain words. The
// error's own text ("File not found") stays the first line.

#include "core/platform/errors.h"

#include <string>
#include <utility>

namespace gryndle {

// The file an operation failed on.
struct TFileConcerned {
    std::string File{};
    std::string Folder{};
    // For a move: the folder it was to go to, and what that folder is ("relay folder").
    std::string TargetFolder{};
    std::string TargetRole{};
};

// The file of a path, split at its last delimiter into its name and its folder.
TFileConcerned FileAt(const std::string& path);

// "NAME in FOLDER[, to TARGET][: reason]".
std::string FileErrorDetail(int errorCode, const TFileConcerned& file);

// An error with a second line naming what it concerned.
class EDetailedError : public Exception {
public:
    EDetailedError(const std::string& message, std::string detail)
        : Exception(message), detail_(std::move(detail)) {}
    const std::string& Detail() const { return detail_; }

private:
    std::string detail_;
};

// Runs an operation on a file; an I/O error it raises is raised again with the
// file named on its second line.
template <typename Operation> auto ConcerningFile(const TFileConcerned& file, Operation operation) {
    try {
        return operation();
    } catch (const EInOutError& error) {
        throw EDetailedError(error.what(), FileErrorDetail(error.ErrorCode(), file));
    }
}

// The second line of the box when a disposition went through but its activity
// line could not be written: the log, why, and that the line is not lost.
std::string LineNotWrittenDetail(int errorCode, const std::string& activityLog);

// Runs a disposition; an I/O error it raises is raised again naming the pair
// it concerned, or the activity log where only the line failed.
template <typename Operation>
void ConcerningDisposition(const TFileConcerned& pair, const std::string& activityLog, Operation operation) {
    try {
        operation();
    } catch (const ELineNotWritten& error) {
        throw EDetailedError(error.what(), LineNotWrittenDetail(error.ErrorCode(), activityLog));
    } catch (const EInOutError& error) {
        throw EDetailedError(error.what(), FileErrorDetail(error.ErrorCode(), pair));
    }
}

} // namespace gryndle
