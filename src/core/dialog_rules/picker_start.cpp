/*
 * Works out the starting folder and file name for pickers by cutting path strings. LogFileStart
 * splits a value at its last delimiter, makes a relative folder part absolute, and offers the
 * folder only if DirectoryPresent accepts it; the file name is kept either way.
 */
#include "core/dialog_rules/picker_start.h"

#include "core/platform/files/files.h"
#include "core/support/fileutils.h"
#include "core/support/strutils.h"

namespace gryndle {

using platform::PathDelim;

namespace {

// Whether a folder part names its place by itself: a drive on Windows, the root elsewhere.
bool IsAbsoluteFolder(const std::string& folderPart, const std::string& value) {
#ifdef _WIN32
    (void)value;
    return folderPart.find(':') != std::string::npos;
#else
    (void)folderPart;
    return !value.empty() && value.front() == PathDelim;
#endif
}

} // namespace

std::string ListFolderName(const std::string& folder) {
    std::string name = folder;
#ifdef _WIN32
    const std::size_t rootLength = 3; // C:\ keeps its delimiter
#else
    const std::size_t rootLength = 1;
#endif
    // The length test stops the loop at a root: "/usr//" becomes "/usr", but "/" stays.
    while (name.size() > rootLength && name.back() == PathDelim)
        name.pop_back();
    return name;
}

TLogFileStart LogFileStart(const std::string& value, const std::string& workingFolder) {
    TLogFileStart start;
    // The position counts from 1, with 0 for none: "logs/a.txt" gives 5, so the folder part is the
    // first 4 characters and the name starts at index 5.
    std::size_t delimiter = LastPos(std::string_view(&PathDelim, 1), value);
    if (delimiter == 0)
        return start;
    std::string folderPart = value.substr(0, delimiter - 1);
    start.FileName = value.substr(delimiter, 255);
    std::string folder;
    if (IsAbsoluteFolder(folderPart, value))
        folder = folderPart.empty() ? std::string(1, PathDelim) : folderPart;
    else
        folder = workingFolder + PathDelim + folderPart;
    if (DirectoryPresent(folder))
        start.InitialFolder = folder;
    return start;
}

} // namespace gryndle
