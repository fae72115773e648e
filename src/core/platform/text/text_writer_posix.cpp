#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/os_error.h"
#include "core/platform/text/text_writer.h"

#include <cerrno>
#include <cstdlib>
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

TextFileWriter::TextFileWriter(const std::string& path) {
    // Read too, to tell a line already written; a log its user may only write is written all the same.
    constexpr int Flags = O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    fd_ = open(path.c_str(), O_RDWR | Flags, 0600);
    if (fd_ < 0 && errno == EACCES)
        fd_ = open(path.c_str(), O_WRONLY | Flags, 0600);
    if (fd_ < 0) {
        // Creating, a missing name is a missing folder.
        if (errno == ENOENT && !path.empty())
            throw EInOutError(oscode::PathNotFound);
        throw EInOutError(LastOsErrorCode());
    }
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd_);
        fd_ = -1;
        throw EInOutError(oscode::AccessDenied);
    }
    // Held against other writers of the log, so that a cut-back removes only this line.
    if (!FlockWithin(fd_, true)) {
        close(fd_);
        fd_ = -1;
        throw EFileLocked(path);
    }
}

TextFileWriter::~TextFileWriter() {
    if (fd_ >= 0)
        close(fd_);
}

void TextFileWriter::Append(const std::string& line) {
    struct stat before;
    bool sized = fstat(fd_, &before) == 0;
    ssize_t put;
    do
        put = write(fd_, line.data(), line.size());
    while (put < 0 && errno == EINTR);
    int code = put < 0 ? WriteErrorCode(errno) : oscode::DiskFull;
    if (put > 0 && static_cast<std::size_t>(put) < line.size() && sized)
        code = ftruncate(fd_, before.st_size) == 0 ? code : WriteErrorCode(errno);
    if (put < 0 || static_cast<std::size_t>(put) < line.size())
        throw EInOutError(code);
}

std::uint64_t TextFileWriter::Size() {
    struct stat st;
    if (fstat(fd_, &st) != 0)
        throw EInOutError(LastOsErrorCode());
    return static_cast<std::uint64_t>(st.st_size);
}

FileIdentity TextFileWriter::Identity() {
    return IdentityOfOpenFile(fd_);
}

bool TextFileWriter::ReadAt(std::uint64_t at, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = pread(fd_, buffer + done, size - done, static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

void TextFileWriter::CutBack(std::uint64_t size) {
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0)
        throw EInOutError(WriteErrorCode(errno));
}

void TextFileWriter::Flush() {
    if (fsync(fd_) != 0)
        throw EInOutError(WriteErrorCode(errno));
}

void TextFileWriter::Close() {
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0)
        throw EInOutError(WriteErrorCode(errno));
}

std::string UserDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return data;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::string(home) + "/.local/share";
    return std::string();
}

std::string ProgramPath() {
    std::string path(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0)
        return std::string();
    path.resize(static_cast<std::size_t>(length));
    return path;
}

} // namespace gryndle::platform
