#pragma once
// Texts cross between the core's 8-bit strings and the widgets here, and only
// here. On Windows the bytes are in the ANSI code page, which Qt's file-name
// codec converts both ways. Elsewhere names are bytes of any value, which Qt
// reads as UTF-8 and would turn into replacement characters; the core's codec
// keeps each such byte, so a name or path shown in a widget comes back as the
// same bytes, and typed text is converted once.

#ifndef _WIN32
#include "core/support/name_codec.h"
#endif

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace gryndle {

inline QString Local(const std::string& text) {
#ifdef _WIN32
    return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
#else
    const std::u16string wide = WideFromBytes(text);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
#endif
}

inline std::string LocalBytes(const QString& text) {
#ifdef _WIN32
    return QFile::encodeName(text).toStdString();
#else
    return BytesFromWide(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<std::size_t>(text.size())));
#endif
}

// The cut mark "…" in the local code page, or "..." where it has no such character.
inline std::string LocalCutMark() {
    const QString mark(QChar(0x2026));
    std::string bytes = LocalBytes(mark);
    return Local(bytes) == mark ? bytes : std::string("...");
}

} // namespace gryndle
