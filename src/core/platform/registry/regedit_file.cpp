/*
 * Turns REGEDIT4 text into keys with typed values and writes such a set back as text. The parser
 * pulls lines through one cursor, which hex data also advances when it spans several lines, so the
 * line number in an error is that of the physical line. Any malformed line throws, and no partly
 * read file is returned. Values are held as raw bytes with a type number; the writer picks the
 * quoted, dword or hex form from those bytes. Key and value lookups share one comparison that
 * ignores ASCII case.
 */
#include "core/platform/registry/regedit_file.h"

#include "core/platform/errors.h"
#include "core/platform/registry/registry_store.h"
#include "core/platform/text/line_ends.h"

#include <algorithm>
#include <cstdio>

namespace gryndle::platform {

namespace {

// Folds ASCII letters only and ignores the locale, so bytes above 127 match only themselves.
char Folded(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Folded(a[i]) != Folded(b[i]))
            return false;
    }
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimmedBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the file line by line and tells where it stands for error messages.
class Parser {
public:
    Parser(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}

    TRegFile Parse() {
        TRegFile file;
        std::string_view line;
        // The first line is compared untrimmed: a blank or a comment ahead of the signature is
        // refused.
        if (!NextLine(line) || line != "REGEDIT4")
            Fail();
        TRegFileKey* key = nullptr;
        while (NextLine(line)) {
            line = TrimmedBlanks(line);
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[') {
                // Fewer than three characters means an empty path, "[]"; a "-" after the bracket
                // is the registry editor's notation for deleting a key, which is refused here.
                if (line.size() < 3 || line.back() != ']' || line[1] == '-')
                    Fail();
                // A header that repeats an earlier path gives that same key again, so its values
                // merge. The pointer is set anew at each header, the only place where parsing adds
                // keys, so it does not outlive a growth of the list.
                key = &file.ProvideKey(line.substr(1, line.size() - 2));
            } else if ((line.front() == '"' || line.front() == '@') && key != nullptr) {
                // Reached only after a header; a value line before the first one fails.
                key->SetValue(ParseValue(line));
            } else {
                Fail();
            }
        }
        return file;
    }

private:
    bool NextLine(std::string_view& line) {
        // The cursor ends one past the size when the last line has no LF, hence >= here. A text
        // that ends in LF yields no extra empty line.
        if (at_ >= text_.size())
            return false;
        std::size_t end = text_.find(LF, at_);
        if (end == std::string_view::npos)
            end = text_.size();
        line = text_.substr(at_, end - at_);
        at_ = end + 1;
        // Counted before the checks below, so that their failure names this line.
        ++lineNumber_;
        if (!line.empty() && line.back() == CR)
            line.remove_suffix(1);
        // One CR before the LF has been dropped already; a CR elsewhere or a zero byte means
        // damage. Quoted texts therefore hold no zero of their own.
        if (line.find('\0') != std::string_view::npos || line.find(CR) != std::string_view::npos)
            Fail();
        return true;
    }

    [[noreturn]] void Fail() const {
        throw ERegistryException("Settings file " + fileName_ + " is damaged at line " +
                                 std::to_string(std::max(lineNumber_, 1)));
    }

    // A quoted text with \\ and \" escapes; rest starts at the opening quote and
    // is left behind the closing one.
    std::string ParseQuoted(std::string_view& rest) const {
        std::string result;
        std::size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            if (rest[i] == '\\') {
                if (i + 1 >= rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"'))
                    Fail();
                // Steps onto the escaped character, so an escaped quote is added to the result and
                // does not end the loop.
                ++i;
            }
            result += rest[i];
        }
        if (i >= rest.size())
            Fail();
        rest.remove_prefix(i + 1);
        return result;
    }

