/*
 * Converts texts and 32-bit integers to typed registry bytes and back, on top of the raw query and
 * set calls that a derived store supplies. Reads go straight to the store, while writes pass
 * through Write, which stores them at once or, after DeferWrites, queues them until CommitWrites.
 * A queued value is therefore not visible to reads before the commit.
 */
#include "core/platform/registry/registry_store.h"

#include "core/platform/errors.h"

namespace gryndle::platform {

namespace {

[[noreturn]] void RaiseReadError(const std::string& name) {
    throw ERegistryException("Invalid data type for '" + name + "'");
}

[[noreturn]] void RaiseGetDataError(const std::string& name) {
    throw ERegistryException("Failed to get data for '" + name + "'");
}

[[noreturn]] void RaiseSetDataError(const std::string& name) {
    throw ERegistryException("Failed to set data for '" + name + "'");
}

} // namespace

std::string TRegistryStore::ReadString(const std::string& name) {
    std::optional<ValueInfo> info = QueryValueInfo(name);
    if (!info || info->Size == 0)
        return std::string();
    // The size just queried is the limit for the fetch, so a value that has grown in between
    // raises an error instead of being cut.
    std::optional<Data> data = QueryValue(name, info->Size);
    if (!data)
        RaiseGetDataError(name);
    if (data->Type != regtype::String && data->Type != regtype::ExpandString)
        RaiseReadError(name);
    // Without a zero byte, find gives npos and substr takes all the bytes.
    return data->Bytes.substr(0, data->Bytes.find('\0'));
}

void TRegistryStore::WriteString(const std::string& name, const std::string& value) {
    Data data{regtype::String, value};
    // The terminating zero is part of the stored data: "ab" is stored as 3 bytes.
    data.Bytes += '\0';
    Write(name, std::move(data));
}

std::int32_t TRegistryStore::ReadInteger(const std::string& name) {
    // A missing value and one longer than 4 bytes fail alike here, before the type is looked at.
    std::optional<Data> data = QueryValue(name, 4);
    if (!data)
        RaiseGetDataError(name);
    if (data->Type != regtype::DWord)
        RaiseReadError(name);
    std::uint32_t value = 0;
    // The lowest byte comes first: 2C 01 00 00 gives 0x2C + 0x100 = 300. The cast to unsigned char
    // keeps bytes from 0x80 up from spreading their sign into the higher bits. Missing bytes count
    // as zero.
    for (std::size_t i = 0; i < data->Bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data->Bytes[i])) << (8 * i);
    return static_cast<std::int32_t>(value);
}

void TRegistryStore::WriteInteger(const std::string& name, std::int32_t value) {
    Data data{regtype::DWord, std::string(4, '\0')};
    for (std::size_t i = 0; i < 4; ++i)
        data.Bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    Write(name, std::move(data));
}

void TRegistryStore::Write(const std::string& name, Data data) {
    if (deferring_)
        deferred_.emplace_back(name, std::move(data));
    else if (!SetValue(name, data))
        RaiseSetDataError(name);
}

void TRegistryStore::DeferWrites() {
    deferring_ = true;
    // Writes left over from an earlier round without a commit are dropped.
    deferred_.clear();
}

void TRegistryStore::CommitWrites() {
    // The queue is taken and deferring ended before anything is stored, so a commit that raises
    // still leaves the object writing directly.
    std::vector<std::pair<std::string, Data>> values = std::move(deferred_);
    deferring_ = false;
    deferred_.clear();
    // The count doubles as the index of the first refused value: with 1 of 3 stored, values[1] is
    // named.
    if (std::size_t stored = SetValues(values); stored < values.size())
        RaiseSetDataError(values[stored].first);
}

std::size_t TRegistryStore::SetValues(const std::vector<std::pair<std::string, Data>>& values) {
    std::size_t stored = 0;
    // Values stored before a refusal stay stored; nothing is rolled back.
    while (stored < values.size() && SetValue(values[stored].first, values[stored].second))
        ++stored;
    return stored;
}

} // namespace gryndle::platform
