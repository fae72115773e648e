#pragma once
// Texts cross between the core's 8-bit strings and the widgets through the
// local 8-bit code page; bytes that do not convert become replacement characters.

#include <QString>

#include <string>

namespace gryndle {

inline QString Local(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string LocalBytes(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// The cut mark "…" in the local code page, or "..." where it has no such character.
inline std::string LocalCutMark() {
    const QString mark(QChar(0x2026));
    std::string bytes = LocalBytes(mark);
    return Local(bytes) == mark ? bytes : std::string("...");
}

} // namespace gryndle
