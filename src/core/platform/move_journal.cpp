#include "core/platform/move_journal.h"

#include <string_view>
#include <vector>

namespace gryndle::platform {

namespace {

constexpr std::string_view Heading = "gryndle pair move";
const char* const Keys[] = {"from", "to", "message", "envelope"};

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

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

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
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
        return std::nullopt;
    return line.substr(key.size() + 1);
}

} // namespace

std::string JournalText(const TMoveJournal& journal) {
    const std::string* values[] = {&journal.SourceFolder, &journal.TargetFolder, &journal.Message,
                                   &journal.Envelope};
    std::string text(Heading);
    text += '\n';
    for (std::size_t i = 0; i < 4; ++i)
        text += std::string(Keys[i]) + " " + Hex(*values[i]) + "\n";
    return text + "token " + journal.Token + "\n";
}

std::optional<TMoveJournal> ParseJournal(const std::string& text) {
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1))
        lines.push_back(rest.substr(0, end));
    // A step line cut short was never flushed whole: the step did not happen.
    if (!rest.empty() && std::string_view(JournalCommitLine).substr(0, rest.size()) != rest &&
        std::string_view(JournalAbortLine).substr(0, rest.size()) != rest)
        return std::nullopt;
    if (lines.size() < 6 || lines[0] != Heading)
        return std::nullopt;
    TMoveJournal journal;
    std::string* values[] = {&journal.SourceFolder, &journal.TargetFolder, &journal.Message,
                             &journal.Envelope};
    for (std::size_t i = 0; i < 4; ++i) {
        auto value = ValueOf(lines[i + 1], Keys[i]);
        auto bytes = value ? Unhex(*value) : std::nullopt;
        if (!bytes || bytes->empty())
            return std::nullopt;
        *values[i] = std::move(*bytes);
    }
    auto token = ValueOf(lines[5], "token");
    if (!token || !IsMoveToken(std::string(*token)))
        return std::nullopt;
    journal.Token = *token;
    std::size_t next = 6;
    if (next < lines.size() && lines[next] == "commit") {
        journal.Committed = true;
        ++next;
        if (next < lines.size() && lines[next] == "abort") {
            journal.Aborted = true;
            ++next;
        }
    }
    if (next != lines.size() || !IsPlainName(journal.Message) || !IsPlainName(journal.Envelope))
        return std::nullopt;
    return journal;
}

bool IsPlainName(const std::string& name) {
#ifdef _WIN32
    const std::string delimiters("/\\\0", 3);
#else
    const std::string delimiters("/\0", 2);
#endif
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(delimiters) == std::string::npos;
}

bool IsMoveToken(const std::string& token) {
    if (token.empty() || token.size() > 64)
        return false;
    for (char c : token) {
        if (HexDigit(c) < 0 && c != '-')
            return false;
    }
    return true;
}

} // namespace gryndle::platform
