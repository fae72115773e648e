#pragma once
// Additions to the review that the user turns on: the details view, decoded
// headers, keeping the place across a refresh. Stored beside the twelve
// settings in the same key, under names an earlier reader never asks for, and
// written only when the user changes one: a store where none was ever turned
// on holds exactly the twelve values.

#include "core/settings/settings.h"

#include <string>

namespace gryndle {

struct TReviewOptions {
    bool DetailsView = false;
    bool DecodeHeaders = false;
    // The charset that header bytes outside UTF-8 are read in (a name Qt or ICU knows).
    std::string FallbackCharset = "ISO-8859-1";
    bool KeepPlace = false;
    // How the user laid out the details view: the list's height in pixels (0
    // for the default share) and the columns in the order shown, each as
    // "column:width", separated by commas (empty for the default).
    std::int32_t ListHeight = 0;
    std::string DetailsColumns;

    bool operator==(const TReviewOptions&) const = default;
};

// The value names, in the order they are written.
inline constexpr const char* DetailsViewValue = "DetailsView";
inline constexpr const char* DecodeHeadersValue = "DecodeHeaders";
inline constexpr const char* FallbackCharsetValue = "FallbackCharset";
inline constexpr const char* KeepPlaceValue = "KeepPlace";
inline constexpr const char* ListHeightValue = "DetailsListHeight";
inline constexpr const char* DetailsColumnsValue = "DetailsColumns";

// Reads the options that are stored; a missing one keeps its value and is not
// written. Nothing is read when the settings key cannot be opened. Raises the
// registry errors of the settings for a value of the wrong kind.
void LoadReviewOptions(TReviewOptions& options, const TRegistryFactory& registry);

// Writes the four options into the settings key, creating it when missing.
void SaveReviewOptions(const TReviewOptions& options, const TRegistryFactory& registry);

// Writes the layout of the details view (list height and columns) into the
// settings key; only once the user changed it, so that a store is not given
// values nobody set.
void SaveDetailsLayout(const TReviewOptions& options, const TRegistryFactory& registry);

} // namespace gryndle
