#include "core/review/quarantine/quarantine_scan.h"

#include "core/platform/files/files.h"
#include "core/platform/text/code_page.h"
#include "core/review/quarantine/name_order.h"
#include "core/review/quarantine/name_sort.h"
#include "core/support/fileutils.h"
#include "core/support/strutils.h"
#include "core/support/two_cores.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace gryndle {

namespace {

constexpr const char* MessagePattern = "*.msg";

// Hands take each name of the folder that matches "*.msg" in any letter case,
// folders included. False when the folder could not be read whole.
template <class Take> bool EachMessageName(const std::string& trashDirectory, Take take) {
    platform::TFileSearch search;
    platform::TSearchRec found;
    for (bool more = search.FindFirst(trashDirectory + MessagePattern, platform::fa::AnyFile, found); more;
         more = search.FindNext(found))
        take(std::move(found.Name));
    search.FindClose();
    return search.Whole();
}

void (*lookHook)(TLookPoint) = nullptr;

void Look(TLookPoint point) {
    if (lookHook != nullptr)
        lookHook(point);
}

// The step the stamp counts in as far as its value shows, from 1 ns to 100 ms;
// 0 for a whole second.
std::int64_t StampStep(std::int64_t ns) {
    if (ns % 1000000000 == 0)
        return 0;
    std::int64_t step = 100000000;
    while (ns % step != 0)
        step /= 10;
    return step;
}

// The folder's stamp once it tells every later change; none when it does not
// come to do so soon.
std::optional<platform::TFolderStamp> SettledStamp(const std::string& folder) {
    std::optional<platform::TFolderStamp> stamp = platform::StampFolder(folder);
    if (!stamp || StampStep(stamp->ChangedNs) == 0)
        return std::nullopt;
    const std::int64_t patienceMs = 50 + StampStep(stamp->ChangedNs) / 1000000;
    for (std::int64_t waited = 0; !StampTellsLaterChanges(*stamp, platform::StampClockNs()); ++waited) {
        if (waited == patienceMs)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return stamp;
}

// The told names that the listing would hold, each looked at again: whether it
// stands now. None when one of them cannot be looked at.
std::optional<TNameChanges> LookAgain(const std::string& trashDirectory,
                                      const std::vector<std::string>& told) {
    TNameChanges changes;
    for (const std::string& name : told) {
        if (!platform::MatchesPattern(name, MessagePattern))
            continue;
        const std::optional<bool> stands = platform::EntryStands(trashDirectory + name);
        if (!stands)
            return std::nullopt;
        (*stands ? changes.Standing : changes.Gone).push_back(name);
    }
    auto greater = [](const std::string& a, const std::string& b) {
        return CompareNamesDescending(a, b) < 0;
    };
    std::sort(changes.Standing.begin(), changes.Standing.end(), greater);
    std::sort(changes.Gone.begin(), changes.Gone.end(), greater);
    return changes;
}

} // namespace

bool StampTellsLaterChanges(const platform::TFolderStamp& stamp, std::int64_t clockNs) {
    const std::int64_t step = StampStep(stamp.ChangedNs);
    return step != 0 && clockNs - stamp.ChangedNs >= step;
}

void SetFolderLookHook(void (*hook)(TLookPoint point)) {
    lookHook = hook;
}

void ClearMessageNames(TMessageNames& names) {
    names.clear();
    names.shrink_to_fit();
}

bool ScanQuarantine(TMessageNames& names, const std::string& trashDirectory) {
    ClearMessageNames(names);
    return EachMessageName(trashDirectory, [&names](std::string name) { names.push_back(std::move(name)); });
}

std::string ListedName(const std::string& name) {
    return name.substr(0, MaxNameLength);
}

std::string ListedCaption(const std::string& name) {
    return UpperAscii(std::string_view(name).substr(0, platform::WholeCharactersLength(name, MaxNameLength)));
}

void SortMessageNames(TMessageNames& names) {
    if (names.size() < (1 << 16) || !HasTwoCores()) {
        names = std::move(SortNames(std::move(names)).Names);
        return;
    }
    // Two cores sort a half each.
    const auto middle = names.begin() + static_cast<std::ptrdiff_t>(names.size() / 2);
    TMessageNames secondHalf(std::make_move_iterator(middle), std::make_move_iterator(names.end()));
    names.erase(middle, names.end());
    TSortedNames halves[2];
    OnTwoCores([&] { halves[1] = SortNames(std::move(secondHalf)); },
               [&] { halves[0] = SortNames(std::move(names)); });
    names = MergeSortedNames(std::move(halves[0]), std::move(halves[1]));
}

bool ListQuarantineSorted(TMessageNames& names, const std::string& trashDirectory, std::size_t blockSize) {
    if (!HasTwoCores()) {
        const bool whole = ScanQuarantine(names, trashDirectory);
        SortMessageNames(names);
        return whole;
    }
    std::mutex mutex;
    std::condition_variable handedOn;
    std::deque<TMessageNames> listedBlocks;
    bool listed = false;
    bool whole = false;
    TNameMerger merger;
    auto hand = [&](TMessageNames& block, bool last) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!block.empty())
                listedBlocks.push_back(std::move(block));
            listed = last;
        }
        handedOn.notify_one();
        block = TMessageNames();
        if (!last)
            block.reserve(blockSize);
    };
    OnTwoCores(
        [&] {
            TMessageNames block;
            block.reserve(blockSize);
            // The sorting side waits for the end however the listing ends.
            try {
                whole = EachMessageName(trashDirectory, [&](std::string name) {
                    block.push_back(std::move(name));
                    if (block.size() == blockSize)
                        hand(block, false);
                });
            } catch (...) {
                TMessageNames none;
                hand(none, true);
                throw;
            }
            hand(block, true);
        },
        [&] {
            for (;;) {
                TMessageNames block;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    handedOn.wait(lock, [&] { return !listedBlocks.empty() || listed; });
                    if (listedBlocks.empty())
                        return;
                    block = std::move(listedBlocks.front());
                    listedBlocks.pop_front();
                }
                merger.Add(std::move(block));
            }
        });
    names = merger.Take();
    return whole;
}

