#pragma once
// The journal of one pair move: what the move is, and how far it got. It lies
// in the user's own state folder and is read back only by the recovery at the
// next start, which trusts nothing in it that it did not check.

#include <optional>
#include <string>

namespace gryndle::platform {

struct TMoveJournal {
    std::string SourceFolder; // without a trailing delimiter
    std::string TargetFolder;
    std::string Message; // the names in their folders
    std::string Envelope;
    std::string Token;      // names the move's hidden claimed and copied files
    bool Committed = false; // both files are staged whole in the target folder
    bool Aborted = false;   // after its commit, a name was taken: nothing of it stands in place, it is undone
};

inline constexpr const char* JournalCommitLine = "commit\n";
inline constexpr const char* JournalAbortLine = "abort\n";

// The journal's opening lines; every name is written as hexadecimal bytes, so
// that any byte, a line feed included, comes back as it was.
std::string JournalText(const TMoveJournal& journal);

// The journal that the text records, or nothing when the text is not exactly
// what JournalText and the two step lines make. An unfinished last step line
// (a write cut short) counts as not written.
std::optional<TMoveJournal> ParseJournal(const std::string& text);

// Whether a text may serve as a name inside a folder: not empty, not "." or
// "..", no path delimiter, no NUL.
bool IsPlainName(const std::string& name);

// Whether a token is one the program makes: lower-case hexadecimal digits and dashes.
bool IsMoveToken(const std::string& token);

} // namespace gryndle::platform
