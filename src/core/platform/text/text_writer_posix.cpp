/*
 * Opens, locks and changes a log file through POSIX calls, beneath line handling that is shared
 * between systems. The constructor leaves a locked descriptor in file_, which the other methods
 * work on until Close. Append relies on that lock while it measures the file, writes and cuts
 * back. Failed writes, cuts, flushes and closes are raised with Windows codes, while ReadAt just
 * answers false.
 */
#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/os_error.h"
#include "core/platform/text/text_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gryndle::platform {

namespace {

int WriteErrorCode(int error) {
    return error == ENOSPC ? oscode::DiskFull : WindowsCodeFromErrno(error);
}

} // namespace

TTextFileWriter::TTextFileWriter(const std::string& path) {
    // Read too, to tell a line already written; a log its user may only write is written all the same.
    constexpr int Flags = O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // O_NONBLOCK keeps the open from waiting when the name is a FIFO; the S_ISREG test below then
    // refuses it.
    file_ = TFileHandle(open(path.c_str(), O_RDWR | Flags, 0600));
    if (!file_.IsOpen() && errno == EACCES)
        file_ = TFileHandle(open(path.c_str(), O_WRONLY | Flags, 0600));
    if (!file_.IsOpen()) {
        // Creating, a missing name is a missing folder.
        if (errno == ENOENT && !path.empty())
            throw EInOutError(oscode::PathNotFound);
        throw EInOutError(LastOsErrorCode());
    }
    struct stat st;
    if (fstat(file_.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EInOutError(oscode::AccessDenied);
    // Held against other writers of the log, so that a cut-back removes only this line.
    if (!FlockWithin(file_.Get(), true))
        throw EFileLocked(path);
}

TTextFileWriter::~TTextFileWriter() = default;

void TTextFileWriter::Append(const std::string& line) {
    struct stat before;
    // Taken before the write, as this size is where a short write is cut back to.
    bool sized = fstat(file_.Get(), &before) == 0;
    ssize_t put;
    do
        put = write(file_.Get(), line.data(), line.size());
    while (put < 0 && errno == EINTR);
    // A short write sets no errno, so it counts as a full disk. If 12 of 30 bytes reach a file of
    // 1000, it has grown to 1012 and ftruncate brings it back to 1000; should that fail, its own
    // error is raised instead.
    int code = put < 0 ? WriteErrorCode(errno) : oscode::DiskFull;
    if (put > 0 && static_cast<std::size_t>(put) < line.size() && sized)
        code = ftruncate(file_.Get(), before.st_size) == 0 ? code : WriteErrorCode(errno);
    if (put < 0 || static_cast<std::size_t>(put) < line.size())
        throw EInOutError(code);
}

std::uint64_t TTextFileWriter::Size() {
    struct stat st;
    if (fstat(file_.Get(), &st) != 0)
        throw EInOutError(LastOsErrorCode());
    return static_cast<std::uint64_t>(st.st_size);
}

TFileIdentity TTextFileWriter::Identity() {
    return IdentityOfOpenFile(file_.Get());
}

bool TTextFileWriter::ReadAt(std::uint64_t at, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = pread(file_.Get(), buffer + done, size - done, static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the end of the file. For 10 bytes at 95 in a file of 100, the first round
        // gets 5 and the second 0, so the answer is false with the buffer partly filled.
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

void TTextFileWriter::CutBack(std::uint64_t size) {
    // The size must not lie beyond the present end, since ftruncate would then lengthen the file
    // with zero bytes.
    if (ftruncate(file_.Get(), static_cast<off_t>(size)) != 0)
        throw EInOutError(WriteErrorCode(errno));
}

void TTextFileWriter::Flush() {
    if (fsync(file_.Get()) != 0)
        throw EInOutError(WriteErrorCode(errno));
}

void TTextFileWriter::Close() {
    if (!file_.Close())
        throw EInOutError(WriteErrorCode(errno));
}

} // namespace gryndle::platform