    // Consumes the line from the left: name, "=", then a form chosen by its prefix. The prefixes
    // are matched in lower case only. "@" leaves the name empty, and so does a quoted empty name,
    // so both denote the same value.
    TRegFileValue ParseValue(std::string_view line) {
        TRegFileValue value;
        if (line.front() == '@')
            line.remove_prefix(1);
        else
            value.Name = ParseQuoted(line);
        line = TrimmedBlanks(line);
        if (line.empty() || line.front() != '=')
            Fail();
        line = TrimmedBlanks(line.substr(1));
        if (!line.empty() && line.front() == '"') {
            value.Type = regtype::String;
            // The data carries its terminating zero, which StandsPlainly requires before it writes
            // the text quoted again.
            value.Data = ParseQuoted(line) + '\0';
            if (!TrimmedBlanks(line).empty())
                Fail();
        } else if (line.substr(0, 6) == "dword:") {
            value.Type = regtype::DWord;
            value.Data = ParseDWord(line.substr(6));
        } else if (line.substr(0, 4) == "hex:") {
            value.Type = regtype::Binary;
            value.Data = ParseHexBytes(line.substr(4));
        } else if (line.substr(0, 4) == "hex(") {
            // The type digits start at index 4. In "hex(2):41,00" close is 5, giving one digit;
            // close 4 would mean none, and above 12 more than eight, which would overflow 32 bits.
            std::size_t close = line.find("):");
            if (close == std::string_view::npos || close == 4 || close > 12)
                Fail();
            std::uint32_t type = 0;
            for (char c : line.substr(4, close - 4)) {
                if (HexDigit(c) < 0)
                    Fail();
                type = type * 16 + static_cast<std::uint32_t>(HexDigit(c));
            }
            value.Type = type;
            value.Data = ParseHexBytes(line.substr(close + 2));
        } else {
            Fail();
        }
        return value;
    }

    std::string ParseDWord(std::string_view digits) const {
        digits = TrimmedBlanks(digits);
        if (digits.empty() || digits.size() > 8)
            Fail();
        std::uint32_t number = 0;
        for (char c : digits) {
            if (HexDigit(c) < 0)
                Fail();
            number = number * 16 + static_cast<std::uint32_t>(HexDigit(c));
        }
        // Stored lowest byte first whatever the machine's own order: "dword:0000000a", or the
        // shorter "dword:a", becomes 0a 00 00 00.
        std::string bytes(4, '\0');
        for (std::size_t i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        return bytes;
    }

    // Comma-separated byte pairs; a line ending in "\" goes on in the next line.
    std::string ParseHexBytes(std::string_view list) {
        std::string bytes;
        for (;;) {
            list = TrimmedBlanks(list);
            // The backslash is taken off before the pairs are read, but remembered, since it
            // decides both whether a trailing comma is allowed and whether another line is
            // fetched.
            bool continued = !list.empty() && list.back() == '\\';
            if (continued)
                list = TrimmedBlanks(list.substr(0, list.size() - 1));
            while (!list.empty()) {
                if (list.size() < 2 || HexDigit(list[0]) < 0 || HexDigit(list[1]) < 0)
                    Fail();
                bytes += static_cast<char>(HexDigit(list[0]) * 16 + HexDigit(list[1]));
                list = TrimmedBlanks(list.substr(2));
                if (!list.empty()) {
                    if (list.front() != ',')
                        Fail();
                    list = TrimmedBlanks(list.substr(1));
                    // A comma may end the list only before a continuation: "41,\" is accepted,
                    // "41," is not.
                    if (list.empty() && !continued)
                        Fail();
                }
            }
            if (!continued)
                return bytes;
            if (!NextLine(list))
                Fail();
        }
    }

    std::string_view text_;
    const std::string& fileName_;
    std::size_t at_ = 0;
    int lineNumber_ = 0;
};

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// A text stands plainly when it is one run of printable bytes and its terminating zero.
bool StandsPlainly(const TRegFileValue& value) {
    if (value.Type != regtype::String || value.Data.empty() || value.Data.back() != '\0')
        return false;
    // The last byte is the terminator and is skipped. A control byte, such as a line feed or an
    // inner zero, sends the value to the hex form, because it would break the line structure or be
    // refused on reading.
    for (std::size_t i = 0; i + 1 < value.Data.size(); ++i) {
        if (static_cast<unsigned char>(value.Data[i]) < 32)
            return false;
    }
    return true;
}

void AppendHex(std::string& out, const TRegFileValue& value) {
    char head[16];
    if (value.Type == regtype::Binary)
        std::snprintf(head, sizeof head, "hex:");
    else
        std::snprintf(head, sizeof head, "hex(%x):", static_cast<unsigned>(value.Type));
    out += head;
    // Wrapped as the registry editor wraps: about 80 columns, "\" and two blanks.
    std::size_t column = out.size() - out.rfind(LF);
    // A continuation line starts at column 2 and gains 3 per byte, so it breaks after 25 bytes, at
    // 77. No break follows the last byte, as a backslash there would make the parser read the next
    // line as data.
    for (std::size_t i = 0; i < value.Data.size(); ++i) {
        char pair[4];
        // Without the unsigned cast a byte like 0xff could widen to ffffffff and be cut to fit the
        // buffer.
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(value.Data[i]));
        out += pair;
        column += 2;
        if (i + 1 < value.Data.size()) {
            out += ',';
            ++column;
            if (column > 76) {
                out += '\\';
                out += CRLF;
                out += "  ";
                column = 2;
            }
        }
    }
}

} // namespace

