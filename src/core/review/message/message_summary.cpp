#include "core/review/message/message_summary.h"

#include "core/platform/errors.h"
#include "core/platform/text/code_page.h"
#include "core/platform/text/text_reader.h"
#include "core/review/message/declared_charset.h"
#include "core/review/message/envelope_name.h"
#include "core/support/pathutils.h"
#include "core/support/strutils.h"

#include <algorithm>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace gryndle {

std::optional<TMessageStamp> ReadMessageStamp(const std::string& path) {
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    const std::uint64_t ticks =
        (std::uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // Windows counts 100 ns ticks from 1601; 11644473600 seconds lie between it and 1970.
    return TMessageStamp{(std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                         static_cast<std::int64_t>(ticks / 10000000) - 11644473600LL};
#else
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return TMessageStamp{static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtime)};
#endif
}

platform::TLocalTime LocalTimeAt(std::int64_t secondsSinceEpoch) {
    const auto time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
#ifdef _WIN32
    // The C runtime on Windows keeps localtime's result per thread.
    const std::tm* converted = std::localtime(&time);
    if (converted == nullptr)
        return {};
    local = *converted;
#else
    if (localtime_r(&time, &local) == nullptr)
        return {};
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

namespace {

bool Blank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Lines read as far as a budget of bytes, each kept to a bounded start, so
// that neither a huge line nor a huge file is ever held or read whole.
class BoundedLines {
public:
    BoundedLines(platform::TTextLineReader& reader, std::size_t budget, std::size_t keep)
        : reader_(reader), budget_(budget), keep_(keep) {}

    // The next line as read (untrimmed), its first keep bytes; cut tells that
    // more followed. False at the end of the text or of the budget.
    bool Next(std::string& line, bool& cut) {
        if (reader_.ReadUpTo() > budget_)
            return false;
        std::string_view piece;
        bool goesOn = false;
        if (!reader_.ReadLinePiece(piece, goesOn))
            return false;
        offset_ = reader_.OffsetOf(piece);
        line.assign(piece.substr(0, keep_));
        cut = piece.size() > keep_;
        while (goesOn && reader_.ReadUpTo() <= budget_ && reader_.ReadLinePiece(piece, goesOn)) {
            std::size_t room = keep_ - std::min(keep_, line.size());
            line.append(piece.substr(0, room));
            cut = cut || piece.size() > room;
        }
        // A line left unfinished at the end of the budget is cut as well.
        cut = cut || goesOn;
        return true;
    }

    // Where the last line starts in the text.
    std::uint64_t Offset() const { return offset_; }

private:
    platform::TTextLineReader& reader_;
    std::size_t budget_;
    std::size_t keep_;
    std::uint64_t offset_ = 0;
};

// Appends a piece of a header value, keeping the value to the limit.
void AppendValue(std::string& value, bool& valueCut, std::string_view text, bool textCut,
                 const TSummaryLimits& limits) {
    if (valueCut)
        return;
    if (!value.empty() && !text.empty())
        value += ' ';
    value += text;
    if (value.size() > limits.ValueLength || textCut) {
        // At a whole character: half of one would make the whole value read in another charset.
        value.resize(platform::WholeCharactersLength(value, limits.ValueLength));
        value += limits.CutMark;
        valueCut = true;
    }
}

// The text after a field's prefix, trimmed.
std::string_view ValueAfter(std::string_view trimmed, std::size_t prefixLength) {
    return TrimmedBlanks(trimmed.substr(prefixLength));
}

struct HeaderValues {
    std::string Subject;
    std::string From;
    std::string To;
    TDeclaredCharsetFinder Charset;
};

HeaderValues ReadHeader(platform::TTextLineReader& reader, const TSummaryLimits& limits) {
    HeaderValues values;
    // Enough of a line for its field name, the blanks after it and a whole value.
    BoundedLines lines(reader, limits.HeaderBytes, limits.ValueLength + 64);
    std::string line;
    bool cut = false;
    std::string* current = nullptr;
    bool currentCut = false;
    while (lines.Next(line, cut)) {
        std::string_view trimmed = TrimmedBlanks(line);
        values.Charset.HeaderLine(trimmed, !line.empty() && Blank(line.front()));
        if (trimmed.empty())
            break;
        if (Blank(line.front())) {
            // A folded line continues the field before it.
            if (current != nullptr)
                AppendValue(*current, currentCut, trimmed, cut, limits);
            continue;
        }
        current = nullptr;
        for (auto [prefix, value] : {std::pair{std::string_view("SUBJECT:"), &values.Subject},
                                     std::pair{std::string_view("FROM:"), &values.From},
                                     std::pair{std::string_view("TO:"), &values.To}}) {
            if (!StartsWithUpper(trimmed, prefix))
                continue;
            // Of several lines of one field the last counts, as on the display.
            current = value;
            current->clear();
            currentCut = false;
            AppendValue(*current, currentCut, ValueAfter(trimmed, prefix.size()), cut, limits);
            break;
        }
    }
    return values;
}

bool HoldsEightBitBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Where the header declares no charset and a value needs one, the first text
// part's is looked for in the body, as far as the finder looks.
void ReadBodyCharset(platform::TTextLineReader& reader, HeaderValues& values, const TSummaryLimits& limits) {
    if (values.Charset.Settled() || !(HoldsEightBitBytes(values.Subject) || HoldsEightBitBytes(values.From) ||
                                      HoldsEightBitBytes(values.To)))
        return;
    BoundedLines lines(reader, reader.ReadUpTo() + TDeclaredCharsetFinder::BodyBytesSearched,
                       limits.ValueLength + 64);
    std::string line;
    bool cut = false;
    std::optional<std::uint64_t> bodyStart;
    while (!values.Charset.Settled() && lines.Next(line, cut)) {
        if (!bodyStart)
            bodyStart = lines.Offset();
        values.Charset.BodyLine(TrimmedBlanks(line), !line.empty() && Blank(line.front()),
                                lines.Offset() - *bodyStart);
    }
}

struct EnvelopeValues {
    std::string Sender;
    std::string Recipient;
};

EnvelopeValues ReadEnvelope(platform::TTextLineReader& reader, const TSummaryLimits& limits) {
    EnvelopeValues values;
    BoundedLines lines(reader, limits.EnvelopeBytes, limits.ValueLength + 64);
    std::string line;
    bool cut = false;
    bool senderFound = false;
    bool recipientFound = false;
    while (!(senderFound && recipientFound) && lines.Next(line, cut)) {
        std::string_view trimmed = TrimmedBlanks(line);
        bool valueCut = false;
        if (!senderFound && StartsWithUpper(trimmed, "RETURN-PATH:")) {
            AppendValue(values.Sender, valueCut, ValueAfter(trimmed, 12), cut, limits);
            senderFound = true;
        } else if (!recipientFound && StartsWithUpper(trimmed, "RECIPIENT:")) {
            AppendValue(values.Recipient, valueCut, ValueAfter(trimmed, 10), cut, limits);
            recipientFound = true;
        }
    }
    return values;
}

TMessageSummary Summarize(const HeaderValues& header, const std::optional<EnvelopeValues>& envelope) {
    TMessageSummary summary;
    summary.Subject = header.Subject;
    summary.DeclaredCharset = header.Charset.Charset();
    summary.HasEnvelope = envelope.has_value();
    summary.Sender = envelope && !envelope->Sender.empty() ? envelope->Sender : header.From;
    summary.FirstRecipient = envelope && !envelope->Recipient.empty() ? envelope->Recipient : header.To;
    return summary;
}

} // namespace

TMessageSummary ReadMessageSummary(const std::string& folder, const std::string& name,
                                   const TSummaryLimits& limits) {
    const std::string prefix = WithTrailingBackslash(folder);
    HeaderValues header;
    try {
        platform::TTextLineReader reader(prefix + name, limits.BlockSize);
        header = ReadHeader(reader, limits);
        ReadBodyCharset(reader, header, limits);
    } catch (const EInOutError& error) {
        TMessageSummary unread;
        unread.Error = error.what();
        return unread;
    }
    std::optional<EnvelopeValues> envelope;
    try {
        platform::TTextLineReader reader(prefix + EnvelopeName(prefix, name), limits.BlockSize);
        envelope = ReadEnvelope(reader, limits);
    } catch (const EInOutError&) {
        // No envelope to read (missing, a folder, no right): the header stands in for it.
        envelope.reset();
    }
    return Summarize(header, envelope);
}

TMessageSummary SummarizeMessage(std::string_view message, std::optional<std::string_view> envelope,
                                 const TSummaryLimits& limits) {
    platform::TTextLineReader messageReader(message, limits.BlockSize);
    HeaderValues header = ReadHeader(messageReader, limits);
    ReadBodyCharset(messageReader, header, limits);
    std::optional<EnvelopeValues> envelopeValues;
    if (envelope) {
        platform::TTextLineReader envelopeReader(*envelope, limits.BlockSize);
        envelopeValues = ReadEnvelope(envelopeReader, limits);
    }
    return Summarize(header, envelopeValues);
}

} // namespace gryndle
