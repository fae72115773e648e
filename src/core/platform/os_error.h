#pragma once
// Operating-system error numbers in the Windows numbering that the program's
// messages are written for.

namespace gryndle::platform {

#ifndef _WIN32
// A POSIX errno as a Windows code: ENOENT 2, ENOTDIR 3, EMFILE 4, EACCES/EPERM/EROFS/EISDIR 5,
// EEXIST 183; any other number passes through.
int WindowsCodeFromErrno(int error);
#endif

// The code of the last failed system call, in Windows numbering.
int LastOsErrorCode();

} // namespace gryndle::platform
