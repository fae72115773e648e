/*
 * Checks how the twelve settings are loaded, saved and limited. A load reads the stored values in
 * a fixed order, writes the current value of each one that is missing, and stops at the first
 * error; a save writes all twelve. Most tests use a registry in memory that records its writes and
 * can be told to refuse some operations. The last two go through the user's settings file, with
 * XDG_CONFIG_HOME pointing to a temporary folder.
 */
#include "core/platform/errors.h"
#include "core/settings/settings.h"
#include "testkit/errors.h"
#include "testkit/memory_registry.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gryndle {
namespace {

using testkit::MemoryRegistry;
// Runs the given call and returns the text of the registry error it raises.
const auto ErrorOf = testkit::RegistryErrorOf;

const std::string Key = "\\Software\\Corvath\\Gryndle\\0.1";

// The first folders name none there is, in the shape of the system's paths.
#ifdef _WIN32
const std::string FirstTrash = "c:\\trash_directory_not_set";
const std::string FirstRelay = "c:\\you_must_set_relay_before_relaying_mail";
const std::string FirstArchive = "c:\\you_must_set_archive_before_archiving_mail";
#else
const std::string FirstTrash = "/trash_directory_not_set";
const std::string FirstRelay = "/you_must_set_relay_before_relaying_mail";
const std::string FirstArchive = "/you_must_set_archive_before_archiving_mail";
#endif

TEST(LoadSettings, FirstRunWritesTheTwelveInitialValuesInTheStoresOrder) {
    MemoryRegistry registry;
    TSettings settings;
    AssignInitialSettings(settings);
    LoadSettings(settings, registry.Factory());

    const std::vector<std::string> order = {"TrashDirectory",   "RelayDirectory", "ArchiveDirectory",
                                            "LogFile",          "DelayMinutes",   "ConfirmDelete",
                                            "ConfirmRelay",     "ConfirmArchive", "ShowHeader",
                                            "ShowpathSettings", "ShowMessage",    "PopOnSpam"};
    // An assertion that ends the test, since the loop below would otherwise index past the end of
    // a shorter list.
    ASSERT_EQ(registry.Writes.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(registry.Writes[i], Key.substr(1) + "\\" + order[i]);
    EXPECT_EQ(registry.String(Key, "TrashDirectory"), FirstTrash);
    EXPECT_EQ(registry.String(Key, "RelayDirectory"), FirstRelay);
    EXPECT_EQ(registry.String(Key, "ArchiveDirectory"), FirstArchive);
    // An empty string is stored as its terminating null alone, one byte rather than none.
    EXPECT_EQ(registry.Find(Key, "LogFile")->Bytes, std::string(1, '\0'));
    const std::pair<const char*, int> numbers[] = {
        {"DelayMinutes", 5}, {"ConfirmDelete", 0},    {"ConfirmRelay", 1}, {"ConfirmArchive", 0},
        {"ShowHeader", 1},   {"ShowpathSettings", 1}, {"ShowMessage", 0},  {"PopOnSpam", 1}};
    for (const auto& [name, value] : numbers)
        EXPECT_EQ(registry.DWord(Key, name), value) << name;
}

// Three of the twelve values are stored beforehand, so the load has nine to write.
TEST(LoadSettings, ReadsWhatIsStoredAndWritesOnlyWhatIsMissing) {
    MemoryRegistry registry;
    registry.PutString(Key, "LogFile", "/var/log/mail.log");
    registry.PutDWord(Key, "DelayMinutes", 500);
    registry.PutDWord(Key, "ShowHeader", 2);
    TSettings settings;
    LoadSettings(settings, registry.Factory());
    EXPECT_EQ(settings.LogFile, "/var/log/mail.log");
    // The load keeps 500 as stored, although ClampDelayMinutes would make it 60: limiting the
    // delay is a separate step.
    EXPECT_EQ(settings.DelayMinutes, 500);
    EXPECT_TRUE(settings.ShowHeader);
    EXPECT_EQ(registry.Writes.size(), 9u);
    EXPECT_EQ(registry.DWord(Key, "DelayMinutes"), 500);

    SaveSettings(settings, registry.Factory());
    // The stored 2 was read as true, and a save writes true back as 1.
    EXPECT_EQ(registry.DWord(Key, "ShowHeader"), 1);
    // The nine writes of the load and twelve of the save, which writes values whether or not they
    // changed.
    EXPECT_EQ(registry.Writes.size(), 21u);
}

TEST(ClampDelayMinutes, BringsTheDelayIntoOneToSixty) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 1}, {-3, 1}, {INT32_MIN, 1}, {1, 1}, {5, 5}, {60, 60}, {61, 60}, {500, 60}, {INT32_MAX, 60}};
    for (const auto& [stored, clamped] : cases)
        EXPECT_EQ(ClampDelayMinutes(stored), clamped) << stored;
}

