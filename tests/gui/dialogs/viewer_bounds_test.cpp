// The viewer on files shaped to make its text box take unbounded blocks,
// layout work or memory.

#include "core/dialog_rules/viewer_blocks.h"
#include "core/support/joining_characters.h"
#include "core/support/shown_text.h"
#include "gui/dialogs/file_viewer.h"
#include "testkit/mark_runs.h"
#include "testkit/tempdir.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <fstream>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace gryndle {
namespace {

using testkit::TempDir;

// The file's characters as a UTF-8 system reads them: Windows reads these bytes
// in its 8-bit code page, which holds neither separators nor marks.
#ifndef _WIN32
void Fill(FileViewer& dialog) {
    while (dialog.Loading())
        QCoreApplication::processEvents();
}

// The longest run of characters that join the one before them, over the whole text.
std::size_t LongestMarkRun(const QString& text) {
    return testkit::LongestMarkRun(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                       static_cast<std::size_t>(text.size())));
}

TEST(FileViewer, SeparatorsTheTextBoxWouldTakeForBlocksShowAsSymbols) {
    TempDir dir;
    // U+2029, U+FDD0 and U+FDD1 in UTF-8, a million each, on two lines.
    std::string bytes;
    for (const char* separator : {"\xE2\x80\xA9", "\xEF\xB7\x90", "\xEF\xB7\x91"}) {
        for (int i = 0; i < 1000000; ++i)
            bytes += separator;
        bytes += separator == std::string("\xEF\xB7\x90") ? "\n" : "";
    }
    testkit::WriteFile(dir / "q.msg", bytes);
    FileViewer dialog;
    dialog.Prepare(dir / "q.msg");
    Fill(dialog);
    const QTextDocument* document = dialog.Memo->document();
    // Two lines of the file, broken every block length.
    EXPECT_LE(document->blockCount(), 2 + 3000000 / static_cast<int>(ViewerBlockLength) + 1);
    const QString text = document->toPlainText();
    EXPECT_EQ(text.count(QChar(0x00B6)), 1000000);
    EXPECT_EQ(text.count(QChar(0xFFFD)), 2000000);
}

TEST(FileViewer, LongRunsOfMarksAreCutOnEveryLine) {
    TempDir dir;
    std::string line = "a";
    for (int i = 0; i < 8000; ++i)
        line += i % 2 == 0 ? "\xCC\x81" : "\xD9\x8E"; // U+0301, U+064E
    std::string bytes;
    for (int i = 0; i < 40; ++i)
        bytes += line + "\r\n";
    testkit::WriteFile(dir / "q.msg", bytes);
    FileViewer dialog;
    dialog.Prepare(dir / "q.msg");
    Fill(dialog);
    EXPECT_EQ(dialog.Memo->document()->blockCount(), 41);
    EXPECT_EQ(LongestMarkRun(dialog.Memo->toPlainText()), TLineBounds{}.MarksPerCharacter);
}
#endif

#ifndef _WIN32
// The address space the process holds now, in bytes.
std::uint64_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    std::string field;
    std::uint64_t kilobytes = 0;
    while (status >> field) {
        if (field == "VmSize:") {
            status >> kilobytes;
            break;
        }
    }
    return kilobytes * 1024;
}

TEST(FileViewer, NeverCrashesForWantOfMemoryAndEndsWithTheClosingLine) {
    TempDir dir;
    // Short lines, each a block of the text box with its records, and each
    // its number, so that text lost between two parts shows.
    {
        std::ofstream file(dir / "q.msg", std::ios::binary);
        for (int i = 0; i < 2 * 1024 * 1024; ++i) {
            const std::string number = std::to_string(i);
            file << std::string(15 - number.size(), '0') << number << "\n";
        }
    }
    const std::uint64_t room = std::uint64_t{160} << 20;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Far less room than the file's text takes in the text box.
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = AddressSpace() + room;
        setrlimit(RLIMIT_AS, &limit);
        int result = 3;
        try {
            FileViewer dialog;
            dialog.Prepare(dir / "q.msg");
            Fill(dialog);
            const QTextBlock last = dialog.Memo->document()->lastBlock();
            result = last.text().startsWith(QString::fromUtf8("\u2026 The file goes on: its first ")) ? 0 : 2;
            // The text the file begins with, a line cut short only just before the closing line.
            int number = 0;
            for (QTextBlock block = dialog.Memo->document()->begin(); block != last;
                 block = block.next(), ++number) {
                const QString line = QString::number(number).rightJustified(15, '0');
                if (block.text() != line && !(block.next() == last && line.startsWith(block.text())))
                    result = 5;
            }
        } catch (...) {
            result = 4;
        }
        _exit(result);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no closing line, 3: no text, 4: an error escaped, 5: text lost";
}
#endif

} // namespace
} // namespace gryndle
