/*
 * Turns byte strings into UTF-16 and back so that every byte survives the round trip.
 * WideFromBytes asks Utf8Sequence what starts at each position and escapes a single byte where
 * nothing does; BytesFromWide undoes this unit by unit. The two agree because Utf8Sequence accepts
 * just the spellings that AppendUtf8 writes.
 */
#include "core/support/name_codec.h"

namespace gryndle {

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of bytes and its
// code point; 0 where none starts there (overlong forms and surrogates
// included, so that each character has one spelling and decoding can be undone).
std::size_t Utf8Sequence(std::string_view bytes, char32_t& code) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The text must not be empty. The code is meaningful only when the result is not 0, as a
    // sequence refused later has already stored some bits.
    const unsigned char lead = at(0);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, so the leads begin at 0xC2.
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        // After 0xE0 a second byte below 0xA0 would spell a code under 0x800; after 0xED one above
        // 0x9F would spell a surrogate.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        // These limits keep the code from 0x10000 to 0x10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The size is tested first, since at(1) may lie past the end.
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(at(i)))
            return 0;
        // E2 82 AC: 0x02 grows to 0x82, then to 0x20AC.
        code = (code << 6) | (at(i) & 0x3F);
    }
    return length;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::u16string WideFromBytes(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t code = 0;
        std::size_t length = Utf8Sequence(bytes, code);
        if (length == 0) {
            // Only bytes from 0x80 up come here, as an ASCII byte is a sequence by itself: 0xE9
            // becomes U+DCE9.
            text += static_cast<char16_t>(EscapeBase + static_cast<unsigned char>(bytes.front()));
            length = 1;
        } else if (code >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200: D83D DE00.
            text += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(code);
        }
        bytes.remove_prefix(length);
    }
    return text;
}

std::string BytesFromWide(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Pairs must be tested before escapes: U+10080 is D800 DC80, whose second half alone would
        // pass for the byte 0x80.
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(bytes, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - EscapeBase);
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

} // namespace gryndle
