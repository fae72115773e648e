/*
 * Moves TReviewOptions between memory and the settings key, each function using a fresh store from
 * the factory. Loading touches just the fields whose values exist, so the caller's struct must
 * hold its defaults beforehand. Saving is split in two: SaveReviewOptions leaves the list height
 * and columns alone, and SaveDetailsLayout writes nothing but those.
 */
#include "core/settings/review_options.h"

#include <algorithm>

namespace gryndle {

void LoadReviewOptions(TReviewOptions& options, const TRegistryFactory& registry) {
    std::unique_ptr<platform::TRegistryStore> store = registry();
    if (!store->OpenKey(SettingsKey, false))
        return;
    // The flags are stored as integers: 0 reads as false and any other number as true.
    for (auto [name, flag] : {std::pair{DetailsViewValue, &options.DetailsView},
                              std::pair{DecodeHeadersValue, &options.DecodeHeaders},
                              std::pair{KeepPlaceValue, &options.KeepPlace}}) {
        if (store->ValueExists(name))
            *flag = store->ReadInteger(name) != 0;
    }
    if (store->ValueExists(FallbackCharsetValue)) {
        options.FallbackCharset = store->ReadString(FallbackCharsetValue);
        // An emptied value means the default, not a charset without a name.
        if (options.FallbackCharset.empty())
            options.FallbackCharset = TReviewOptions{}.FallbackCharset;
    }
    // A negative stored height, say -20, becomes 0 and so gives the default share.
    if (store->ValueExists(ListHeightValue))
        options.ListHeight = std::max(0, store->ReadInteger(ListHeightValue));
    if (store->ValueExists(DetailsColumnsValue))
        options.DetailsColumns = store->ReadString(DetailsColumnsValue);
    store->CloseKey();
}

void SaveReviewOptions(const TReviewOptions& options, const TRegistryFactory& registry) {
    std::unique_ptr<platform::TRegistryStore> store = registry();
    // Passing true creates a missing key; loading passes false, so that reading alone leaves no
    // key behind.
    if (!store->OpenKey(SettingsKey, true))
        return;
    store->WriteInteger(DetailsViewValue, options.DetailsView ? 1 : 0);
    store->WriteInteger(DecodeHeadersValue, options.DecodeHeaders ? 1 : 0);
    store->WriteString(FallbackCharsetValue, options.FallbackCharset);
    store->WriteInteger(KeepPlaceValue, options.KeepPlace ? 1 : 0);
    store->CloseKey();
}

} // namespace gryndle

namespace gryndle {

void SaveDetailsLayout(const TReviewOptions& options, const TRegistryFactory& registry) {
    std::unique_ptr<platform::TRegistryStore> store = registry();
    if (!store->OpenKey(SettingsKey, true))
        return;
    store->WriteInteger(ListHeightValue, options.ListHeight);
    store->WriteString(DetailsColumnsValue, options.DetailsColumns);
    store->CloseKey();
}

} // namespace gryndle
