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
        // Written before a kill took the process: another start's lines may follow, never precede it.
        if (record.RecordAt && log.Holds(*record.RecordAt, record.Record + "\r\n"))
            return std::string();
        WriteRecord(journal, log, record.Record);
        log.Close();
        return std::string();
    } catch (const Exception& error) {
        return error.what();
    }
}

} // namespace gryndle::platform
