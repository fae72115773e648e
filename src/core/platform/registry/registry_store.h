#pragma once
// A per-user store of keys and typed values in the manner of the Windows
// registry: the current user's registry on Windows, a REGEDIT4 file elsewhere.
// The typed reads and writes, and their errors, are the same for both.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gryndle::platform {

// Registry value kinds, numbered as the registry numbers them.
namespace regtype {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t String = 1;       // REG_SZ
inline constexpr std::uint32_t ExpandString = 2; // REG_EXPAND_SZ
inline constexpr std::uint32_t Binary = 3;       // REG_BINARY
inline constexpr std::uint32_t DWord = 4;        // REG_DWORD
} // namespace regtype

class TRegistryStore {
public:
    virtual ~TRegistryStore() = default;

    // Opens the key at path (from the current user's root; a leading backslash is
    // allowed) as the current key, creating it first when canCreate is set and it is
    // missing. False when that cannot be done; that is no error.
    virtual bool OpenKey(const std::string& path, bool canCreate) = 0;

    // Creates the key at path; raises "Failed to create key %s".
    virtual void CreateKey(const std::string& path) = 0;

    // Whether the current key holds a value of that name, whatever its kind.
    virtual bool ValueExists(const std::string& name) = 0;

    virtual void CloseKey() = 0;

    // A text from a REG_SZ or REG_EXPAND_SZ value (unexpanded), ending at its first
    // zero byte; a value with no data is the empty text whatever its kind.
    std::string ReadString(const std::string& name);
    void WriteString(const std::string& name, const std::string& value);

    // A signed 32-bit value: at most 4 bytes are fetched, then REG_DWORD is required.
    std::int32_t ReadInteger(const std::string& name);
    void WriteInteger(const std::string& name, std::int32_t value);

    // From DeferWrites on, the writes of the current key are collected;
    // CommitWrites stores them all at once (the settings file in one locked
    // read-modify-write), so that no reader, and no other writer, ever sees
    // part of them. Raises "Failed to set data for '%s'" with the first value.
    void DeferWrites();
    void CommitWrites();

protected:
    struct Data {
        std::uint32_t Type = regtype::None;
        std::string Bytes;
    };

    struct ValueInfo {
        std::uint32_t Type = regtype::None;
        std::size_t Size = 0;
    };

    // The kind and size of a value of the current key; none when it is missing.
    virtual std::optional<ValueInfo> QueryValueInfo(const std::string& name) = 0;
    // The value's data when it holds at most maxSize bytes; none otherwise.
    virtual std::optional<Data> QueryValue(const std::string& name, std::size_t maxSize) = 0;
    // Stores a value in the current key; false when that is refused.
    virtual bool SetValue(const std::string& name, const Data& data) = 0;
    // Stores several values in the current key at once (by default one after
    // the other); gives how many were stored before one was refused, all of
    // them on success.
    virtual std::size_t SetValues(const std::vector<std::pair<std::string, Data>>& values);

private:
    void Write(const std::string& name, Data data);
    bool deferring_ = false;
    std::vector<std::pair<std::string, Data>> deferred_;
};

// The store of the current user: the registry on Windows, the settings file elsewhere.
std::unique_ptr<TRegistryStore> OpenCurrentUserRegistry();

} // namespace gryndle::platform
