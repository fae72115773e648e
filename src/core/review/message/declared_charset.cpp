#include "core/review/message/declared_charset.h"

#include "core/support/strutils.h"

#include <cstddef>

namespace gryndle {

namespace {

constexpr std::string_view ContentTypePrefix = "CONTENT-TYPE:";
// Of a field kept while its folded lines come: a sound Content-Type is a line or two.
constexpr std::size_t ContentTypeLength = 4096;
// No charset registered is longer; a longer name is no charset.
constexpr std::size_t CharsetLength = 64;

bool IsCharsetChar(char c) {
    // RFC 2978 charset names: letters, digits and a few marks, nothing a name lookup would take apart.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'+-^_`{}~.:").find(c) != std::string_view::npos;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimmedSpace(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The parameter's value at the start of text: a quoted string or a token.
std::string ParameterValue(std::string_view text) {
    std::string value;
    if (!text.empty() && text.front() == '"') {
        for (std::size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] == '\\' && i + 1 < text.size())
                ++i;
            value += text[i];
        }
        return std::string(TrimmedSpace(value));
    }
    std::size_t end = 0;
    while (end < text.size() && text[end] != ';' && !IsBlank(text[end]) && text[end] != '(')
        ++end;
    return std::string(text.substr(0, end));
}

} // namespace

std::string CharsetParameter(std::string_view contentType) {
    // Parameters follow the media type, each after a semicolon outside a quoted string.
    bool quoted = false;
    for (std::size_t i = 0; i < contentType.size(); ++i) {
        const char c = contentType[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && quoted) {
            ++i;
        } else if (c == ';' && !quoted) {
            std::string_view parameter = TrimmedSpace(contentType.substr(i + 1));
            const std::size_t equals = parameter.find('=');
            if (equals == std::string_view::npos)
                continue;
            if (UpperAscii(std::string(TrimmedSpace(parameter.substr(0, equals)))) != "CHARSET")
                continue;
            std::string value = ParameterValue(TrimmedSpace(parameter.substr(equals + 1)));
            if (value.empty() || value.size() > CharsetLength)
                return {};
            for (char v : value) {
                if (!IsCharsetChar(v))
                    return {};
            }
            return value;
        }
    }
    return {};
}

void TDeclaredCharsetFinder::HeaderLine(std::string_view line, bool folded) {
    Line(TPlace::Header, line, folded);
    if (line.empty()) {
        EndField();
        headerEnded_ = true;
    }
}

void TDeclaredCharsetFinder::BodyLine(std::string_view line, bool folded, std::uint64_t offset) {
    if (!headerEnded_) {
        EndField();
        headerEnded_ = true;
    }
    if (bodyEnded_ || ++bodyLines_ > BodyLinesSearched || offset >= BodyBytesSearched) {
        EndField();
        bodyEnded_ = true;
        return;
    }
    Line(TPlace::Body, line, folded);
}

void TDeclaredCharsetFinder::Line(TPlace place, std::string_view line, bool folded) {
    if (folded && inContentType_ && fieldPlace_ == place) {
        if (contentType_.size() < ContentTypeLength)
            contentType_.append(" ").append(line.substr(0, ContentTypeLength - contentType_.size()));
        return;
    }
    EndField();
    if (folded || !StartsWithUpper(line, ContentTypePrefix))
        return;
    inContentType_ = true;
    fieldPlace_ = place;
    contentType_.assign(line.substr(ContentTypePrefix.size(), ContentTypeLength));
}

void TDeclaredCharsetFinder::EndField() {
    if (!inContentType_)
        return;
    inContentType_ = false;
    const std::string charset = CharsetParameter(contentType_);
    if (fieldPlace_ == TPlace::Header) {
        // Of several lines of one field the last counts, as for the picked lines.
        headerCharset_ = charset;
    } else if (partCharset_.empty() && !charset.empty() &&
               StartsWithUpper(TrimmedSpace(contentType_), "TEXT/")) {
        partCharset_ = charset;
    }
    contentType_.clear();
}

bool TDeclaredCharsetFinder::Settled() const {
    return headerEnded_ && !inContentType_ &&
           (bodyEnded_ || !headerCharset_.empty() || !partCharset_.empty());
}

std::string TDeclaredCharsetFinder::Charset() const {
    if (inContentType_) {
        TDeclaredCharsetFinder ended = *this;
        ended.EndField();
        return ended.Charset();
    }
    return !headerCharset_.empty() ? headerCharset_ : partCharset_;
}

} // namespace gryndle
