#include "core/review/quarantine_scan.h"

#include "core/platform/files.h"
#include "core/review/name_order.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace gryndle {

namespace {

// The folder's stamp once it tells every later change; none when it does not
// come to do so soon.
std::optional<platform::FolderStamp> SettledStamp(const std::string& folder) {
    std::optional<platform::FolderStamp> stamp = platform::StampFolder(folder);
    if (!stamp || stamp->ChangedNs % 1000000000 == 0)
        return std::nullopt;
    for (int waited = 0; !StampTellsLaterChanges(*stamp, platform::StampClockNs()); ++waited) {
        if (waited == 50)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return stamp;
}

} // namespace

bool StampTellsLaterChanges(const platform::FolderStamp& stamp, std::int64_t clockNs) {
    return stamp.ChangedNs % 1000000000 != 0 && clockNs > stamp.ChangedNs;
}

void ClearMessageNames(TMessageNames& names) {
    names.clear();
    names.shrink_to_fit();
}

void ScanQuarantine(TMessageNames& names, const std::string& trashDirectory) {
    ClearMessageNames(names);
    platform::FileSearch search;
    platform::SearchRec found;
    for (bool more = search.FindFirst(trashDirectory + "*.msg", platform::fa::AnyFile, found); more;
         more = search.FindNext(found))
        names.push_back(found.Name);
    search.FindClose();
}

std::string ListedName(const std::string& name) {
    return name.substr(0, MaxNameLength);
}

// Sorted by the first sixteen bytes of each name as two numbers, whole names
// compared only where those are alike: a million names sort without chasing a
// million strings in memory. Two cores sort a half each.
void SortMessageNames(TMessageNames& names) {
    struct Keyed {
        std::uint64_t High;
        std::uint64_t Low;
        std::size_t Index;
    };
    std::vector<Keyed> keys(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::uint64_t prefix[2] = {};
        for (std::size_t b = 0; b < 16; ++b) {
            const unsigned byte = b < names[i].size() ? static_cast<unsigned char>(names[i][b]) : 0u;
            prefix[b / 8] = (prefix[b / 8] << 8) | byte;
        }
        keys[i] = {prefix[0], prefix[1], i};
    }
    auto before = [&names](const Keyed& a, const Keyed& b) {
        if (a.High != b.High)
            return a.High > b.High;
        if (a.Low != b.Low)
            return a.Low > b.Low;
        return CompareNamesDescending(names[a.Index], names[b.Index]) < 0;
    };
    const auto middle = keys.begin() + static_cast<std::ptrdiff_t>(keys.size() / 2);
    if (keys.size() >= (1 << 16) && std::thread::hardware_concurrency() >= 2) {
        std::thread other([&] { std::sort(keys.begin(), middle, before); });
        std::sort(middle, keys.end(), before);
        other.join();
        std::inplace_merge(keys.begin(), middle, keys.end(), before);
    } else {
        std::sort(keys.begin(), keys.end(), before);
    }
    TMessageNames sorted;
    sorted.reserve(names.size());
    for (const Keyed& key : keys)
        sorted.push_back(std::move(names[key.Index]));
    names.swap(sorted);
}

void TQuarantineListing::BeforeProbe(const std::string& trashDirectory) {
    before_ = platform::StampFolder(trashDirectory);
}

bool TQuarantineListing::Refresh(TMessageNames& names, const std::string& trashDirectory) {
    // Nothing but the last probe changed the folder since it settled: its
    // stamp before this refresh's probe is the one noted after that one.
    const bool unchanged = folder_ == trashDirectory && settled_ && before_ && *before_ == *settled_ &&
                           names.size() == count_ && kept_ + 1 < FullListingEvery;
    before_.reset();
    settled_ = SettledStamp(trashDirectory);
    if (unchanged) {
        ++kept_;
        return false;
    }
    kept_ = 0;
    ++listings_;
    TMessageNames listed;
    try {
        ScanQuarantine(listed, trashDirectory);
        SortMessageNames(listed);
    } catch (...) {
        settled_.reset();
        throw;
    }
    folder_ = trashDirectory;
    count_ = listed.size();
    const bool changed = listed != names;
    names.swap(listed);
    return changed;
}

} // namespace gryndle
