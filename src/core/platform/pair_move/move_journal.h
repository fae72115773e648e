#pragma once
// The journal of one move of a message with its envelope, or of a message
// alone, or of their erase: what the disposition is, the activity line that
// records it, and how far it got. It lies
// in the user's own state folder and is read back only by the recovery at the
// next start, which trusts nothing in it that it did not check.

#include "core/platform/files/files.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace gryndle::platform {

// How one file of a move travels: renamed within one file system (it is never
// erased then), or copied to the other (its original erased only once the
// copy stands in place); or, in an erase, nowhere.
enum class TTravel { Rename, Copy, Erase };

// One file of the move: how it travels, the identity of the file that was
// checked before the move, and, once made, the identity of its copy. The
// recovery counts the file as claimed, staged or placed only where a name
// holds one of these identities.
struct TJournalFile {
    TTravel Travel = TTravel::Rename;
    TFileIdentity Checked;
    std::optional<TFileIdentity> Copy;
    bool operator==(const TJournalFile&) const = default;
};

struct TMoveJournal {
    std::string SourceFolder; // without a trailing delimiter
    std::string TargetFolder;
    std::string Message;  // the names in their folders
    std::string Envelope; // empty: the message moves alone
    std::string Token;    // names the move's hidden claimed and copied files
    // The message's and the envelope's, in that order; the first alone where the message moves alone.
    std::array<TJournalFile, 2> Files{};
    bool Committed = false; // every file of the move is staged whole in the target folder
    bool Placed = false;    // after its commit, all stood in place: only originals are left to drop
    bool Aborted = false;   // after its commit (an erase: its claim), turned back: it is undone
    // The activity line that records the disposition, without its line end;
    // empty when it records none. Written once the disposition is done.
    std::string Record{};
    // Where the activity log ended when the line was last written to it, and
    // which file the log was: if the write went through, the line stands there.
    std::optional<std::uint64_t> RecordAt{};
    TFileIdentity RecordIn{};
    // An erase from SourceFolder (TargetFolder is empty): the message is
    // claimed under a hidden name, then erased with its envelope.
    bool Erase = false;
    bool Claimed = false; // the erase's claim stands: from here on it goes to its end

    // How many files the move takes: the message, and its envelope unless the message moves alone.
    std::size_t FileCount() const { return Envelope.empty() ? 1 : 2; }
    // Whether the disposition can no longer be turned back: its line is due.
    bool Done() const { return Erase ? Claimed && !Aborted : Placed; }
};

inline constexpr const char* JournalCommitLine = "commit\n";
inline constexpr const char* JournalPlacedLine = "placed\n";
inline constexpr const char* JournalAbortLine = "abort\n";
inline constexpr const char* JournalClaimedLine = "claimed\n";

// The step line written just before the activity line: the log's size then, and which file it is.
std::string JournalRecordAtLine(std::uint64_t logSize, const TFileIdentity& log);

// The journal's opening lines, written before anything is staged; every name
// is written as hexadecimal bytes, so that any byte, a line feed included,
// comes back as it was. A message that moves alone has no envelope lines: a
// reader that expects them refuses the journal rather than guess a file.
std::string JournalText(const TMoveJournal& journal);

// The step line that records the identity of the copy of file 0 (the
// message) or 1 (the envelope), written once the copy is created and before a
// byte of it is copied.
std::string JournalCopyLine(int file, const TFileIdentity& copy);

// The journal that the text records, or nothing when the text is not exactly
// what JournalText and the step lines make, in their order. An unfinished last
// step line (a write cut short) counts as not written.
std::optional<TMoveJournal> ParseJournal(const std::string& text);

// Whether a text may serve as a name inside a folder: not empty, not "." or
// "..", no path delimiter, no NUL.
bool IsPlainName(const std::string& name);

// Whether a token is one the program makes: lower-case hexadecimal digits and dashes.
bool IsMoveToken(const std::string& token);

// A new token, unique to this disposition.
std::string NewMoveToken();

// The journal of the move with that token in the state folder, and the name it
// has while it is written.
std::string JournalPath(const std::string& stateFolder, const std::string& token);
std::string UnfinishedJournalPath(const std::string& stateFolder, const std::string& token);
inline constexpr const char* UnfinishedJournalPrefix = ".new-";
// Whether a name in the state folder has the form of a journal's: "move-" + anything + ".journal".
bool IsJournalName(const std::string& name);

// The folder without its trailing delimiters, as a journal names it.
std::string WithoutDelimiter(std::string folder);

} // namespace gryndle::platform
