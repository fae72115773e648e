/*
 * Checks the path helpers: replacing extensions, adding and counting delimiters, and fitting a
 * path into a fixed width. Expected paths are written with backslashes and passed through P, so
 * the same cases hold for either platform delimiter.
 */
#include "core/platform/files/files.h"
#include "core/support/pathutils.h"

#include <gtest/gtest.h>

namespace gryndle {
namespace {

// Writes a path with "\" and turns it into the platform's form.
std::string P(std::string path) {
    for (char& c : path) {
        if (c == '\\')
            c = platform::PathDelim;
    }
    return path;
}

// The root that FitPath keeps: "C:\" on Windows, "/" elsewhere.
#ifdef _WIN32
const std::string Root = "C:\\";
#else
const std::string Root = "/";
#endif

TEST(ForceExt, ReplacesOrAppendsTheExtensionOfTheLastComponent) {
    struct Case {
        std::string name, ext, expected;
    };
    // Only a dot in the last component starts an extension, even when it is the first character,
    // so ".PROFILE" becomes ".X". Trailing blanks of the name are dropped. One leading dot of the
    // new extension is optional, so "..X" keeps its second dot.
    const Case cases[] = {
        {P("C:\\Q\\ABC.MSG"), ".RCP", P("C:\\Q\\ABC.RCP")},
        {P("C:\\A.B\\FILE"), "LOG", P("C:\\A.B\\FILE.LOG")},
        {"NAME  ", ".TXT", "NAME.TXT"},
        {"NAME.", "TXT", "NAME.TXT"},
        {"", ".LOG", ".LOG"},
        {"A.MSG", "", "A."},
        {".PROFILE", "X", ".X"},
        {"A.MSG", "..X", "A..X"},
        {P("\\opt\\gryndle\\gryndle"), ".LOG", P("\\opt\\gryndle\\gryndle.LOG")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForceExt(c.name, c.ext), c.expected) << c.name << " with " << c.ext;
}

TEST(WithTrailingBackslash, AppendsTheDelimiterOnlyWhereMissing) {
    // An empty path stays empty, since a delimiter alone would name the root.
    EXPECT_EQ(WithTrailingBackslash(""), "");
    EXPECT_EQ(WithTrailingBackslash(P("\\q")), P("\\q\\"));
    EXPECT_EQ(WithTrailingBackslash(P("\\q\\")), P("\\q\\"));
}

TEST(CountBackslashes, CountsEachWithin255CharactersOfThePrevious) {
    EXPECT_EQ(CountBackslashes("abc"), 0);
    EXPECT_EQ(CountBackslashes(P("\\a\\b\\")), 3);
    // With 255 letters between them the delimiters are 256 apart and the second is not counted;
    // with 254 they are 255 apart and it is.
    EXPECT_EQ(CountBackslashes(P("a\\") + std::string(255, 'x') + P("\\")), 1);
    EXPECT_EQ(CountBackslashes(P("a\\") + std::string(254, 'x') + P("\\")), 2);
}

TEST(FitPath, PadsShortPathsAndAbbreviatesLongOnes) {
    EXPECT_EQ(FitPath(40, P(Root + "A")), P(Root + "A") + std::string(40 - Root.size() - 1, ' '));

    // The partial folder name at the start of the tail is removed.
    std::string longPath = P(Root + "DATA\\QUEUE\\ABC.MSG");
    std::string fitted = FitPath(16, longPath);
    // Keeping QUEUE as well would take 18 characters with the root "/", so only the file name
    // stays, and blanks fill the rest of the 16.
    EXPECT_EQ(fitted, P(Root + "...\\ABC.MSG") + std::string(16 - Root.size() - 11, ' '));
    EXPECT_EQ(fitted.size(), 16u);
}

TEST(FitPath, EveryAbbreviationFitsItsWidth) {
    // The shapes are many short folders, one long folder, no folder at all, and a name far beyond
    // 255 characters.
    const std::string paths[] = {
        P(Root + "a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o\\p\\q\\r\\s\\t\\u.msg"),
        P(Root + "averyveryverylongfoldername\\another\\NAME.MSG"),
        P(Root + "nofolders_at_all_in_this_long_name.msg"),
        P(Root + "x\\") + std::string(600, 'y') + ".MSG",
    };
    for (const std::string& path : paths) {
        for (int width : {10, 16, 40, 80}) {
            std::string fitted = FitPath(width, path);
            EXPECT_EQ(fitted.size(), static_cast<std::size_t>(width)) << path << " in " << width;
            // A path that fits is only padded, so the root and dots are expected just for longer
            // ones.
            if (path.size() > static_cast<std::size_t>(width)) {
                EXPECT_EQ(fitted.substr(0, Root.size() + 3), P(Root + "...")) << path << " in " << width;
            }
        }
    }
}

} // namespace
} // namespace gryndle