// The values are handled in the order of the first run. TrashDirectory comes before the faulty
// DelayMinutes and is taken over; ConfirmDelete comes after it and stays false although 1 is
// stored, and the missing ConfirmRelay is not written.
TEST(LoadSettings, AWrongKindEndsTheLoadWhereItStands) {
    MemoryRegistry registry;
    registry.PutString(Key, "TrashDirectory", "/q/");
    registry.PutString(Key, "DelayMinutes", "10");
    registry.PutDWord(Key, "ConfirmDelete", 1);
    TSettings settings;
    EXPECT_EQ(ErrorOf([&] { LoadSettings(settings, registry.Factory()); }),
              "Invalid data type for 'DelayMinutes'");
    EXPECT_EQ(settings.TrashDirectory, "/q/");
    EXPECT_EQ(settings.DelayMinutes, 5);
    EXPECT_FALSE(settings.ConfirmDelete);
    EXPECT_EQ(registry.Find(Key, "ConfirmRelay"), nullptr);

    // The longer string ends in the other message: "10" is refused for its kind, "1000" because
    // its data cannot be got.
    registry.PutString(Key, "DelayMinutes", "1000");
    EXPECT_EQ(ErrorOf([&] { LoadSettings(settings, registry.Factory()); }),
              "Failed to get data for 'DelayMinutes'");
}

TEST(LoadSettings, KeyFailuresEndQuietlyOrRaiseAsTheStoreSays) {
    MemoryRegistry refusing;
    refusing.RefuseCreate = true;
    TSettings settings;
    EXPECT_EQ(ErrorOf([&] { LoadSettings(settings, refusing.Factory()); }), "Failed to create key " + Key);
    EXPECT_EQ(ErrorOf([&] { SaveSettings(settings, refusing.Factory()); }), "Failed to create key " + Key);

    MemoryRegistry closed;
    // Indexing the map adds the key with no values, so that it exists and the refusal to open it
    // is what the calls meet.
    closed.Keys[Key.substr(1)];
    closed.RefuseOpen = true;
    settings.LogFile = "kept";
    // A key that cannot be opened ends both calls without an error, with the settings and the
    // store left unchanged.
    LoadSettings(settings, closed.Factory());
    SaveSettings(settings, closed.Factory());
    EXPECT_EQ(settings.LogFile, "kept");
    EXPECT_TRUE(closed.Writes.empty());

    MemoryRegistry readOnly;
    readOnly.RefusedWrites.insert("LogFile");
    EXPECT_EQ(ErrorOf([&] { SaveSettings(settings, readOnly.Factory()); }),
              "Failed to set data for 'LogFile'");
    // The three folders precede LogFile in the order and are already written when it fails; a
    // failed save does not take them back.
    EXPECT_EQ(readOnly.Writes.size(), 3u);
}

#ifndef _WIN32
// The same round trip through the real settings file that the program uses.
TEST(LoadSettings, KeepsSettingsInTheUsersOwnSettingsFile) {
    testkit::TempDir config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    TSettings first;
    AssignInitialSettings(first);
    LoadSettings(first, CurrentUserRegistryFactory());
    // The load alone creates the file, because it writes the values that are missing.
    EXPECT_TRUE(testkit::Exists(config / "Corvath" + "/Gryndle.reg"));
    first.TrashDirectory = "/srv/mail/trash/";
    first.PopOnSpam = false;
    SaveSettings(first, CurrentUserRegistryFactory());

    TSettings second;
    // The second object starts from the initial values, which differ from the two changed above,
    // so a match can come from the file alone.
    AssignInitialSettings(second);
    LoadSettings(second, CurrentUserRegistryFactory());
    EXPECT_EQ(second.TrashDirectory, "/srv/mail/trash/");
    EXPECT_FALSE(second.PopOnSpam);
    unsetenv("XDG_CONFIG_HOME");
}

TEST(LoadSettings, ADamagedSettingsFileLeavesTheValuesAndTheFileAsTheyWere) {
    testkit::TempDir config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    // The test writes the file itself, before any save could have made its folder.
    testkit::MakeFolder(config / "Corvath");
    const std::string file = config / "Corvath" + "/Gryndle.reg";
    const std::string garbage =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Corvath\\Gryndle\\0.1]\n\"LogFile\"=\"/x\n";
    testkit::WriteFile(file, garbage);
    TSettings settings;
    AssignInitialSettings(settings);
    EXPECT_EQ(ErrorOf([&] { LoadSettings(settings, CurrentUserRegistryFactory()); }),
              "Settings file " + file + " is damaged at line 4");
    EXPECT_EQ(settings.TrashDirectory, TSettings{}.TrashDirectory);
    // The load must not write its missing values over a file it could not read, or the user's
    // content would be lost.
    EXPECT_EQ(testkit::ReadFile(file), garbage);
    unsetenv("XDG_CONFIG_HOME");
}
#endif

} // namespace
} // namespace gryndle
