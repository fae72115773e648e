#include "core/platform/clock.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace gryndle::platform {

namespace {

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// How many times c repeats at the start of text, ignoring letter case.
std::size_t RunLength(std::string_view text, char c) {
    std::size_t n = 0;
    while (n < text.size() && std::tolower(static_cast<unsigned char>(text[n])) == c)
        ++n;
    return n;
}

// A separator from the regional settings: its first character where that is a
// single ASCII one. A byte from 128 up begins a character of one or more bytes
// (under ja_JP the first byte of "年"), which the one-byte separator cannot hold.
char AsciiSeparator(char first, char fallback) {
    return first != '\0' && static_cast<unsigned char>(first) < 0x80 ? first : fallback;
}

} // namespace

char SeparatorInFormat(std::string_view format, char fallback) {
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] == '%') {
            // A conversion: "%" with an optional E or O modifier and its letter.
            if (at + 1 < format.size() && (format[at + 1] == 'E' || format[at + 1] == 'O'))
                ++at;
            ++at;
            if (at >= format.size() || static_cast<unsigned char>(format[at]) >= 0x80)
                return fallback;
            continue;
        }
        if (format[at] != ' ')
            return AsciiSeparator(format[at], fallback);
    }
    return fallback;
}

TLocalTime Now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The C runtime on Windows keeps localtime's result per thread.
    local = *std::localtime(&now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

TRegionalFormat UserRegionalFormat() {
    TRegionalFormat format;
#ifdef _WIN32
    char text[128];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, text, sizeof text) > 1)
        format.DateSeparator = AsciiSeparator(text[0], format.DateSeparator);
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, text, sizeof text) > 1)
        format.TimeSeparator = AsciiSeparator(text[0], format.TimeSeparator);
    for (int month = 0; month < 12; ++month) {
        if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + month, text, sizeof text) > 1)
            format.ShortMonthNames[month] = text;
    }
#else
    // The user's LC_TIME, read without changing the process's own locale.
    locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return format;
    const char* dateFormat = nl_langinfo_l(D_FMT, user);
    const char* timeFormat = nl_langinfo_l(T_FMT, user);
    if (dateFormat != nullptr)
        format.DateSeparator = SeparatorInFormat(dateFormat, format.DateSeparator);
    if (timeFormat != nullptr)
        format.TimeSeparator = SeparatorInFormat(timeFormat, format.TimeSeparator);
    for (int month = 0; month < 12; ++month) {
        const char* name = nl_langinfo_l(ABMON_1 + month, user);
        if (name != nullptr && name[0] != '\0')
            format.ShortMonthNames[month] = name;
    }
    freelocale(user);
#endif
    return format;
}

std::string FormatDateTime(std::string_view pattern, const TLocalTime& time, const TRegionalFormat& format) {
    std::string result;
    while (!pattern.empty()) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern.front())));
        std::size_t run = RunLength(pattern, c);
        if (c == 'd' && run >= 2) {
            result += TwoDigits(time.Day);
            run = 2;
        } else if (c == 'm' && run >= 3) {
            result += format.ShortMonthNames[static_cast<std::size_t>(time.Month - 1) % 12];
            run = 3;
        } else if (c == 'y' && run >= 4) {
            char year[16];
            std::snprintf(year, sizeof year, "%04d", time.Year);
            result += year;
            run = 4;
        } else if (c == 'h' && run >= 2) {
            result += TwoDigits(time.Hour);
            run = 2;
        } else if (c == 'n' && run >= 2) {
            result += TwoDigits(time.Minute);
            run = 2;
        } else if (c == 's' && run >= 2) {
            result += TwoDigits(time.Second);
            run = 2;
        } else if (c == '/') {
            result += format.DateSeparator;
            run = 1;
        } else if (c == ':') {
            result += format.TimeSeparator;
            run = 1;
        } else {
            result += pattern.front();
            run = 1;
        }
        pattern.remove_prefix(run);
    }
    return result;
}

} // namespace gryndle::platform
