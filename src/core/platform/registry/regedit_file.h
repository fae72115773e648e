#pragma once
// The REGEDIT4 text format in which the registry editor exports and imports
// keys, used as the settings store where there is no registry.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gryndle::platform {

struct TRegFileValue {
    std::string Name; // empty for the key's default value ("@")
    std::uint32_t Type = 0;
    std::string Data; // the bytes as the registry holds them; a text includes its terminating zero
};

struct TRegFileKey {
    std::string Path; // full path, such as HKEY_CURRENT_USER\Software\Corvath\Gryndle\0.1
    std::vector<TRegFileValue> Values;

    // Key paths and value names compare without regard to letter case, as in the registry.
    const TRegFileValue* FindValue(std::string_view name) const;
    void SetValue(TRegFileValue value);
};

struct TRegFile {
    std::vector<TRegFileKey> Keys;

    TRegFileKey* FindKey(std::string_view path);
    // The key, added at the end when missing.
    TRegFileKey& ProvideKey(std::string_view path);
    // Whether the key exists, itself or as the parent of a stored key.
    bool HasKey(std::string_view path) const;
};

// Parses a REGEDIT4 file (CR LF or LF line ends, "\" continuation of hex data).
// Raises ERegistryException naming fileName and the line on anything it cannot read.
TRegFile ParseRegFile(std::string_view text, const std::string& fileName);

// The file's text: "REGEDIT4", then each key and its values, CR LF line ends.
std::string FormatRegFile(const TRegFile& file);

} // namespace gryndle::platform
