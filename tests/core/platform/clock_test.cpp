/*
 * Checks how date and time separators are taken from a locale's format strings, first on bare
 * strings and then through a real locale. The second test compiles a Japanese locale into a
 * temporary folder, points the environment at it with ScopedVariable and reads the regional format
 * from there. It is skipped where the locale cannot be built.
 */
#include "core/platform/clock.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace gryndle::platform {
namespace {

TEST(SeparatorInFormat, TakesOnlyASingleAsciiCharacterBetweenTheFirstFields) {
    struct Case {
        const char* format;
        char separator; // '#' is the fallback
    };
    // A modifier as in %Od is passed over, and a blank after the dot does no harm, but a blank
    // alone gives the fallback. The formats that break off early check that reading stops at the
    // string's end.
    const Case cases[] = {
        {"%d.%m.%Y", '.'},
        {"%m/%d/%y", '/'},
        {"%Y-%m-%d", '-'},
        {"%H:%M:%S", ':'},
        {"%Od.%m.%Y", '.'},
        {"%d. %m. %Y", '.'},
        {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", '#'}, // ja_JP's D_FMT: "年", three bytes
        {"%H\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92", '#'}, // ja_JP's T_FMT: "時"
        {"%d\xb7%m", '#'},                                   // an 8-bit character
        {"%d %m %Y", '#'},
        {"%T", '#'},
        {"%", '#'},
        {"%\xe5\xb9\xb4", '#'},
        {"", '#'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeparatorInFormat(c.format, '#'), c.separator) << c.format;
}

#ifndef _WIN32
// Sets an environment variable for the scope and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // Copied into a string, since setenv may invalidate the pointer that getenv returned. An
        // empty old_ means the variable was not set, and the destructor then removes it.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserRegionalFormat, FallsBackToTheDefaultSeparatorsUnderJapanese) {
    testkit::TempDir dir;
    const std::string command = "localedef -i ja_JP -f UTF-8 '" + dir / "ja_JP.UTF-8" + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "no localedef or no ja_JP source here";
    ScopedVariable path("LOCPATH", dir.Path());
    ScopedVariable all("LC_ALL", "ja_JP.UTF-8");
    TRegionalFormat format = UserRegionalFormat();
    EXPECT_EQ(format.DateSeparator, '/');
    EXPECT_EQ(format.TimeSeparator, ':');
    // The separators above equal the defaults and would also match if the locale had failed to
    // load; the Japanese month name proves that it was in use.
    ASSERT_EQ(format.ShortMonthNames[11], "12\xe6\x9c\x88") << "the locale was not taken";
    EXPECT_EQ(FormatDateTime("dd/mmm/yyyy:hh:nn:ss", {2024, 12, 13, 4, 37, 9}, format),
              "13/12\xe6\x9c\x88/2024:04:37:09");
}
#endif

} // namespace
} // namespace gryndle::platform
