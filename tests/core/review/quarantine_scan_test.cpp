/*
 * Runs ScanQuarantine on temporary folders and checks which names it lists, how SortMessageNames
 * orders them and how ListedName shortens one.
 */
#include "core/platform/files.h"
#include "core/review/quarantine_scan.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

namespace gryndle {
namespace {

using testkit::TempDir;
using testkit::WriteFile;

TEST(ScanQuarantine, ListsMessageFilesOfAnyLetterCaseGreatestFirst) {
    TempDir dir;
    for (const char* name : {"abc.msg", "ABD.msg", "ABB.MSG", "x.rcp", "y.txt", "z.Msg"})
        WriteFile(dir / name, "");
    testkit::MakeFolder(dir / "FOLDER.MSG");
    TMessageNames names;
    ScanQuarantine(names, dir.Folder());
    SortMessageNames(names);
    // The order is that of the bytes, where small letters stand above capitals, so abc.msg
    // precedes FOLDER.MSG. A folder with the right ending is listed too.
    EXPECT_EQ(names, (TMessageNames{"z.Msg", "abc.msg", "FOLDER.MSG", "ABD.msg", "ABB.MSG"}));
}

TEST(ScanQuarantine, KeepsWholeNamesListedCutAndReplacesTheLastListing) {
    TempDir dir;
    const std::string longName = "0123456789012345678901234567890123456789.MSG";
    WriteFile(dir / longName, "");
    TMessageNames names{"stale.msg"};
    ScanQuarantine(names, dir.Folder());
    EXPECT_EQ(names, (TMessageNames{longName})) << "file operations use the whole name";
    // The name is 40 digits and a four-character ending, 44 in all, of which the first 30 are
    // left.
    EXPECT_EQ(ListedName(names[0]), longName.substr(0, 30));
    EXPECT_EQ(ListedName("A.MSG"), "A.MSG");

    TempDir empty;
    ScanQuarantine(names, empty.Folder());
    EXPECT_TRUE(names.empty());
    ScanQuarantine(names, empty / "missing" + platform::PathDelim);
    EXPECT_TRUE(names.empty());
}

} // namespace
} // namespace gryndle
