/*
 * Writes CR LF lines to a regular file through a raw descriptor, and finds the user's data folder
 * and the running program's path. The descriptor in fd_ is owned from the constructor until Close
 * or the destructor, with -1 marking that there is none. Failed writes and closes are raised with
 * Windows codes, while the two path functions answer with an empty string.
 */
#include "core/platform/errors.h"
#include "core/platform/os_error.h"
#include "core/platform/text_writer.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gryndle::platform {

namespace {

int WriteErrorCode(int error) {
    return error == ENOSPC ? oscode::DiskFull : WindowsCodeFromErrno(error);
}

} // namespace

TextFileWriter::TextFileWriter(const std::string& path, Mode mode) {
    // Append has no O_CREAT, so the file must already exist; the other mode creates it or empties
    // it.
    int flags =
        O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (mode == Mode::Append ? O_APPEND : O_CREAT | O_TRUNC);
    fd_ = open(path.c_str(), flags, 0644);
    if (fd_ < 0) {
        // Creating, a missing name is a missing folder.
        if (errno == ENOENT && mode == Mode::Create && !path.empty())
            throw EInOutError(oscode::PathNotFound);
        throw EInOutError(LastOsErrorCode());
    }
    struct stat st;
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Closed by hand, because the destructor does not run when a constructor throws.
        close(fd_);
        fd_ = -1;
        throw EInOutError(oscode::AccessDenied);
    }
}

TextFileWriter::~TextFileWriter() {
    if (fd_ >= 0)
        close(fd_);
}

void TextFileWriter::WriteLine(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    // One write may take only part of the line: if 3 of 5 bytes go out, the next round offers the
    // last 2. A result of 0 is raised, as it would otherwise repeat forever.
    for (std::size_t done = 0; done < line.size();) {
        ssize_t put = write(fd_, line.data() + done, line.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw EInOutError(WriteErrorCode(errno));
        if (put == 0)
            throw EInOutError(oscode::DiskFull);
        done += static_cast<std::size_t>(put);
    }
}

void TextFileWriter::Close() {
    int fd = fd_;
    // Cleared before closing, so that the destructor cannot close the same number again after a
    // failure, when it may already belong to another file.
    fd_ = -1;
    if (close(fd) != 0)
        throw EInOutError(WriteErrorCode(errno));
}

std::string UserDataFolder() {
    // A relative XDG_DATA_HOME is passed over in favour of HOME: "/home/u" gives
    // "/home/u/.local/share".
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
    // readlink writes no terminating zero, so its result alone tells where the path ends.
    path.resize(static_cast<std::size_t>(length));
    return path;
}

} // namespace gryndle::platform
