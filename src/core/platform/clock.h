#pragma once
// The local date and time, and their formatting under the user's regional
// settings in the manner of FormatDateTime.

#include <array>
#include <string>
#include <string_view>

namespace gryndle::platform {

struct TLocalTime {
    int Year = 0;
    int Month = 1; // 1..12
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// Now, in the local time zone, to the second.
TLocalTime Now();

// The parts of the user's regional settings that dates and times are written with.
struct TRegionalFormat {
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};

// The user's settings; the defaults above for whatever is not set, and for a
// separator that is not a single ASCII character.
TRegionalFormat UserRegionalFormat();

// The separator that a C library date or time format (D_FMT, T_FMT) puts
// between its first two fields; fallback where there is none or where it is not
// a single ASCII character ("%Y年%m月%d日" gives fallback).
char SeparatorInFormat(std::string_view format, char fallback);

// Formats with the elements dd, mmm, yyyy, hh, nn, ss (letters in any case), "/"
// (the date separator) and ":" (the time separator); other characters stand as they are.
std::string FormatDateTime(std::string_view pattern, const TLocalTime& time, const TRegionalFormat& format);

} // namespace gryndle::platform
