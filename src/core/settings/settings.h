#pragma once
// The user's preferences and their place in the registry store.

#include "core/platform/registry_store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gryndle {

struct TSettings {
    std::string TrashDirectory = "c:\\trash_directory_not_set";
    std::string RelayDirectory = "c:\\you_must_set_relay_before_relaying_mail";
    std::string ArchiveDirectory = "c:\\you_must_set_archive_before_archiving_mail";
    std::string LogFile;
    std::int32_t DelayMinutes = 5;
    bool ConfirmDelete = false;
    bool ConfirmRelay = true;
    bool ConfirmArchive = false;
    bool ShowHeader = true;
    bool ShowMessage = false;
    bool ShowpathSettings = true;
    bool PopOnSpam = true;
};

// The process-wide preferences.
extern TSettings Settings;

// Gives the four paths and the refresh delay their values from before the store is read.
void AssignInitialSettings(TSettings& settings);

// Brings a refresh delay into 1..60 minutes.
std::int32_t ClampDelayMinutes(std::int32_t minutes);

inline const std::string SettingsKey = "\\Software\\Corvath\\Gryndle\\0.1";
inline const std::string WindowStateKey = "\\Software\\Corvath\\Gryndle\\0.1\\WindowState";

// Makes a fresh accessor of the current user's store; each operation takes its own.
using RegistryFactory = std::function<std::unique_ptr<platform::RegistryStore>()>;

RegistryFactory CurrentUserRegistryFactory();

// Reads every stored value into settings and writes each missing one.
void LoadSettings(TSettings& settings, const RegistryFactory& registry);

// Writes all twelve values.
void SaveSettings(const TSettings& settings, const RegistryFactory& registry);

} // namespace gryndle
