#include "core/platform/journal_record.h"

#include "core/platform/errors.h"

namespace gryndle::platform {

void WriteRecord(movesteps::LockedFile& journal, TextFileWriter& log, const std::string& line) {
    try {
        if (int code = journal.Append(JournalRecordAtLine(log.Size())))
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

std::string FinishRecord(movesteps::LockedFile& journal, const TMoveJournal& record,
                         const std::string& activityLog) {
    try {
        TextFileWriter log(activityLog);
        const std::string line = record.Record + "\r\n";
        if (record.RecordAt) {
            // Written before a kill took the process: another start's lines may follow, never precede it.
            if (log.Holds(*record.RecordAt, line))
                return std::string();
            // Cut short by a full disk, and the kill fell before the writer cut it off again.
            const std::uint64_t size = log.Size();
            if (size > *record.RecordAt && size < *record.RecordAt + line.size() &&
                log.Holds(*record.RecordAt, std::string_view(line).substr(0, size - *record.RecordAt)))
                log.CutBack(*record.RecordAt);
        }
        WriteRecord(journal, log, record.Record);
        log.Close();
        return std::string();
    } catch (const Exception& error) {
        return error.what();
    }
}

} // namespace gryndle::platform
