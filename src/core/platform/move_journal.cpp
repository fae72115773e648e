/*
 * Turns the record of a move into lines of text and back. JournalText gives the head,
 * JournalCopyLine a line for a finished copy, and ParseJournal accepts them only in the order
 * written, followed by the commit and its outcome. Names and folders travel as hexadecimal, so no
 * byte in them can end a line or split a value. A step counts only once its line has its newline;
 * a last step line cut short is dropped, and other departures from the format make the whole
 * journal unreadable.
 */
#include "core/platform/move_journal.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace gryndle::platform {

namespace {

constexpr std::string_view Heading = "gryndle pair move";
// The order matches the values arrays in JournalText and ParseJournal, which pair with these keys
// by index. The two tables below go by file: 0 is the message, 1 the envelope.
const char* const Keys[] = {"from", "to", "message", "envelope"};
const char* const FileKeys[] = {"message-file", "envelope-file"};
const char* const CopyKeys[] = {"copy-message", "copy-envelope"};

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned: a negative char would index before the digits. "A" followed
    // by a newline gives "410a".
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    // Capitals are refused, since Hex and Number write only lower case.
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<std::string> Unhex(std::string_view text) {
    // Empty text passes and gives an empty string, not nothing; ParseJournal refuses that result
    // itself.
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
    // The space must follow the key at once, so "copy" does not match "copy-message 1f 2a". The
    // size test comes first because it keeps line[key.size()] within the line.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return std::nullopt;
    return line.substr(key.size() + 1);
}

std::string Number(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string IdentityText(const FileIdentity& identity) {
    return Number(identity.Volume) + " " + Number(identity.File);
}

// A number as Number writes it: lower-case hexadecimal, no leading zero.
std::optional<std::uint64_t> NumberOf(std::string_view text) {
    // Sixteen digits fill 64 bits exactly, so the sum below cannot overflow. "0" is read, "00" is
    // not.
    if (text.empty() || text.size() > 16 || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

std::optional<FileIdentity> IdentityOf(std::string_view text) {
    // Splits at the first space; a second one lands in the file part, where NumberOf refuses it.
    // "1f 2a" gives volume 31 and file 42.
    std::size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    auto volume = NumberOf(text.substr(0, space)), file = NumberOf(text.substr(space + 1));
    if (!volume || !file)
        return std::nullopt;
    return FileIdentity{*volume, *file};
}

std::optional<TJournalFile> FileOf(std::string_view text) {
    TJournalFile file;
    auto renamed = ValueOf(text, "rename"), copied = ValueOf(text, "copy");
    if (!renamed && !copied)
        return std::nullopt;
    file.Travel = copied ? TTravel::Copy : TTravel::Rename;
    auto checked = IdentityOf(copied ? *copied : *renamed);
    if (!checked)
        return std::nullopt;
    file.Checked = *checked;
    return file;
}

// Whether an unfinished last line is the start of a step line: a write cut short.
bool StartsAStep(std::string_view rest) {
    for (std::string_view step : {"commit", "placed", "abort", "copy-message", "copy-envelope"}) {
        // A rest no longer than the step must be its beginning, as "comm" is of "commit"; a longer
        // one must hold the whole step, a space and then only digits and spaces, as "copy-message
        // 1f 2" does.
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
    std::string text(Heading);
    text += '\n';
    for (std::size_t i = 0; i < 4; ++i) {
        // A message that moves alone has no envelope line.
        if (values[i] != &journal.Envelope || journal.FileCount() == 2)
            text += std::string(Keys[i]) + " " + Hex(*values[i]) + "\n";
    }
    // The token is written as it stands, unlike the names; IsMoveToken admits no space or newline,
    // so a token it accepts keeps to its line.
    text += "token " + journal.Token + "\n";
    for (std::size_t i = 0; i < journal.FileCount(); ++i) {
        const TJournalFile& file = journal.Files[i];
        text += std::string(FileKeys[i]) + (file.Travel == TTravel::Copy ? " copy " : " rename ") +
                IdentityText(file.Checked) + "\n";
    }
    return text;
}

// The closing newline is what makes ParseJournal count the copy as made.
std::string JournalCopyLine(int file, const FileIdentity& copy) {
    return std::string(CopyKeys[file]) + " " + IdentityText(copy) + "\n";
}

std::optional<TMoveJournal> ParseJournal(const std::string& text) {
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    // Only lines ended by a newline are collected; rest keeps what follows the last one. The views
    // point into text and need no copies.
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1))
        lines.push_back(rest.substr(0, end));
    // A step line cut short was never flushed whole: the step did not happen.
    if (!rest.empty() && !StartsAStep(rest))
        return std::nullopt;
    if (lines.empty() || lines[0] != Heading)
        return std::nullopt;
    std::size_t next = 1;
    // Looks at the current line without passing it, so when the envelope line is absent the same
    // line is then tried as the token.
    auto valueOf = [&](std::string_view key) {
        return next < lines.size() ? ValueOf(lines[next], key) : std::nullopt;
    };
    TMoveJournal journal;
    std::string* values[] = {&journal.SourceFolder, &journal.TargetFolder, &journal.Message,
                             &journal.Envelope};
    for (std::size_t i = 0; i < 4; ++i) {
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
    for (std::size_t i = 0; i < journal.FileCount(); ++i) {
        auto value = valueOf(FileKeys[i]);
        auto file = value ? FileOf(*value) : std::nullopt;
        if (!file)
            return std::nullopt;
        journal.Files[i] = *file;
        ++next;
    }
    // The copies are made in order, the message's first; the commit follows them all.
    bool copiesWhole = true;
    // Stops at the first copy without a readable line. With two copies and only the message's line
    // present, the journal is still read, uncommitted, with the envelope's Copy empty.
    for (std::size_t i = 0; i < journal.FileCount() && copiesWhole; ++i) {
        if (journal.Files[i].Travel != TTravel::Copy)
            continue;
        auto value = valueOf(CopyKeys[i]);
        journal.Files[i].Copy = value ? IdentityOf(*value) : std::nullopt;
        copiesWhole = journal.Files[i].Copy.has_value();
        // Moves on only past a line that was read; a malformed copy line stays unread and fails
        // the count of lines below.
        next += copiesWhole;
    }
    // Either outcome is looked for only after a commit, and one excludes the other.
    if (copiesWhole && next < lines.size() && lines[next] == "commit") {
        journal.Committed = true;
        ++next;
        if (next < lines.size() && lines[next] == "placed") {
            journal.Placed = true;
            ++next;
        } else if (next < lines.size() && lines[next] == "abort") {
            journal.Aborted = true;
            ++next;
        }
    }
    // A line left over means an unknown, repeated or misplaced step. The names must be plain
    // because one with a delimiter could lead out of its folder.
    if (next != lines.size() || !IsPlainName(journal.Message) ||
        (!journal.Envelope.empty() && !IsPlainName(journal.Envelope)) || journal.Message == journal.Envelope)
        return std::nullopt;
    return journal;
}

bool IsPlainName(const std::string& name) {
#ifdef _WIN32
    // The length is given because the delimiters end in a null character, at which a plain literal
    // would stop.
    const std::string delimiters("/\\\0", 3);
#else
    const std::string delimiters("/\0", 2);
#endif
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(delimiters) == std::string::npos;
}

bool IsMoveToken(const std::string& token) {
    // The empty token is refused here, as the loop below would let it through.
    if (token.empty() || token.size() > 64)
        return false;
    for (char c : token) {
        if (HexDigit(c) < 0 && c != '-')
            return false;
    }
    return true;
}

} // namespace gryndle::platform
