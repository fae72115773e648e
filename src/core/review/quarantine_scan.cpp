#include "core/review/quarantine_scan.h"

#include "core/platform/files.h"
#include "core/review/name_order.h"

#include <algorithm>

namespace gryndle {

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

void SortMessageNames(TMessageNames& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareNamesDescending(a, b) < 0; });
}

} // namespace gryndle
