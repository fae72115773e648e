/*
 * Stands in for the Windows registry with a table in memory, so that tests can prepare values,
 * have opens, creations or single writes refused, and read what was stored. Every store the
 * factory makes works on the one MemoryRegistry and itself keeps just the key it has open; its
 * reads go through Find and its writes through Put, the same functions the tests' own helpers use.
 * Keys are held without leading backslashes.
 */
#include "testkit/memory_registry.h"

#include "core/platform/errors.h"

#include <stdexcept>

namespace gryndle::testkit {

namespace {

// Both spellings of a path, with and without leading backslashes, name one key. A path needs some
// other character, as substr throws out_of_range without one.
std::string Relative(const std::string& path) {
    return path.substr(path.find_first_not_of('\\'));
}

class MemoryRegistryStore : public platform::TRegistryStore {
public:
    explicit MemoryRegistryStore(MemoryRegistry& registry) : registry_(registry) {}

    // A refused open leaves the key that was open before in place. RefuseCreate only matters for a
    // key that doesn't exist yet.
    bool OpenKey(const std::string& path, bool canCreate) override {
        std::string key = Relative(path);
        if (registry_.RefuseOpen)
            return false;
        if (!registry_.Keys.count(key)) {
            if (!canCreate || registry_.RefuseCreate)
                return false;
            registry_.Keys[key];
        }
        key_ = key;
        return true;
    }
    void CreateKey(const std::string& path) override {
        if (registry_.RefuseCreate)
            throw ERegistryException("Failed to create key " + path);
        registry_.Keys[Relative(path)];
    }
    bool ValueExists(const std::string& name) override { return registry_.Find(key_, name) != nullptr; }
    void CloseKey() override { key_.clear(); }

protected:
    std::optional<ValueInfo> QueryValueInfo(const std::string& name) override {
        const MemoryRegistry::Value* value = registry_.Find(key_, name);
        if (value == nullptr)
            return std::nullopt;
        return ValueInfo{value->Type, value->Bytes.size()};
    }
    std::optional<Data> QueryValue(const std::string& name, std::size_t maxSize) override {
        const MemoryRegistry::Value* value = registry_.Find(key_, name);
        if (value == nullptr || value->Bytes.size() > maxSize)
            return std::nullopt;
        return Data{value->Type, value->Bytes};
    }
    bool SetValue(const std::string& name, const Data& data) override {
        if (key_.empty() || registry_.RefusedWrites.count(name))
            return false;
        registry_.Put(key_, name, data.Type, data.Bytes);
        // Only writes through a store are noted here; values put in with PutString or PutDWord are
        // not.
        registry_.Writes.push_back(key_ + "\\" + name);
        return true;
    }

private:
    MemoryRegistry& registry_;
    // Empty while no key is open: Find then gives nothing and SetValue refuses.
    std::string key_;
};

} // namespace

TRegistryFactory MemoryRegistry::Factory() {
    // The stores refer to this registry, so it must outlive them and the factory.
    return [this] { return std::make_unique<MemoryRegistryStore>(*this); };
}

void MemoryRegistry::PutString(const std::string& key, const std::string& name, const std::string& text) {
    // The ending NUL is stored too, as is usual for registry texts: ab takes 3 bytes, and String
    // takes the last one off again.
    Put(key, name, platform::regtype::String, text + '\0');
}

void MemoryRegistry::PutDWord(const std::string& key, const std::string& name, std::int32_t value) {
    std::string bytes(4, '\0');
    // Lowest byte first: 258 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    Put(key, name, platform::regtype::DWord, bytes);
}

void MemoryRegistry::Put(const std::string& key, const std::string& name, std::uint32_t type,
                         const std::string& bytes) {
    auto& values = Keys[Relative(key)];
    for (auto& [existing, value] : values) {
        if (existing == name) {
            value = Value{type, bytes};
            return;
        }
    }
    values.emplace_back(name, Value{type, bytes});
}

const MemoryRegistry::Value* MemoryRegistry::Find(const std::string& key, const std::string& name) const {
    // Checked before Relative, which throws on an empty path.
    if (key.empty())
        return nullptr;
    auto found = Keys.find(Relative(key));
    if (found == Keys.end())
        return nullptr;
    for (const auto& [existing, value] : found->second) {
        if (existing == name)
            return &value;
    }
    return nullptr;
}

std::int32_t MemoryRegistry::DWord(const std::string& key, const std::string& name) const {
    const Value* value = Find(key, name);
    if (value == nullptr || value->Type != platform::regtype::DWord)
        throw std::runtime_error("no DWORD " + name);
    std::uint32_t number = 0;
    // Without the step through unsigned char, a byte from 80 hexadecimal up could be sign-extended
    // and set all the higher bits.
    for (std::size_t i = 0; i < 4; ++i)
        number |= static_cast<std::uint32_t>(static_cast<unsigned char>(value->Bytes[i])) << (8 * i);
    return static_cast<std::int32_t>(number);
}

std::string MemoryRegistry::String(const std::string& key, const std::string& name) const {
    const Value* value = Find(key, name);
    if (value == nullptr || value->Type != platform::regtype::String)
        throw std::runtime_error("no text " + name);
    return value->Bytes.substr(0, value->Bytes.size() - 1);
}

} // namespace gryndle::testkit
