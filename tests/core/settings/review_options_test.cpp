/*
 * Checks how the review options share one registry key with the twelve general settings. Most
 * tests use an in-memory registry, whose record of writes and stored keys shows what a load or
 * save touched; the last runs against the real per-user store on non-Windows systems. Values go in
 * through the save functions or are planted directly, then come back through LoadReviewOptions and
 * are compared as whole structs. Saving the options and saving the details layout are separate
 * steps, and the order of saves matters to the value counts.
 */
#include "core/settings/review_options.h"
#include "testkit/errors.h"
#include "testkit/memory_registry.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gryndle {
namespace {

using testkit::MemoryRegistry;

// The leading backslash suits the Put calls; the Keys lookups drop it with substr(1).
const std::string Key = "\\Software\\Corvath\\Gryndle\\0.1";

// The two layout fields hold what a load yields when no layout was saved, so a save of the options
// alone reads back equal to this.
TReviewOptions AllOn() {
    return {.DetailsView = true,
            .DecodeHeaders = true,
            .FallbackCharset = "windows-1252",
            .KeepPlace = true,
            .ListHeight = 0,
            .DetailsColumns = ""};
}

TEST(ReviewOptions, AStoreWithoutThemReadsAsAllOffAndIsNotWrittenTo) {
    MemoryRegistry registry;
    TSettings settings;
    AssignInitialSettings(settings);
    LoadSettings(settings, registry.Factory());
    // Taken after LoadSettings, which fills the bare store with its twelve values, so any later
    // growth would come from loading the options.
    const std::size_t twelve = registry.Writes.size();
    TReviewOptions options;
    LoadReviewOptions(options, registry.Factory());
    EXPECT_EQ(options, TReviewOptions{});
    EXPECT_EQ(registry.Writes.size(), twelve);
    EXPECT_EQ(registry.Keys[Key.substr(1)].size(), 12u);

    MemoryRegistry empty;
    LoadReviewOptions(options, empty.Factory());
    EXPECT_TRUE(empty.Keys.empty());
}

TEST(ReviewOptions, RoundTripBesideTheTwelveValues) {
    MemoryRegistry registry;
    SaveReviewOptions(AllOn(), registry.Factory());
    TReviewOptions read;
    LoadReviewOptions(read, registry.Factory());
    EXPECT_EQ(read, AllOn());

    registry.PutString(Key, FallbackCharsetValue, "");
    // Any nonzero number should count as on, not just the 1 that a save writes.
    registry.PutDWord(Key, KeepPlaceValue, 7);
    LoadReviewOptions(read, registry.Factory());
    EXPECT_EQ(read.FallbackCharset, "ISO-8859-1");
    EXPECT_TRUE(read.KeepPlace);

    // A string where a number belongs is refused with an error, even though its text looks like a
    // valid flag.
    registry.PutString(Key, DetailsViewValue, "1");
    EXPECT_EQ(testkit::RegistryErrorOf([&] { LoadReviewOptions(read, registry.Factory()); }),
              "Invalid data type for 'DetailsView'");
}

// The details view's layout is written only by its own save, never with the
// options, so that turning an option on adds no layout nobody set.
TEST(ReviewOptions, TheDetailsLayoutIsWrittenOnlyByItsOwnSaveAndReadBack) {
    MemoryRegistry registry;
    TReviewOptions options = AllOn();
    options.ListHeight = 240;
    options.DetailsColumns = "1:125,0:190,2:60,3:300,4:400,5:150";
    SaveReviewOptions(options, registry.Factory());
    // Four options are stored; the height of 240 and the columns are not, so the read below equals
    // AllOn() and not options.
    EXPECT_EQ(registry.Keys[Key.substr(1)].size(), 4u);
    TReviewOptions read;
    LoadReviewOptions(read, registry.Factory());
    EXPECT_EQ(read, AllOn());

    SaveDetailsLayout(options, registry.Factory());
    // The layout save adds its two values to the four: 4 + 2 = 6.
    EXPECT_EQ(registry.Keys[Key.substr(1)].size(), 6u);
    LoadReviewOptions(read, registry.Factory());
    EXPECT_EQ(read, options);

    // A height edited below zero is the default share.
    registry.PutDWord(Key, ListHeightValue, -5);
    LoadReviewOptions(read, registry.Factory());
    // The previous load left 240 here, so 0 shows that the field was really reset.
    EXPECT_EQ(read.ListHeight, 0);
}

// What this version writes, the reader of the twelve settings (all that an
// earlier version reads) takes as before: the added values are never asked for,
// and its own save leaves them in place.
TEST(ReviewOptions, SettingsWrittenByThisVersionStayReadableByTheSettingsReader) {
    MemoryRegistry registry;
    TSettings written;
    AssignInitialSettings(written);
    written.TrashDirectory = "/srv/trash";
    written.ConfirmDelete = true;
    SaveSettings(written, registry.Factory());
    SaveReviewOptions(AllOn(), registry.Factory());

    TSettings read;
    AssignInitialSettings(read);
    // Counted after both saves: with all twelve values present, LoadSettings has nothing to fill
    // in and must write nothing.
    const std::size_t writesBefore = registry.Writes.size();
    LoadSettings(read, registry.Factory());
    EXPECT_EQ(registry.Writes.size(), writesBefore);
    EXPECT_EQ(read.TrashDirectory, "/srv/trash");
    EXPECT_TRUE(read.ConfirmDelete);
    SaveSettings(read, registry.Factory());
    TReviewOptions options;
    LoadReviewOptions(options, registry.Factory());
    EXPECT_EQ(options, AllOn());
}

#ifndef _WIN32
TEST(ReviewOptions, TheUsersSettingsFileKeepsTheTwelveReadableAndTheOptionsAcrossASave) {
    testkit::TempDir config;
    // Points the per-user store at the temporary folder before its first use, so the test leaves
    // the user's own settings alone.
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    TSettings first;
    AssignInitialSettings(first);
    LoadSettings(first, CurrentUserRegistryFactory());
    SaveReviewOptions(AllOn(), CurrentUserRegistryFactory());
    first.LogFile = "/var/log/mail.log";
    // This save comes after the options were added by another call, so it must keep values that
    // TSettings knows nothing about.
    SaveSettings(first, CurrentUserRegistryFactory());

    const std::string text = testkit::ReadFile(config / "Corvath" + "/Gryndle.reg");
    EXPECT_NE(text.find("\"DetailsView\"=dword:00000001"), std::string::npos) << text;
    TSettings second;
    AssignInitialSettings(second);
    LoadSettings(second, CurrentUserRegistryFactory());
    EXPECT_EQ(second.LogFile, "/var/log/mail.log");
    TReviewOptions options;
    LoadReviewOptions(options, CurrentUserRegistryFactory());
    EXPECT_EQ(options, AllOn());
    unsetenv("XDG_CONFIG_HOME");
}
#endif

} // namespace
} // namespace gryndle