bool TQuarantineListing::Usable(const std::string& trashDirectory) {
    looked_.reset();
    if (!keptTried_ && !settled_ && !keptFile_.empty()) {
        keptTried_ = true;
        TakeKept(trashDirectory);
    }
    // Where the system tells the changes, it tells those made around the
    // probe file too; a listing due in any case makes its own probe.
    if (changes_ == TChanges::Stamped || !feed_.Watching()) {
        const bool keepable = settled_ && folder_ == trashDirectory && kept_ + 1 < FullListingEvery;
        // Checked first and the stamp looked at after: the check leaves the
        // stamp alone, so a change made before the look moves it from the
        // one noted, and one made after moves it from the one looked at.
        if (keepable && platform::TakesFilesUnnamed(trashDirectory)) {
            Look(TLookPoint::AfterCheck);
            std::optional<platform::TFolderStamp> stamp = platform::StampFolder(trashDirectory);
            if (stamp && *stamp == *settled_) {
                looked_ = stamp;
                return true;
            }
        }
    }
    Look(TLookPoint::BeforeProbeFile);
    return DirIsWritable(trashDirectory);
}

void TQuarantineListing::Start(const TMessageNames& names, const std::string& trashDirectory) {
    Abandon();
    std::optional<TMessageNames> taken = std::move(keptNames_);
    keptNames_.reset();
    // The listing the last run kept, the folder unchanged since up to Usable's look.
    if (taken && looked_ && folder_ == trashDirectory) {
        Listed listed;
        listed.Settled = looked_;
        listed.Names = std::move(taken);
        listed.Taken = true;
        looked_.reset();
        startedIn_ = trashDirectory;
        std::promise<Listed> done;
        done.set_value(std::move(listed));
        pending_ = done.get_future();
        return;
    }
    const bool sameListing =
        folder_ == trashDirectory && names.size() == count_ && kept_ + 1 < FullListingEvery;
    const bool updated = sameListing && changes_ == TChanges::Told && feed_.Watching();
    // Nothing changed the folder since it was listed, up to Usable's look.
    std::optional<platform::TFolderStamp> unchanged;
    if (sameListing && !updated)
        unchanged = looked_;
    looked_.reset();
    startedIn_ = trashDirectory;
    pending_ = std::async(std::launch::async, [this, trashDirectory, updated, unchanged] {
        Listed listed;
        if (updated) {
            if (std::optional<std::vector<std::string>> told = feed_.Take(trashDirectory)) {
                listed.Changes = LookAgain(trashDirectory, *told);
                if (listed.Changes)
                    return listed;
            }
        }
        // The stamp looked at, not one taken now: a change made since that
        // look is in neither the names kept nor the stamp noted, and moves
        // the stamp from it.
        if (unchanged) {
            listed.Settled = unchanged;
            return listed;
        }
        // Taken before the listing: a change made while it runs moves the stamp past this one,
        // and is told by a feed that watches from here on (a watch started anew).
        listed.Settled = SettledStamp(trashDirectory);
        if (changes_ == TChanges::Told)
            feed_.Watch(trashDirectory);
        // Names the listing could not read are missing from it, and neither
        // the stamp nor the feed would tell them: the next refresh lists again.
        if (!ListQuarantineSorted(listed.Names.emplace(), trashDirectory)) {
            listed.Settled.reset();
            feed_.Stop();
        }
        return listed;
    });
}

bool TQuarantineListing::Finish(TMessageNames& names) {
    if (!pending_.valid())
        throw std::logic_error("no listing under way");
    Listed listed;
    try {
        listed = pending_.get();
    } catch (...) {
        settled_.reset();
        feed_.Stop();
        keepDue_ = false;
        throw;
    }
    settled_ = listed.Settled;
    keepDue_ = false;
    if (listed.Changes) {
        bool changed = false;
        try {
            changed = ApplyNameChanges(names, std::move(*listed.Changes));
        } catch (...) {
            // The names are as they were, but the changes told are spent: the
            // next refresh lists the folder whole.
            Forget();
            throw;
        }
        ++kept_;
        ++updates_;
        count_ = names.size();
        return changed;
    }
    if (!listed.Names) {
        ++kept_;
        return false;
    }
    // Kept names count as a kept refresh: the folder is listed whole within
    // as many refreshes as in the run that listed it.
    kept_ = listed.Taken ? 1 : 0;
    keepDue_ = !listed.Taken && listed.Settled.has_value();
    if (!listed.Taken)
        ++listings_;
    folder_ = startedIn_;
    count_ = listed.Names->size();
    const bool changed = *listed.Names != names;
    names.swap(*listed.Names);
    return changed;
}

void TQuarantineListing::Abandon() {
    // The refresh failed and says why; nothing of its listing counts, and the
    // changes it was told are told again by the next full listing.
    if (!pending_.valid())
        return;
    pending_.wait();
    pending_ = {};
    feed_.Stop();
}

void TQuarantineListing::Forget() {
    Abandon();
    keptNames_.reset();
    keepDue_ = false;
    feed_.Stop();
    looked_.reset();
    settled_.reset();
    folder_.clear();
}

bool TQuarantineListing::Refresh(TMessageNames& names, const std::string& trashDirectory) {
    Start(names, trashDirectory);
    return Finish(names);
}

} // namespace gryndle
