/*
 * Checks how an error code and the file concerned become one readable sentence, how that sentence
 * travels with a thrown I/O error, and how a path is split into the folder and name it needs.
 */
#include "core/review/dispositions/error_detail.h"

#include <gtest/gtest.h>

namespace gryndle {
namespace {

TEST(FileErrorDetail, NamesTheFileTheFolderAndAPlainReasonForTheDispositionsCodes) {
    const TFileConcerned message{"A.MSG", "/q/"};
    const TFileConcerned move{"A.MSG and its envelope", "/q/", "/relay/", "relay folder"};
    // Code 1117 has no reason of its own, so its text ends after the folder, without a colon. For
    // 183 the fourth field names the target; without it the text says "target folder".
    const struct {
        int code;
        TFileConcerned file;
        const char* detail;
    } cases[] = {
        {2, message, "A.MSG in /q/: it is not there (another program may have taken it)"},
        {3, message, "A.MSG in /q/: the folder is not there"},
        {4, message, "A.MSG in /q/: too many files are open"},
        {5, message, "A.MSG in /q/: no right to it, or it is not a plain file"},
        {100, message, "A.MSG in /q/: it ended before it was read whole"},
        {101, message, "A.MSG in /q/: the disk is full"},
        {183, move,
         "A.MSG and its envelope in /q/, to /relay/: a file of that name is already in the relay folder"},
        {183, message, "A.MSG in /q/: a file of that name is already in the target folder"},
        {1117, message, "A.MSG in /q/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileErrorDetail(c.code, c.file), c.detail) << c.code;
}

TEST(FileErrorDetail, KeepsTheErrorsOwnTextAndAddsTheFile) {
    try {
        // The callable's error comes out as another type: what() is unchanged and the sentence
        // stands apart in Detail().
        ConcerningFile({"A.MSG", "/q/"}, [] { throw EInOutError(183); });
        FAIL() << "the error went missing";
    } catch (const EDetailedError& error) {
        EXPECT_STREQ(error.what(), "I/O error 183");
        EXPECT_EQ(error.Detail(), "A.MSG in /q/: a file of that name is already in the target folder");
    }
    EXPECT_EQ(FileAt("/var/log/mail.log").File, "mail.log");
    // The folder keeps its last slash, so folder and name joined give the path again.
    EXPECT_EQ(FileAt("/var/log/mail.log").Folder, "/var/log/");
    EXPECT_EQ(FileAt("mail.log").Folder, "");
}

} // namespace
} // namespace gryndle
