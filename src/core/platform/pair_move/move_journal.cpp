/*
 * Writes the journal of a move or an erase as lines of text and reads it back strictly.
 * JournalText makes the opening lines, and the step lines are separate pieces of text that follow
 * them. ParseJournal walks the lines once in that same order, so a change to what is written needs
 * the matching change there. Names and the activity line pass through Hex and Unhex, numbers
 * through Number and NumberOf. The rest makes and checks the tokens and file names by which a
 * journal is found again.
 */
#include "core/platform/pair_move/move_journal.h"

#include "core/platform/text/line_ends.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

namespace gryndle::platform {

namespace {

constexpr std::string_view Heading = "gryndle pair move";
constexpr std::string_view EraseHeading = "gryndle pair erase";
// The order must match the values arrays in JournalText and ParseJournal, which pair a key with a
// field by index alone.
const char* const Keys[] = {"from", "to", "message", "envelope"};
// Indexed like TMoveJournal::Files: 0 is the message, 1 the envelope.
const char* const FileKeys[] = {"message-file", "envelope-file"};
const char* const CopyKeys[] = {"copy-message", "copy-envelope"};

// The loop variable is unsigned because a negative char would index before digits. A line feed
// becomes "0a", so no name can break a line.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Upper-case digits give -1 on purpose: the writers here make only lower case, and IsMoveToken
// relies on the same refusal.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Empty text gives an empty string, not a failure, so callers that need a value must also test for
// empty.
std::optional<std::string> Unhex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); at += 2) {
        int high = HexDigit(text[at]), low = HexDigit(text[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// The value of a line "key value", or nothing when the key differs.
std::optional<std::string_view> ValueOf(std::string_view line, std::string_view key) {
    // The space is checked as well as the key, so that "message" does not match a "message-file"
    // line. The size test comes first and keeps line[key.size()] in range.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return std::nullopt;
    return line.substr(key.size() + 1);
}

std::string Number(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string IdentityText(const TFileIdentity& identity) {
    return Number(identity.Volume) + " " + Number(identity.File);
}

// A number as Number writes it: lower-case hexadecimal, no leading zero.
std::optional<std::uint64_t> NumberOf(std::string_view text) {
    // Sixteen hexadecimal digits are exactly 64 bits, so the sum below cannot overflow. "0" passes
    // but "0a" does not: a number has one spelling only.
    if (text.empty() || text.size() > 16 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // For "1f": 0 * 16 + 1 = 1, then 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

std::optional<TFileIdentity> IdentityOf(std::string_view text) {
    std::size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    // A second space would fall into the file part, where NumberOf refuses it.
    auto volume = NumberOf(text.substr(0, space)), file = NumberOf(text.substr(space + 1));
    if (!volume || !file)
        return std::nullopt;
    return TFileIdentity{*volume, *file};
}

const char* TravelKey(TTravel travel) {
    switch (travel) {
    case TTravel::Rename:
        return "rename";
    case TTravel::Copy:
        return "copy";
    case TTravel::Erase:
        break;
    }
    return "erase";
}

// Tries the words TravelKey writes, so both directions share one spelling. Copy stays empty here;
// only a later copy step fills it.
std::optional<TJournalFile> FileOf(std::string_view text) {
    TJournalFile file;
    std::optional<std::string_view> value;
    for (TTravel travel : {TTravel::Rename, TTravel::Copy, TTravel::Erase}) {
        if ((value = ValueOf(text, TravelKey(travel)))) {
            file.Travel = travel;
            break;
        }
    }
    if (!value)
        return std::nullopt;
    auto checked = IdentityOf(*value);
    if (!checked)
        return std::nullopt;
    file.Checked = *checked;
    return file;
}

// Whether an unfinished last line is the start of a step line: a write cut short.
bool StartsAStep(std::string_view rest) {
    for (std::string_view step :
         {"commit", "placed", "abort", "claimed", "record-at", "copy-message", "copy-envelope"}) {
        // A rest no longer than the step must be its beginning, as "com" is of "commit". A longer
        // one needs the step, a space and then only digits and spaces, as in "record-at 1f 3". A
        // whole "commit" without its line feed also matches, and so counts as not written.
        if (rest.size() <= step.size()
                ? step.substr(0, rest.size()) == rest
                : rest.substr(0, step.size()) == step && rest[step.size()] == ' ' &&
                      rest.find_first_not_of("0123456789abcdef ", step.size()) == std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace

std::string JournalText(const TMoveJournal& journal) {
    const std::string* values[] = {&journal.SourceFolder, &journal.TargetFolder, &journal.Message,
                                   &journal.Envelope};
    std::string text(journal.Erase ? EraseHeading : Heading);
    text += LF;
    for (std::size_t i = 0; i < 4; ++i) {
        // A message that moves alone has no envelope line; an erase has no target.
        if ((values[i] != &journal.Envelope || journal.FileCount() == 2) &&
            (values[i] != &journal.TargetFolder || !journal.Erase))
            text += std::string(Keys[i]) + " " + Hex(*values[i]) + "\n";
    }
    text += "token " + journal.Token + "\n";
    for (std::size_t i = 0; i < journal.FileCount(); ++i) {
        const TJournalFile& file = journal.Files[i];
        text +=
            std::string(FileKeys[i]) + " " + TravelKey(file.Travel) + " " + IdentityText(file.Checked) + "\n";
    }
    // Left out when empty, since ParseJournal refuses a record without bytes.
    if (!journal.Record.empty())
        text += "record " + Hex(journal.Record) + "\n";
    return text;
}

std::string JournalCopyLine(int file, const TFileIdentity& copy) {
    return std::string(CopyKeys[file]) + " " + IdentityText(copy) + "\n";
}

std::string JournalRecordAtLine(std::uint64_t logSize, const TFileIdentity& log) {
    return "record-at " + Number(logSize) + " " + IdentityText(log) + "\n";
}

// The index next is the first line not yet accounted for. A line that does not fit is mostly just
// not consumed, and the check at the end then refuses the whole journal.
std::optional<TMoveJournal> ParseJournal(const std::string& text) {
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    // Only lines ended by a line feed are collected; what remains in rest afterwards is the
    // unfinished tail.
    for (std::size_t end; (end = rest.find(LF)) != std::string_view::npos; rest.remove_prefix(end + 1))
        lines.push_back(rest.substr(0, end));
    // A step line cut short was never flushed whole: the step did not happen.
    if (!rest.empty() && !StartsAStep(rest))
        return std::nullopt;
    if (lines.empty() || (lines[0] != Heading && lines[0] != EraseHeading))
        return std::nullopt;
    TMoveJournal journal;
    journal.Erase = lines[0] == EraseHeading;
    std::size_t next = 1;
    // Only looks at the line and leaves next alone, while stepIs moves past the line it matches.
    auto valueOf = [&](std::string_view key) {
        return next < lines.size() ? ValueOf(lines[next], key) : std::nullopt;
    };
    auto stepIs = [&](std::string_view step) {
        if (next >= lines.size() || lines[next] != step)
            return false;
        ++next;
        return true;
    };
    std::string* values[] = {&journal.SourceFolder, &journal.TargetFolder, &journal.Message,
                             &journal.Envelope};
    for (std::size_t i = 0; i < 4; ++i) {
        if (values[i] == &journal.TargetFolder && journal.Erase)
            continue;
        auto value = valueOf(Keys[i]);
        // Only the envelope may be absent: the message moves alone.
        if (!value && values[i] == &journal.Envelope)
            continue;
        auto bytes = value ? Unhex(*value) : std::nullopt;
        if (!bytes || bytes->empty())
            return std::nullopt;
        *values[i] = std::move(*bytes);
        ++next;
    }
    auto token = valueOf("token");
    if (!token || !IsMoveToken(std::string(*token)))
        return std::nullopt;
    journal.Token = *token;
    ++next;
    // FileCount depends on the envelope name read above, so the names must be parsed first. An
    // envelope-file line without an envelope name stays unconsumed and is refused at the end.
    for (std::size_t i = 0; i < journal.FileCount(); ++i) {
        auto value = valueOf(FileKeys[i]);
        auto file = value ? FileOf(*value) : std::nullopt;
        // An erase's files go nowhere, a move's always somewhere.
        if (!file || (file->Travel == TTravel::Erase) != journal.Erase)
            return std::nullopt;
        journal.Files[i] = *file;
        ++next;
    }
    if (auto record = valueOf("record")) {
        auto bytes = Unhex(*record);
        if (!bytes || bytes->empty())
            return std::nullopt;
        journal.Record = std::move(*bytes);
        ++next;
    }
    if (journal.Erase) {
        journal.Claimed = stepIs("claimed");
        // An abort counts only after a claim; without one the line is left over and the journal
        // refused.
        journal.Aborted = journal.Claimed && stepIs("abort");
    } else {
        // The copies are made in order, the message's first; the commit follows them all.
        bool copiesWhole = true;
        for (std::size_t i = 0; i < journal.FileCount() && copiesWhole; ++i) {
            if (journal.Files[i].Travel != TTravel::Copy)
                continue;
            auto value = valueOf(CopyKeys[i]);
            journal.Files[i].Copy = value ? IdentityOf(*value) : std::nullopt;
            // If both files are copied and only copy-message is there, this turns false at the
            // envelope. The commit is then not looked for, and one that stands there anyway makes
            // the journal invalid.
            copiesWhole = journal.Files[i].Copy.has_value();
            next += copiesWhole;
        }
        if (copiesWhole && stepIs("commit")) {
            journal.Committed = true;
            journal.Placed = stepIs("placed");
            // Placed and aborted exclude each other: an abort line after a placed one is left
            // over.
            journal.Aborted = !journal.Placed && stepIs("abort");
        }
    }
    // The line is written only once the disposition is done, and then perhaps again after a
    // failed write: the last place counts.
    while (journal.Done() && !journal.Record.empty() && next < lines.size()) {
        auto at = ValueOf(lines[next], "record-at");
        const std::size_t space = at ? at->find(' ') : std::string_view::npos;
        auto size = space != std::string_view::npos ? NumberOf(at->substr(0, space)) : std::nullopt;
        auto log = size ? IdentityOf(at->substr(space + 1)) : std::nullopt;
        if (!log)
            break;
        journal.RecordAt = size;
        journal.RecordIn = *log;
        ++next;
    }
    // Equal names would give both files the same final name. The message is never empty here, so a
    // missing envelope cannot equal it.
    if (next != lines.size() || !IsPlainName(journal.Message) ||
        (!journal.Envelope.empty() && !IsPlainName(journal.Envelope)) || journal.Message == journal.Envelope)
        return std::nullopt;
    return journal;
}

bool IsPlainName(const std::string& name) {
#ifdef _WIN32
    // The explicit length keeps the NUL in the set; without it the string would end before it.
    const std::string delimiters("/\\\0", 3);
#else
    const std::string delimiters("/\0", 2);
#endif
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(delimiters) == std::string::npos;
}

bool IsMoveToken(const std::string& token) {
    // The token becomes part of file names, and the allowed characters hold no path delimiter or
    // dot.
    if (token.empty() || token.size() > 64)
        return false;
    for (char c : token) {
        if (HexDigit(c) < 0 && c != '-')
            return false;
    }
    return true;
}

std::string NewMoveToken() {
    static std::atomic<unsigned> serial{0};
    std::random_device random;
    auto clock = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char text[64];
    // At most 8 + 8 + 1 + 16 + 1 + 8 = 42 characters with 32-bit unsigned, within both the buffer
    // and IsMoveToken's limit. The serial separates two calls in one process that read the same
    // clock value.
    std::snprintf(text, sizeof text, "%08x%08x-%llx-%x", static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()), clock, serial.fetch_add(1));
    return text;
}

std::string JournalPath(const std::string& stateFolder, const std::string& token) {
    return stateFolder + PathDelim + "move-" + token + ".journal";
}

std::string UnfinishedJournalPath(const std::string& stateFolder, const std::string& token) {
    return stateFolder + PathDelim + UnfinishedJournalPrefix + token;
}

bool IsJournalName(const std::string& name) {
    const std::string prefix = "move-", suffix = ".journal";
    // "move-.journal" has 13 characters, the sum of both parts, and is refused: something must
    // stand between them. The size test also keeps the subtraction below from wrapping.
    return name.size() > prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string WithoutDelimiter(std::string folder) {
    // "/a//" becomes "/a", but a lone "/" stays, as an empty string would no longer name the root.
    // Recovery compares folders as plain strings, so both sides need this form.
    while (folder.size() > 1 && folder.back() == PathDelim)
        folder.pop_back();
    return folder;
}

} // namespace gryndle::platform
