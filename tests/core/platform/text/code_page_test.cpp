// The rules of Windows's 8-bit code pages, run under the code page they are
// about: a double-byte one (932, Japanese), where the second byte of a
// character may be 0x5C, the backslash; and the Western one (1252), where é is
// one byte of a name that the system stores in Unicode.

#include "core/platform/files/files.h"
#include "core/platform/pair_move/pair_move.h"
#include "core/platform/text/code_page.h"
#include "core/review/message/message_pair.h"
#include "core/review/quarantine/quarantine_scan.h"
#include "core/support/pathutils.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace gryndle {
namespace {

using testkit::TempDir;

// 表 (U+8868) in code page 932: a lead byte and 0x5C.
const std::string Table = "\x95\x5c";

// Whether a file exists under its Unicode name, the one the system keeps.
bool ExistsW(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring Wide(const std::string& ansi) {
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(
        CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

class DoubleByteCodePage : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 932u) << "run with a Japanese locale (LC_ALL=ja_JP.UTF-8 under wine)";
    }
};

TEST_F(DoubleByteCodePage, ASecondByteOfBackslashIsNoDelimiterToThePathHelpers) {
    EXPECT_TRUE(platform::IsLeadByte('\x95'));
    EXPECT_FALSE(platform::IsLeadByte('\\'));
    struct Case {
        std::string path;
        std::string withDelimiter;
    };
    const Case cases[] = {
        {"C:\\" + Table, "C:\\" + Table + "\\"},
        {"C:\\" + Table + "\\", "C:\\" + Table + "\\"},
        {"C:\\mail", "C:\\mail\\"},
        {"C:\\mail\\", "C:\\mail\\"},
        {"C:\\\x81\x40" + Table, "C:\\\x81\x40" + Table + "\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithTrailingBackslash(c.path), c.withDelimiter) << c.path;
    EXPECT_EQ(ForceExt("C:\\a.b" + Table, ".LOG"), "C:\\a.LOG") << "the extension is .b" + Table;
    EXPECT_EQ(ForceExt("C:\\" + Table + "\\gryndle.exe", ".LOG"), "C:\\" + Table + "\\gryndle.LOG");
    EXPECT_EQ(CountBackslashes("C:\\" + Table + "\\x" + Table), 2);
}

TEST_F(DoubleByteCodePage, ALongLineIsCutAtAWholeCharacter) {
    TShownLimits limits;
    limits.LineLength = 9;
    // The ninth byte is the first of a character: the cut keeps eight.
    const std::string line = "X-A: " + std::string("ab") + "c" + Table + "defgh";
    EXPECT_EQ(ShownLine(line, limits), "X-A: abc...");
    EXPECT_EQ(ShownLine("X-A: abcd" + Table + "e", limits), "X-A: abcd...");

    // Read from a file in pieces, the X-ANTIRELAY line keeps whole characters too.
    TempDir dir;
    const std::string antiRelay =
        "X-ANTIRELAY: " + std::string(16 * 1024 - 14, 'r') + Table + std::string(9000, 's');
    testkit::WriteFile(dir / "A.MSG", "Subject: x\r\n" + antiRelay + "\r\n\r\nbody\r\n");
    const TMessageContent content = ReadMessageFile(dir / "A.MSG");
    const TShownLimits shown;
    EXPECT_EQ(content.AntiRelay, antiRelay.substr(0, shown.LineLength - 1) + shown.CutMark);
}

TEST(WesternCodePage, ANameWithAnAccentIsScannedAndMovedAsItsOneByte) {
    ASSERT_EQ(GetACP(), 1252u) << "run with a Western locale (LC_ALL=C under wine)";
    TempDir trash;
    TempDir relay;
    const std::string base = "Z\xc9"
                             "BRE"; // ZÉBRE
    testkit::WriteFile(trash / base + ".MSG", "Subject: caf\xe9\r\n\r\nbody\r\n");
    testkit::WriteFile(trash / base + ".RCP", "Recipient: <caf\xe9@example.org>\r\n");
    ASSERT_TRUE(ExistsW(Wide(trash / "Z") + L"\u00c9BRE.MSG")) << "the system keeps the name in Unicode";

    TMessageNames names;
    ScanQuarantine(names, trash.Folder());
    ASSERT_EQ(names, TMessageNames{base + ".MSG"});
    EXPECT_EQ(ReadMessageFile(trash / names[0]).Subject, "Subject: caf\xe9");
    platform::MovePair(trash.Folder(), relay.Folder(), names[0], base + ".RCP");
    EXPECT_TRUE(ExistsW(Wide(relay / "Z") + L"\u00c9BRE.MSG"));
    EXPECT_TRUE(ExistsW(Wide(relay / "Z") + L"\u00c9BRE.RCP"));
    EXPECT_FALSE(ExistsW(Wide(trash / "Z") + L"\u00c9BRE.MSG"));
}

} // namespace
} // namespace gryndle
