#pragma once
// The listing of the messages waiting in the quarantine folder.

#include "core/platform/folder_watch/folder_feed.h"
#include "core/platform/folder_watch/folder_stamp.h"
#include "core/review/quarantine/name_changes.h"

#include <future>
#include <optional>
#include <string>
#include <vector>

namespace gryndle {

// Names of the NAME.MSG entries of the quarantine folder, whole and in the
// folder's letter case: every file operation uses the name the folder gave.
// The list and the log lookup use ListedName.
using TMessageNames = std::vector<std::string>;

// A name as listed and matched against the log: its first 30 characters.
std::string ListedName(const std::string& name);
// What the lists show of a name: ListedName in capitals, less a character
// that the cut falls inside (WholeCharactersLength), which would show broken.
std::string ListedCaption(const std::string& name);

void ClearMessageNames(TMessageNames& names);

// Rebuilds the list from every entry of trashDirectory (which ends with the path
// delimiter) that matches "*.msg" in any letter case, folders included. False
// when the folder could not be read whole (not there, no right to read it, no
// file could be opened, a failed read): names may be missing.
bool ScanQuarantine(TMessageNames& names, const std::string& trashDirectory);

// Puts the names in descending byte order, the greatest first. Whole names in
// that order are also in the order of their listed names.
void SortMessageNames(TMessageNames& names);

// ScanQuarantine and SortMessageNames at once: one core reads the folder and
// hands its names on in blocks, the other sorts each block as it comes, and
// the blocks are merged once the folder is read. False as for ScanQuarantine.
bool ListQuarantineSorted(TMessageNames& names, const std::string& trashDirectory,
                          std::size_t blockSize = 1 << 15);

// Whether any change made to a folder from clockNs on moves its stamp: the
// stamp counts below the second (FAT, ext3, HFS+ and many network shares count
// whole ones), and the file systems' clock has passed the end of the step it
// counts in (10 ms on exFAT, 100 ns on Windows, down to 1 ns, as far as its
// value shows), within which a later change would leave it as it is.
bool StampTellsLaterChanges(const platform::TFolderStamp& stamp, std::int64_t clockNs);

// The moments of a refresh's check of the folder where a test changes the
// folder: after the check that leaves the folder's stamp alone, and before
// the probe file, when one is made.
enum class TLookPoint { AfterCheck, BeforeProbeFile };
// Called at each of those moments; a test seam. Does nothing unless a test set a hook.
void SetFolderLookHook(void (*hook)(TLookPoint point));

// The listing kept from one refresh to the next: a folder of a million messages
// takes a second to list, and most refreshes find little or nothing changed.
// Where the system tells a folder's changes (a local file system on Linux),
// the names it told are looked at again and the listing brought up to date
// with them. Elsewhere the listing is kept only while the folder's stamp is
// the one noted when it was listed, looked at after a check that the folder
// takes files that leaves the stamp alone: a probe file would move the stamp
// and hide a change made just before it. Either way it is listed whole on
// every FullListingEvery-th refresh, and at once when the system may have left
// a change untold.
class TQuarantineListing {
public:
    static constexpr int FullListingEvery = 5;
    // Whether the changes the system tells are used, or the stamp alone, as
    // where the system tells nothing.
    enum class TChanges { Told, Stamped };

    explicit TQuarantineListing(TChanges changes = TChanges::Told) : changes_(changes) {}

    // Whether the folder can be used, as DirIsWritable tells: in its place in
    // a refresh. A folder whose listing is kept by its stamp is checked with
    // TakesFilesUnnamed and its stamp looked at after that; the others (and
    // one that the check refuses) are probed with a file, and listed.
    bool Usable(const std::string& trashDirectory);
    // The listing after Usable, on a thread of its own while the refresh
    // reads the log: the names are to be listed again and sorted, or kept as
    // they are.
    void Start(const TMessageNames& names, const std::string& trashDirectory);
    // Waits for the listing and puts it into names. True when the names
    // changed. Raises what the listing raised.
    bool Finish(TMessageNames& names);
    // Waits for the listing and keeps nothing of it: the refresh failed.
    void Abandon();
    // Lists the folder whole at the next refresh, as at the first.
    void Forget();
    // Start and Finish.
    bool Refresh(TMessageNames& names, const std::string& trashDirectory);
    // Where the listing is kept between runs of the program (a file in the
    // user's own state folder; empty: nowhere). A run's first refresh takes
    // it instead of listing the folder when it was made of this folder and
    // the folder's stamp is still the one noted before that listing, looked
    // at as Usable looks at it; anything else drops it.
    void KeepIn(std::string keptFile) { keptFile_ = std::move(keptFile); }
    // Writes the names, as the last Finish left them, to the kept file when
    // that Finish listed the folder whole under a stamp that tells its changes:
    // after the list is shown, so a start waits for it no longer than it must.
    void Keep(const TMessageNames& names);
    // How many times the folder was listed whole.
    int Listings() const { return listings_; }
    // How many refreshes brought the listing up to date with the names the system told.
    int Updates() const { return updates_; }

private:
    struct Listed {
        std::optional<platform::TFolderStamp> Settled;
        std::optional<TMessageNames> Names; // none: the names are kept or updated
        std::optional<TNameChanges> Changes;
        bool Taken = false; // the names the last run kept
    };
    // Takes the kept listing of trashDirectory when it is sound, as the
    // listing last made; changes nothing otherwise.
    void TakeKept(const std::string& trashDirectory);
    void TakeKeptFile(const std::string& trashDirectory);
    void WriteKept(const TMessageNames& names) const;
    TChanges changes_;
    // Before the listing under way: that ends first.
    platform::TFolderFeed feed_;
    std::future<Listed> pending_;
    std::string startedIn_;
    std::string folder_;
    // The stamp Usable found unchanged; none when the folder is to be listed.
    std::optional<platform::TFolderStamp> looked_;
    // The stamp taken before the last listing; none when it cannot be trusted.
    std::optional<platform::TFolderStamp> settled_;
    std::size_t count_ = 0;
    int kept_ = 0;
    int listings_ = 0;
    int updates_ = 0;
    std::string keptFile_;
    bool keptTried_ = false;
    bool keepDue_ = false;
    // The names taken from the kept file, until the refresh that takes them.
    std::optional<TMessageNames> keptNames_;
};

} // namespace gryndle
