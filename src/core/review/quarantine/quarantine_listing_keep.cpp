// The listing kept between runs of the program: the names of the last full
// listing with the folder's stamp noted before it, taken only for the same
// folder, every name one a listing could give, in the listing's order.

#include "core/platform/files/files.h"
#include "core/review/quarantine/name_order.h"
#include "core/review/quarantine/quarantine_scan.h"
#include "core/support/kept_file.h"

#include <new>

namespace gryndle {

namespace {

constexpr std::string_view Magic = "GRYQLST1";
constexpr std::uint64_t Version = 1;
// Longer than any name a folder entry can have.
constexpr std::size_t NameLimit = 4096;

// A name as a listing gives it: a name in the folder that matches "*.msg".
bool ListableName(const std::string& name) {
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos &&
           platform::MatchesPattern(name, "*.msg");
}

} // namespace

void TQuarantineListing::Keep(const TMessageNames& names) {
    if (!keepDue_ || keptFile_.empty() || !settled_)
        return;
    keepDue_ = false;
    WriteKept(names);
}

void TQuarantineListing::WriteKept(const TMessageNames& names) const {
    TKeptFileWriter kept(Magic, Version);
    kept.Text(folder_);
    kept.Word(settled_->Volume);
    kept.Word(settled_->Folder);
    kept.Word(static_cast<std::uint64_t>(settled_->ChangedNs));
    kept.Word(names.size());
    for (const std::string& name : names)
        kept.Text(name);
    // A listing that cannot be kept is left out: the next run lists the folder.
    kept.WriteTo(keptFile_);
}

void TQuarantineListing::TakeKept(const std::string& trashDirectory) {
    // A kept listing too big for the memory left is left out like a damaged
    // one: the folder is listed, and says so if that fails too.
    try {
        TakeKeptFile(trashDirectory);
    } catch (const std::bad_alloc&) {
        keptNames_.reset();
        settled_.reset();
        folder_.clear();
    }
}

void TQuarantineListing::TakeKeptFile(const std::string& trashDirectory) {
    TKeptFileReader words(keptFile_, Magic, Version);
    std::string folder;
    std::uint64_t fields[4];
    // Every name takes two words at least: a count read wrong asks for no memory.
    if (!words.Text(folder, NameLimit) || folder != trashDirectory || !words.Words(fields, 4) ||
        fields[3] > words.WordsLeft() / 2)
        return;
    TMessageNames names(static_cast<std::size_t>(fields[3]));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!words.Text(names[i], NameLimit) || !ListableName(names[i]) ||
            (i > 0 && CompareNamesDescending(names[i - 1], names[i]) >= 0))
            return;
    }
    if (!words.AtEnd())
        return;
    settled_ = platform::TFolderStamp{fields[0], fields[1], static_cast<std::int64_t>(fields[2])};
    folder_ = trashDirectory;
    count_ = names.size();
    kept_ = 0;
    keptNames_ = std::move(names);
}

} // namespace gryndle
