// The text and path helpers over any bytes: the properties each one promises.

#include "core/platform/files/logical_folder.h"
#include "core/support/name_codec.h"
#include "core/support/pathutils.h"
#include "core/support/strutils.h"
#include "fuzz_check.h"

#include <cstdint>
#include <string>

using namespace gryndle;

// The first byte picks the width, 0 to 99, and the rest is the text, split at the first '|': the
// byte 65 and then "ab|cd" give width 65, first "ab" and second "cd".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int width = data[0] % 100;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = text.find('|');
    const std::string first = text.substr(0, cut);
    // Without a '|' the cut is npos, and npos + 1 would wrap to 0 and copy the whole text into
    // second.
    const std::string second = cut == std::string::npos ? std::string() : text.substr(cut + 1);

    std::string fitted = FitPath(width, first);
    FUZZ_CHECK(fitted.size() >= static_cast<std::size_t>(width));
    if (first.size() > static_cast<std::size_t>(width))
        FUZZ_CHECK(fitted.size() == static_cast<std::size_t>(width) || width < 4);
    else
        FUZZ_CHECK(fitted.substr(0, first.size()) == first);

    std::string clean = CleanUpper(first);
    for (char c : clean)
        FUZZ_CHECK(c >= 32 && c <= 126 && !(c >= 'a' && c <= 'z'));

    std::string trimmed = TrimBlanks(first);
    FUZZ_CHECK(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > 32 &&
                                   static_cast<unsigned char>(trimmed.back()) > 32));
    FUZZ_CHECK(first.find(trimmed) != std::string::npos);

    std::string forced = ForceExt(first, second);
    std::string extension = !second.empty() && second.front() == '.' ? second.substr(1) : second;
    // The size goes first, since the next two checks subtract from it and would wrap on a shorter
    // result.
    FUZZ_CHECK(forced.size() >= extension.size() + 1);
    FUZZ_CHECK(forced.compare(forced.size() - extension.size(), extension.size(), extension) == 0);
    FUZZ_CHECK(forced[forced.size() - extension.size() - 1] == '.');

    std::size_t last = LastPos(second, first);
    // LastPos counts from 1 and gives 0 for no match: "a" in "banana" gives 6. An empty needle
    // needs its own case, because rfind finds it at the end.
    if (second.empty() || first.empty())
        FUZZ_CHECK(last == 0);
    else
        FUZZ_CHECK(last == (first.rfind(second) == std::string::npos ? 0 : first.rfind(second) + 1));

    FUZZ_CHECK(BytesFromWide(WideFromBytes(text)) == text);

#ifndef _WIN32
    const std::string lexical = platform::LexicalPath("/" + second, first);
    FUZZ_CHECK(lexical.front() == '/');
    FUZZ_CHECK(lexical == "/" || lexical.back() != '/');
    // The added slash lets a trailing "/.." show up as "/../"; the root is let through because it
    // would become "//".
    for (const char* part : {"//", "/./", "/../"})
        FUZZ_CHECK(lexical == "/" || (lexical + "/").find(part) == std::string::npos);
    FUZZ_CHECK(platform::LexicalPath("/", lexical) == lexical);
#endif
    return 0;
}
