#pragma once
// The split of a log line over the two log labels: the first label keeps the
// longest start of "Log File Entry: " + line that fits its width, the second
// the rest.

#include <cstddef>

namespace gryndle {

// The length of the longest prefix whose width fits maxWidth, as removing one
// character at a time from the end would find it, for widths that grow with
// the prefix. widthOf(n) measures the first n characters. Measures only
// prefixes up to about twice the answer, so a 1 MB line costs no more than a
// short one.
template <class WidthOfPrefix>
std::size_t FittingPrefixLength(std::size_t length, int maxWidth, WidthOfPrefix widthOf) {
    // Grow a bound until it no longer fits (or is the whole text) ...
    std::size_t fits = 0;
    std::size_t bound = 64;
    for (;;) {
        if (bound >= length) {
            if (widthOf(length) <= maxWidth)
                return length;
            bound = length;
            break;
        }
        if (widthOf(bound) > maxWidth)
            break;
        fits = bound;
        bound *= 2;
    }
    // ... then search between the last length that fit and the first that did not.
    while (bound - fits > 1) {
        std::size_t middle = fits + (bound - fits) / 2;
        if (widthOf(middle) <= maxWidth)
            fits = middle;
        else
            bound = middle;
    }
    return fits;
}

} // namespace gryndle
