#include "core/review/message/message_pair.h"

#include "core/platform/text/code_page.h"
#include "core/platform/text/text_reader.h"
#include "core/review/message/declared_charset.h"
#include "core/support/strutils.h"

#include <algorithm>
#include <optional>

namespace gryndle {

namespace {

const std::string ReturnPathPrefix = "RETURN-PATH:";
const std::string RecipientPrefix = "RECIPIENT:";

bool Blank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// The lines of a text trimmed and cut to the limit, read without ever holding
// a whole long line.
class ShownLines {
public:
    ShownLines(platform::TTextLineReader& reader, const TShownLimits& limits)
        : reader_(reader), limits_(limits) {}

    // The next line; the view stays valid until the next call. False at the
    // end, and once the read budget is spent.
    bool Next(std::string_view& line) {
        std::string_view piece;
        bool goesOn = false;
        cut_ = false;
        if (OverBudget() || !reader_.ReadLinePiece(piece, goesOn))
            return false;
        folded_ = !piece.empty() && Blank(piece.front());
        offset_ = reader_.OffsetOf(piece);
        if (!goesOn) {
            line = TrimmedBlanks(piece);
            if (line.size() > limits_.LineLength) {
                kept_ = ShownLine(line, limits_);
                line = kept_;
                cut_ = true;
            }
            return true;
        }
        line = Assemble(piece, goesOn);
        return true;
    }

    // Whether the last line was cut, its view ending with the cut mark.
    bool Cut() const { return cut_; }
    // Whether the last line began with a blank: in a header, it continues the field before it.
    bool Folded() const { return folded_; }
    // Where the last line starts in the text.
    std::uint64_t Offset() const { return offset_; }
    // Whether reading stopped at the read budget with more of the text to come.
    bool RestNotRead() const { return restNotRead_; }

private:
    // A line that comes in pieces: its blanks skipped at the start, its first
    // LineLength bytes kept, the rest only looked at for anything but blanks.
    std::string_view Assemble(std::string_view piece, bool goesOn) {
        kept_.clear();
        beyond_.clear();
        for (;;) {
            if (!cut_) {
                if (kept_.empty()) {
                    auto text = std::find_if_not(piece.begin(), piece.end(), Blank);
                    piece.remove_prefix(static_cast<std::size_t>(text - piece.begin()));
                }
                std::size_t room = limits_.LineLength - kept_.size();
                kept_.append(piece.substr(0, room));
                piece.remove_prefix(std::min(room, piece.size()));
                cut_ = std::any_of(piece.begin(), piece.end(), [](char c) { return !Blank(c); });
            }
            // The bytes after the cut tell whether it falls inside a character.
            beyond_.append(piece.substr(0, BeyondBytes - beyond_.size()));
            if (!goesOn || OverBudget() || !reader_.ReadLinePiece(piece, goesOn))
                break;
        }
        if (cut_) {
            const std::size_t kept = kept_.size();
            kept_ += beyond_;
            kept_.resize(platform::WholeCharactersLength(kept_, kept));
            kept_ += limits_.CutMark;
            return kept_;
        }
        return TrimmedBlanks(kept_);
    }

    bool OverBudget() {
        if (reader_.ReadUpTo() < limits_.ReadBudget)
            return false;
        restNotRead_ = true;
        return true;
    }

    platform::TTextLineReader& reader_;
    const TShownLimits& limits_;
    // Of a UTF-8 sequence, at most three bytes follow its first.
    static constexpr std::size_t BeyondBytes = 3;

