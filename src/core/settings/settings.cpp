#include "core/settings/settings.h"

#include <algorithm>

namespace gryndle {

TSettings Settings;

namespace {

// One stored setting: its value name and how it is read and written. The table
// is in the store's order, in which the values are read and written.
struct SettingField {
    const char* name;
    std::string TSettings::*text;
    std::int32_t TSettings::*integer;
    bool TSettings::*flag;
};

constexpr SettingField SettingsOrder[] = {
    {"TrashDirectory", &TSettings::TrashDirectory, nullptr, nullptr},
    {"RelayDirectory", &TSettings::RelayDirectory, nullptr, nullptr},
    {"ArchiveDirectory", &TSettings::ArchiveDirectory, nullptr, nullptr},
    {"LogFile", &TSettings::LogFile, nullptr, nullptr},
    {"DelayMinutes", nullptr, &TSettings::DelayMinutes, nullptr},
    {"ConfirmDelete", nullptr, nullptr, &TSettings::ConfirmDelete},
    {"ConfirmRelay", nullptr, nullptr, &TSettings::ConfirmRelay},
    {"ConfirmArchive", nullptr, nullptr, &TSettings::ConfirmArchive},
    {"ShowHeader", nullptr, nullptr, &TSettings::ShowHeader},
    {"ShowpathSettings", nullptr, nullptr, &TSettings::ShowpathSettings},
    {"ShowMessage", nullptr, nullptr, &TSettings::ShowMessage},
    {"PopOnSpam", nullptr, nullptr, &TSettings::PopOnSpam},
};

void ReadField(platform::TRegistryStore& store, const SettingField& field, TSettings& settings) {
    if (field.text != nullptr)
        settings.*field.text = store.ReadString(field.name);
    else if (field.integer != nullptr)
        settings.*field.integer = store.ReadInteger(field.name);
    else
        settings.*field.flag = store.ReadInteger(field.name) != 0;
}

void WriteField(platform::TRegistryStore& store, const SettingField& field, const TSettings& settings) {
    if (field.text != nullptr)
        store.WriteString(field.name, settings.*field.text);
    else if (field.integer != nullptr)
        store.WriteInteger(field.name, settings.*field.integer);
    else
        store.WriteInteger(field.name, settings.*field.flag ? 1 : 0);
}

// Opens the settings key, creating it where it is missing; false when it cannot
// be opened even so. Raises "Failed to create key %s" when creating fails.
bool OpenSettingsKey(platform::TRegistryStore& store) {
    if (!store.OpenKey(SettingsKey, false))
        store.CreateKey(SettingsKey);
    return store.OpenKey(SettingsKey, true);
}

} // namespace

void AssignInitialSettings(TSettings& settings) {
    const TSettings initial;
    settings.TrashDirectory = initial.TrashDirectory;
    settings.RelayDirectory = initial.RelayDirectory;
    settings.ArchiveDirectory = initial.ArchiveDirectory;
    settings.LogFile = initial.LogFile;
    settings.DelayMinutes = initial.DelayMinutes;
}

std::int32_t ClampDelayMinutes(std::int32_t minutes) {
    return std::clamp(minutes, 1, 60);
}

TRegistryFactory CurrentUserRegistryFactory() {
    return [] { return platform::OpenCurrentUserRegistry(); };
}

void LoadSettings(TSettings& settings, const TRegistryFactory& registry) {
    std::unique_ptr<platform::TRegistryStore> store = registry();
    if (!OpenSettingsKey(*store))
        return;
    // The values missing from the store are written in one go, as a save is.
    store->DeferWrites();
    for (const SettingField& field : SettingsOrder) {
        if (store->ValueExists(field.name))
            ReadField(*store, field, settings);
        else
            WriteField(*store, field, settings);
    }
    store->CommitWrites();
    store->CloseKey();
}

void SaveSettings(const TSettings& settings, const TRegistryFactory& registry) {
    std::unique_ptr<platform::TRegistryStore> store = registry();
    if (!OpenSettingsKey(*store))
        return;
    // All values in one write: two saves at once, or a load during a save, never mix two saves.
    store->DeferWrites();
    for (const SettingField& field : SettingsOrder)
        WriteField(*store, field, settings);
    store->CommitWrites();
    store->CloseKey();
}

} // namespace gryndle
