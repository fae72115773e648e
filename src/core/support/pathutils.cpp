#include "core/support/pathutils.h"

#include "core/platform/files/files.h"
#include "core/platform/text/code_page.h"
#include "core/support/strutils.h"

namespace gryndle {

using platform::PathDelim;

namespace {

// The head of a path that FitPath keeps: the drive and its delimiter on Windows,
// the root slash elsewhere.
#ifdef _WIN32
constexpr std::size_t RootLength = 3;
#else
constexpr std::size_t RootLength = 1;
#endif

const std::string Ellipsis = "...";

// 1-based position of the last delimiter of a path, or 0; the second byte of a
// double-byte character is none.
std::size_t LastDelimiterPos(std::string_view path) {
    for (std::size_t at = path.rfind(PathDelim); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : path.rfind(PathDelim, at - 1))
        if (platform::EndsInCharacter(path.substr(0, at + 1), PathDelim))
            return at + 1;
    return 0;
}

} // namespace

std::string WithTrailingBackslash(std::string_view path) {
    std::string result(path);
    if (!result.empty() && !platform::EndsInCharacter(result, PathDelim))
        result += PathDelim;
    return result;
}

std::string ForceExt(std::string_view name, std::string_view ext) {
    if (!ext.empty() && ext.front() == '.')
        ext.remove_prefix(1);
    std::size_t dot = LastPos(".", name);
    std::size_t delimiter = LastDelimiterPos(name);
    std::string result(name);
    if (dot != 0 && dot > delimiter) {
        result.resize(dot);
    } else {
        while (!result.empty() && result.back() == ' ')
            result.pop_back();
        result += '.';
    }
    result += ext;
    return result;
}

int CountBackslashes(std::string_view text) {
    int count = 0;
    std::size_t from = 0;
    for (std::size_t at = text.find(PathDelim); at != std::string_view::npos;
         at = text.find(PathDelim, from)) {
        // The second byte of a double-byte character is no delimiter.
        if (platform::EndsInCharacter(text.substr(0, at + 1), PathDelim)) {
            ++count;
            text = text.substr(at + 1, 255);
            from = 0;
        } else {
            from = at + 1;
        }
    }
    return count;
}

std::string FitPath(int width, std::string_view path) {
    std::string result(path);
    if (width >= 0 && path.size() > static_cast<std::size_t>(width)) {
        // The tail keeps as many characters as let the abbreviation fit the width.
        int tailLength = width - static_cast<int>(RootLength + Ellipsis.size());
        result = std::string(path.substr(0, RootLength)) + Ellipsis + RightChars(path, tailLength);
        std::size_t tailStart = RootLength + Ellipsis.size();
        if (result.size() > tailStart && result[tailStart] != PathDelim && CountBackslashes(result) >= 2) {
            std::size_t nextDelimiter = result.find(PathDelim, tailStart + 1);
            if (nextDelimiter != std::string::npos)
                result.erase(tailStart, nextDelimiter - tailStart);
        }
    }
    if (width > 0 && result.size() < static_cast<std::size_t>(width))
        result.append(static_cast<std::size_t>(width) - result.size(), ' ');
    return result;
}

} // namespace gryndle
