/*
 * Composes the texts that the exception classes pass to their base, so that each message is
 * complete on construction. The closing full stop is left to ErrorBoxText, which works on a
 * finished message.
 */
#include "core/platform/errors.h"

namespace gryndle {

std::string InOutErrorText(int errorCode) {
    switch (errorCode) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        // A code with no text of its own keeps its number, as in "I/O error 183".
        return "I/O error " + std::to_string(errorCode);
    }
}

std::string ErrorBoxText(const std::string& message) {
    // "Disk full" gains a stop, while a text ending in "." or ")" stays unchanged. The unsigned
    // cast makes bytes from 128 up count as above ".".
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

EInOutError::EInOutError(int errorCode) : Exception(InOutErrorText(errorCode)), errorCode_(errorCode) {}

EListError::EListError(long long index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

EFOpenError::EFOpenError(const std::string& fileName) : Exception("Cannot open file " + fileName) {}

EFileLocked::EFileLocked(const std::string& fileName)
    : Exception("Cannot lock " + fileName + ": another program holds it") {}

} // namespace gryndle
