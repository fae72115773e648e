#pragma once
// The charset a message declares for its text: the charset parameter of its
// Content-Type field, or, where the header declares none, that of its first
// text part. Mail written in a national charset without encoded words (raw
// EUC-KR, GB2312, ISO-8859-9 subjects) is read in it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gryndle {

// The charset parameter of a Content-Type value (text/plain; charset="EUC-KR"),
// as written; empty when it has none or names none a decoder could look up.
std::string CharsetParameter(std::string_view contentType);

// Takes the lines of a message in reading order and keeps the charset they
// declare. The first text part is looked for where the display reads the
// body, among its first 100 lines, and within its first 64 KB, so that every
// reader of a message finds the same charset in it.
class TDeclaredCharsetFinder {
public:
    static constexpr std::size_t BodyLinesSearched = 100;
    static constexpr std::uint64_t BodyBytesSearched = 64 * 1024;

    // A trimmed line; folded tells that it began with a blank, so continues the field before it.
    void HeaderLine(std::string_view line, bool folded);
    // A trimmed body line that starts offset bytes into the body: the headers of its parts lie among them.
    void BodyLine(std::string_view line, bool folded, std::uint64_t offset);
    // Whether lines read on can no longer change the charset.
    bool Settled() const;
    // The header's charset, else the first text part's; empty when none is declared.
    std::string Charset() const;

private:
    enum class TPlace { Header, Body };
    void Line(TPlace place, std::string_view line, bool folded);
    void EndField();

    TPlace fieldPlace_ = TPlace::Header;
    bool inContentType_ = false;
    std::string contentType_;
    std::string headerCharset_;
    std::string partCharset_;
    bool headerEnded_ = false;
    std::size_t bodyLines_ = 0;
    bool bodyEnded_ = false;
};

} // namespace gryndle