    std::string kept_;
    std::string beyond_;
    bool cut_ = false;
    bool folded_ = false;
    std::uint64_t offset_ = 0;
    bool restNotRead_ = false;
};

void PickHeaderLine(TMessageContent& content, std::string_view line) {
    if (line.empty())
        return;
    // One look at the first letter spares the other prefixes on every line of a huge header.
    switch (UpperAsciiChar(line.front())) {
    case 'S':
        if (StartsWithUpper(line, "SUBJECT:"))
            content.Subject = line;
        break;
    case 'T':
        if (StartsWithUpper(line, "TO:"))
            content.To = line;
        break;
    case 'F':
        if (StartsWithUpper(line, "FROM:"))
            content.From = line;
        break;
    case 'X':
        if (StartsWithUpper(line, "X-ANTIRELAY:"))
            content.AntiRelay = line;
        break;
    default:
        break;
    }
}

// Appends a blank and the text of a line to an envelope caption; false, with
// the caption cut and marked, once it has grown longer than a line is kept or
// takes a line that was cut itself.
bool AppendToCaption(std::string& caption, std::string_view text, bool textCut, const TShownLimits& limits) {
    if (textCut)
        text.remove_suffix(limits.CutMark.size());
    caption += ' ';
    caption += text;
    if (caption.size() <= limits.LineLength && !textCut)
        return true;
    caption.resize(platform::WholeCharactersLength(caption, limits.LineLength));
    caption += limits.CutMark;
    return false;
}

} // namespace

std::string NotReadLine(const TShownLimits& limits) {
    return limits.CutMark + " The rest of the file was not read: it goes on beyond " +
           std::to_string(limits.ReadBudget >> 20) + " MB.";
}

std::string ShownLine(std::string_view line, const TShownLimits& limits) {
    if (line.size() <= limits.LineLength)
        return std::string(line);
    // Cut at a whole character: half a double-byte one would show as another.
    std::string shown(line.substr(0, platform::WholeCharactersLength(line, limits.LineLength)));
    shown += limits.CutMark;
    return shown;
}

namespace {

TMessageContent ReadMessage(platform::TTextLineReader& reader, const TShownLimits& limits) {
    TMessageContent content;
    ShownLines lines(reader, limits);
    TDeclaredCharsetFinder charset;
    std::optional<std::uint64_t> bodyStart;
    std::string_view line;
    bool inHeader = true;
    bool headerCut = false;
    std::size_t headerBytes = 0;
    bool bodyFull = false;
    while (lines.Next(line)) {
        if (!inHeader) {
            bodyFull = content.BodyLines.size() == MaxBodyLines;
            if (bodyFull)
                break;
            content.BodyLines.emplace_back(line);
            if (!bodyStart)
                bodyStart = lines.Offset();
            charset.BodyLine(line, lines.Folded(), lines.Offset() - *bodyStart);
            continue;
        }
        charset.HeaderLine(line, lines.Folded());
        if (line.empty())
            inHeader = false;
        PickHeaderLine(content, line);
        bool fits = content.HeaderLines.size() < limits.HeaderLines &&
                    headerBytes + line.size() <= limits.HeaderBytes;
        if (line.empty() || (!headerCut && fits)) {
            content.HeaderLines.emplace_back(line);
            headerBytes += line.size();
        } else if (!headerCut) {
            // One line marks all that the header pane leaves out.
            content.HeaderLines.push_back(limits.CutMark);
            headerCut = true;
        }
    }
    if (lines.RestNotRead() && !bodyFull) {
        content.RestNotRead = true;
        (inHeader ? content.HeaderLines : content.BodyLines).push_back(NotReadLine(limits));
    }
    content.DeclaredCharset = charset.Charset();
    return content;
}

TEnvelope ReadEnvelope(platform::TTextLineReader& reader, const TShownLimits& limits) {
    TEnvelope envelope;
    ShownLines lines(reader, limits);
    std::string_view line;
    // A full sender caption only stops its own growth: the sender is the
    // outsider's to choose, and must not hide the recipients behind it.
    bool senderFull = false;
    while (lines.Next(line)) {
        if (StartsWithUpper(line, ReturnPathPrefix)) {
            line.remove_prefix(ReturnPathPrefix.size());
            if (!senderFull)
                senderFull = !AppendToCaption(envelope.SMTPFrom, line, lines.Cut(), limits);
        }
        if (StartsWithUpper(line, RecipientPrefix)) {
            line.remove_prefix(RecipientPrefix.size());
            if (!AppendToCaption(envelope.SMTPTo, line, lines.Cut(), limits))
                break;
        }
    }
    if (lines.RestNotRead()) {
        envelope.RestNotRead = true;
        envelope.SMTPTo += ' ' + NotReadLine(limits);
    }
    return envelope;
}

} // namespace

TMessageContent ReadMessageFile(const std::string& path, const TShownLimits& limits) {
    platform::TTextLineReader reader(path, limits.BlockSize);
    return ReadMessage(reader, limits);
}

TMessageContent ReadMessageText(std::string_view text, const TShownLimits& limits) {
    platform::TTextLineReader reader(text, limits.BlockSize);
    return ReadMessage(reader, limits);
}

TEnvelope ReadEnvelopeFile(const std::string& path, const TShownLimits& limits) {
    platform::TTextLineReader reader(path, limits.BlockSize);
    return ReadEnvelope(reader, limits);
}

TEnvelope ReadEnvelopeText(std::string_view text, const TShownLimits& limits) {
    platform::TTextLineReader reader(text, limits.BlockSize);
    return ReadEnvelope(reader, limits);
}

} // namespace gryndle