const TRegFileValue* TRegFileKey::FindValue(std::string_view name) const {
    for (const TRegFileValue& value : Values) {
        if (SameName(value.Name, name))
            return &value;
    }
    return nullptr;
}

// A repeated name replaces type and data but keeps the first spelling and position, so the last
// assignment in a file wins.
void TRegFileKey::SetValue(TRegFileValue value) {
    for (TRegFileValue& existing : Values) {
        if (SameName(existing.Name, value.Name)) {
            existing.Type = value.Type;
            existing.Data = std::move(value.Data);
            return;
        }
    }
    Values.push_back(std::move(value));
}

TRegFileKey* TRegFile::FindKey(std::string_view path) {
    for (TRegFileKey& key : Keys) {
        if (SameName(key.Path, path))
            return &key;
    }
    return nullptr;
}

TRegFileKey& TRegFile::ProvideKey(std::string_view path) {
    if (TRegFileKey* key = FindKey(path))
        return *key;
    Keys.push_back(TRegFileKey{std::string(path), {}});
    return Keys.back();
}

// True also for a path that exists only as a parent of stored keys, where FindKey gives null. With
// "Soft\App" stored, "soft" is found, but "Sof" is not, because the next character is not a
// backslash.
bool TRegFile::HasKey(std::string_view path) const {
    for (const TRegFileKey& key : Keys) {
        if (SameName(key.Path, path) || (key.Path.size() > path.size() && key.Path[path.size()] == '\\' &&
                                         SameName(std::string_view(key.Path).substr(0, path.size()), path)))
            return true;
    }
    return false;
}

TRegFile ParseRegFile(std::string_view text, const std::string& fileName) {
    // The parser only borrows the text and the file name; the result holds its own copies.
    return Parser(text, fileName).Parse();
}

std::string FormatRegFile(const TRegFile& file) {
    std::string out = "REGEDIT4";
    out += CRLF;
    for (const TRegFileKey& key : file.Keys) {
        out += CRLF;
        out += "[" + key.Path + "]";
        out += CRLF;
        for (const TRegFileValue& value : key.Values) {
            if (value.Name.empty())
                out += '@';
            else
                AppendQuoted(out, value.Name);
            out += '=';
            if (StandsPlainly(value)) {
                // Drops the terminating zero, which ParseValue adds again.
                AppendQuoted(out, std::string_view(value.Data).substr(0, value.Data.size() - 1));
            } else if (value.Type == regtype::DWord && value.Data.size() == 4) {
                char digits[16];
                std::uint32_t number = 0;
                // Reverses ParseDWord: 0a 00 00 00 gives 0000000a. The unsigned cast keeps a high
                // byte from spreading ones over the bytes above it.
                for (std::size_t i = 0; i < 4; ++i)
                    number |= static_cast<std::uint32_t>(static_cast<unsigned char>(value.Data[i]))
                              << (8 * i);
                std::snprintf(digits, sizeof digits, "dword:%08x", number);
                out += digits;
            } else {
                // Also takes a dword whose data is not four bytes long, keeping its type number
                // and exact bytes.
                AppendHex(out, value);
            }
            out += CRLF;
        }
    }
    out += CRLF;
    return out;
}

} // namespace gryndle::platform
