#include "core/platform/text/text_writer.h"

#include "core/platform/text/line_ends.h"

#include <string>

namespace gryndle::platform {

void TTextFileWriter::WriteLine(std::string_view text) {
    EndUnfinishedLine();
    std::string line(text);
    line += CRLF;
    Append(line);
}

std::uint64_t TTextFileWriter::NextLineAt() {
    EndUnfinishedLine();
    return Size();
}

bool TTextFileWriter::Holds(std::uint64_t at, std::string_view bytes) {
    std::string found(bytes.size(), '\0');
    return ReadAt(at, found.data(), found.size()) && found == bytes;
}

void TTextFileWriter::EndUnfinishedLine() {
    const std::uint64_t end = Size();
    char last = LF;
    // Every writer holds the lock and cuts its own short write back: only a writer killed before that,
    // or an edit by hand, leaves a line unfinished. It is ended, never cut: nothing in the log is lost.
    if (end > 0 && ReadAt(end - 1, &last, 1) && last != LF)
        Append(std::string(CRLF));
}

} // namespace gryndle::platform
