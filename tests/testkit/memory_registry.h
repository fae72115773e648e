#pragma once
// An in-memory registry for tests: keeps keys and typed values, records every
// write in order, and can be told to refuse keys or writes.

#include "core/platform/registry/registry_store.h"
#include "core/settings/settings.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace gryndle::testkit {

class MemoryRegistry {
public:
    struct Value {
        std::uint32_t Type = 0;
        std::string Bytes;
    };

    // Keys by path without the leading backslash; values in insertion order.
    std::map<std::string, std::vector<std::pair<std::string, Value>>> Keys;
    // "Key\Name" of every successful write, in order.
    std::vector<std::string> Writes;
    bool RefuseOpen = false;
    bool RefuseCreate = false;
    std::set<std::string> RefusedWrites;

    TRegistryFactory Factory();

    void PutString(const std::string& key, const std::string& name, const std::string& text);
    void PutDWord(const std::string& key, const std::string& name, std::int32_t value);
    void Put(const std::string& key, const std::string& name, std::uint32_t type, const std::string& bytes);
    const Value* Find(const std::string& key, const std::string& name) const;
    std::int32_t DWord(const std::string& key, const std::string& name) const;
    std::string String(const std::string& key, const std::string& name) const;
};

} // namespace gryndle::testkit
