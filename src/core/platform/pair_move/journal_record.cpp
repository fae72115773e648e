#include "core/platform/pair_move/journal_record.h"

#include "core/platform/errors.h"
#include "core/platform/files/files.h"
#include "core/platform/text/line_ends.h"

namespace gryndle::platform {

namespace {

// Whether the bytes stand at that place of the file the name holds, when it is the file of that identity.
bool FileHolds(const std::string& path, const TFileIdentity& identity, std::uint64_t at,
               const std::string& bytes) {
    try {
        TInputFile file(path);
        std::string found(bytes.size(), '\0');
        return file.Identity() == identity && file.ReadAt(at, found.data(), found.size()) == found.size() &&
               found == bytes;
    } catch (const EInOutError&) {
        return false;
    }
}

// Whether the line stands where it was written before a kill: in the log, or in
// the log rotated away under another name in its folder since.
bool Written(TTextFileWriter& log, const std::string& activityLog, const TMoveJournal& record,
             const std::string& line) {
    if (log.Identity() == record.RecordIn)
        return log.Holds(*record.RecordAt, line);
    const std::size_t delimiter = activityLog.find_last_of(std::string("/") + PathDelim);
    const std::string folder = delimiter == std::string::npos ? "." : activityLog.substr(0, delimiter);
    TFileSearch search;
    TSearchRec found;
    for (bool more = search.FindFirst(folder + PathDelim + "*", fa::AnyFile, found); more;
         more = search.FindNext(found)) {
        const std::string path = folder + PathDelim + found.Name;
        if (movesteps::Inspect(path).Identity == record.RecordIn)
            return FileHolds(path, record.RecordIn, *record.RecordAt, line);
    }
    return false;
}

} // namespace

void WriteRecord(movesteps::TLockedFile& journal, TTextFileWriter& log, const std::string& line) {
    try {
        if (int code = journal.Append(JournalRecordAtLine(log.NextLineAt(), log.Identity())))
            throw ELineNotWritten(code);
        log.WriteLine(line);
        log.Flush();
    } catch (const ELineNotWritten&) {
        throw;
    } catch (const EInOutError& error) {
        throw ELineNotWritten(error.ErrorCode());
    }
    movesteps::AfterStep();
}

std::string FinishRecord(movesteps::TLockedFile& journal, const TMoveJournal& record,
                         const std::string& activityLog) {
    try {
        TTextFileWriter log(activityLog);
        // Written before a kill took the process: another start's lines may follow, never precede it.
        if (record.RecordAt && Written(log, activityLog, record, record.Record + std::string(CRLF)))
            return std::string();
        WriteRecord(journal, log, record.Record);
        log.Close();
        return std::string();
    } catch (const Exception& error) {
        return error.what();
    }
}

} // namespace gryndle::platform
