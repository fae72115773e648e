#pragma once
// The errors that Gryndle's operations raise. Each carries the text that the
// standard error display shows (it appends the full stop itself).

#include <stdexcept>
#include <string>

namespace gryndle {

// Base of every error the program raises on purpose.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A failed file operation, with the operating system's code in Windows numbering.
class EInOutError : public Exception {
public:
    explicit EInOutError(int errorCode);
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// A disposition that is done, but whose activity line could not be written
// (the code says why): its journal keeps the line, and the next start writes it.
class ELineNotWritten : public EInOutError {
public:
    using EInOutError::EInOutError;
};

// The text shown for an I/O error code: "File not found", ..., "I/O error 183".
std::string InOutErrorText(int errorCode);

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// "List index out of bounds (%d)".
class EListError : public Exception {
public:
    explicit EListError(long long index);
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// "Cannot open file %s".
class EFOpenError : public Exception {
public:
    explicit EFOpenError(const std::string& fileName);
};

// "Cannot lock %s: another program holds it": a lock that another process
// kept for longer than the bounded wait (platform::LockWaitMilliseconds).
class EFileLocked : public Exception {
public:
    explicit EFileLocked(const std::string& fileName);
};

// The text of the standard error box: the error's text with a full stop
// appended when its last character sorts above ".".
std::string ErrorBoxText(const std::string& message);

// Windows error numbers that the dispositions rely on; other systems map onto them.
namespace oscode {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int NotSameDevice = 17;
inline constexpr int ReadBeyondEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int AlreadyExists = 183;
} // namespace oscode

} // namespace gryndle
