/*
 * Tests a reader that splits a file into lines while loading it block by block, and the error
 * texts that go with failed file access. Two helpers read a file to its end, one by whole lines
 * and one by pieces, and both must give the same lines at any of the block sizes tried. Further
 * tests cover a very long line and paths that cannot be read as text files.
 */
#include "core/platform/errors.h"
#include "core/platform/text/text_reader.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace gryndle::platform {
namespace {

using testkit::TempDir;
using testkit::WriteFile;

std::vector<std::string> ReadAll(const std::string& path, std::size_t blockSize) {
    TTextLineReader reader(path, blockSize);
    std::vector<std::string> lines;
    std::string_view line;
    // The view owns no bytes, so each line is copied before the next read can change what it
    // points to.
    while (reader.ReadLine(line))
        lines.emplace_back(line);
    return lines;
}

// The lines put together again from the pieces ReadLinePiece gives, each
// checked to be no longer than a block.
std::vector<std::string> ReadAllInPieces(const std::string& path, std::size_t blockSize) {
    TTextLineReader reader(path, blockSize);
    std::vector<std::string> lines;
    std::string_view piece;
    bool goesOn = false;
    // Tells whether the line last added still goes on. A piece starts a new line only when the one
    // before it closed its own, so "ab" that goes on, followed by "c", joins to "abc".
    bool open = false;
    while (reader.ReadLinePiece(piece, goesOn)) {
        EXPECT_LE(piece.size(), std::max<std::size_t>(blockSize, 1));
        if (!open)
            lines.emplace_back();
        lines.back() += piece;
        open = goesOn;
    }
    return lines;
}

struct LineCase {
    std::string text;
    std::vector<std::string> lines;
};

TEST(TTextLineReader, SplitsAtEveryKindOfLineEndWhateverTheBlockSize) {
    // A CR and LF in either order make one line end, while two of the same kind make two:
    // "a\n\r\nb" holds an empty line between a and b. Byte 1a ends the text, and a line end at the
    // very end adds no empty line.
    const LineCase cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"abc\r\n", {"abc"}},
        {"a\rb\nc\r\nd\n\re", {"a", "b", "c", "d", "e"}},
        {"a\r\n\nb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\x1a"
         "b\r\nc",
         {"a"}},
        {"a\r\n\x1a"
         "b",
         {"a"}},
        {"\x1a", {}},
        {"a\r\n\x1a", {"a"}},
        {std::string("n\0ul\r\n\x80\xff", 8), {std::string("n\0ul", 4), "\x80\xff"}},
    };
    TempDir dir;
    for (const LineCase& c : cases) {
        WriteFile(dir / "t.txt", c.text);
        // Blocks of one to three bytes make a two-byte line end fall across two blocks; the
        // largest size takes each text in one.
        for (std::size_t blockSize : {1, 2, 3, 5, 64, 1 << 20}) {
            EXPECT_EQ(ReadAll(dir / "t.txt", blockSize), c.lines) << "block size " << blockSize;
            EXPECT_EQ(ReadAllInPieces(dir / "t.txt", blockSize), c.lines)
                << "in pieces, block size " << blockSize;
        }
    }
}

TEST(TTextLineReader, ReadsAHugeLineWithoutLineEnd) {
    TempDir dir;
    // At 20 MiB against blocks of 64 KiB, the line spans 320 blocks.
    std::string huge(20 << 20, 'x');
    huge[12345] = '.';
    WriteFile(dir / "huge.txt", "first\r\n" + huge);
    std::vector<std::string> lines = ReadAll(dir / "huge.txt", 64 << 10);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "first");
    // Compared inside EXPECT_TRUE so that a failure does not print 20 MiB of text.
    EXPECT_TRUE(lines[1] == huge);
}

TEST(TTextLineReader, RaisesFileNotFoundForAMissingFile) {
    TempDir dir;
    try {
        TTextLineReader reader(dir / "missing.txt");
        FAIL() << "opened a missing file";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 2);
        EXPECT_STREQ(error.what(), "File not found");
    }
}

TEST(TTextLineReader, RefusesAFolder) {
    TempDir dir;
    EXPECT_THROW(TTextLineReader reader(dir.Path()), EInOutError);
}

#ifndef _WIN32
TEST(TTextLineReader, RefusesAFifoInsteadOfWaitingForAWriter) {
    TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader without this
    // check would hang the test.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    try {
        TTextLineReader reader(dir / "pipe");
        FAIL() << "opened a FIFO";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 5);
    }
}
#endif

TEST(InOutErrorText, GivesThePlatformTexts) {
    EXPECT_EQ(InOutErrorText(2), "File not found");
    EXPECT_EQ(InOutErrorText(3), "Invalid filename");
    EXPECT_EQ(InOutErrorText(4), "Too many open files");
    EXPECT_EQ(InOutErrorText(5), "File access denied");
    EXPECT_EQ(InOutErrorText(100), "Read beyond end of file");
    EXPECT_EQ(InOutErrorText(101), "Disk full");
    EXPECT_EQ(InOutErrorText(106), "Invalid numeric input");
    // A code without a text of its own falls back to its number.
    EXPECT_EQ(InOutErrorText(183), "I/O error 183");
    EXPECT_STREQ(EListError(7).what(), "List index out of bounds (7)");
    EXPECT_STREQ(EFOpenError("x.msg").what(), "Cannot open file x.msg");
}

} // namespace
} // namespace gryndle::platform
