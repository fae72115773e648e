#pragma once
// The user's preferences and their place in the registry store.

#include "core/platform/registry/registry_store.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gryndle {

// The folders' first values are meant to name no folder there is: on Windows
// folders on drive C:, elsewhere folders at the root that only root could make.
#ifdef _WIN32
inline const char* const InitialTrashDirectory = "c:\\trash_directory_not_set";
inline const char* const InitialRelayDirectory = "c:\\you_must_set_relay_before_relaying_mail";
inline const char* const InitialArchiveDirectory = "c:\\you_must_set_archive_before_archiving_mail";
#else
inline const char* const InitialTrashDirectory = "/trash_directory_not_set";
inline const char* const InitialRelayDirectory = "/you_must_set_relay_before_relaying_mail";
inline const char* const InitialArchiveDirectory = "/you_must_set_archive_before_archiving_mail";
#endif

struct TSettings {
    std::string TrashDirectory = InitialTrashDirectory;
    std::string RelayDirectory = InitialRelayDirectory;
    std::string ArchiveDirectory = InitialArchiveDirectory;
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
using TRegistryFactory = std::function<std::unique_ptr<platform::TRegistryStore>()>;

TRegistryFactory CurrentUserRegistryFactory();

// Reads every stored value into settings and writes each missing one.
void LoadSettings(TSettings& settings, const TRegistryFactory& registry);

// Writes all twelve values.
void SaveSettings(const TSettings& settings, const TRegistryFactory& registry);

} // namespace gryndle
