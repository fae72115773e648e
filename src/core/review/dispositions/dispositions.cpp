/*
 * Carries out the decision on a quarantined message and builds the texts that ask about it and
 * record it. DisposeOfPair picks erase or move; each settles the envelope's name and leaves the
 * file work to the platform layer. The activity record travels down with that call, so the caller
 * opens the log and composes the stamped line beforehand.
 */
#include "core/review/dispositions/dispositions.h"

#include "core/platform/files/files.h"
#include "core/platform/places.h"
#include "core/review/message/envelope_name.h"
#include "core/support/fileutils.h"
#include "core/support/pathutils.h"

namespace gryndle {

const char* DispositionVerb(TDisposition disposition) {
    switch (disposition) {
    case TDisposition::Delete:
        return "delete";
    case TDisposition::Relay:
        return "relay";
    case TDisposition::Archive:
        return "archive";
    }
    // Reached only by a value outside the three named ones; callers still get a valid, empty text.
    return "";
}

const char* DispositionTag(TDisposition disposition) {
    return disposition == TDisposition::Relay ? " VALID: " : " SPAM: ";
}

std::string ConfirmationQuestion(const char* verb, const std::string& subject) {
    return std::string("You are about to ") + verb + " <" + subject + ">\r\nAre you sure?";
}

void EraseMessagePair(const std::string& trashDirectory, const std::string& name,
                      const platform::TActivityRecord& record) {
    // The envelope's spelling is settled before ErasePair starts, while both files still stand.
    // Where several exist, EnvelopeName chooses one, and only that one is passed on.
    platform::ErasePair(trashDirectory, name, EnvelopeName(trashDirectory, name), record);
}

void MoveMessagePair(const std::string& trashDirectory, const std::string& targetDirectory,
                     const std::string& name, platform::TLoneMessage lone,
                     const platform::TActivityRecord& record) {
    platform::MovePair(trashDirectory, targetDirectory, name, OnlyEnvelopeName(trashDirectory, name), lone,
                       record);
}

void DisposeOfPair(TDisposition disposition, const std::string& trashDirectory,
                   const std::string& targetDirectory, const std::string& name,
                   const platform::TActivityRecord& record) {
    // targetDirectory plays no part in Delete. Relay and Archive share the move and differ only in
    // their LoneMessageRule.
    if (disposition == TDisposition::Delete)
        EraseMessagePair(trashDirectory, name, record);
    else
        MoveMessagePair(trashDirectory, targetDirectory, name, LoneMessageRule(disposition), record);
}

platform::TLoneMessage LoneMessageRule(TDisposition disposition) {
    return disposition == TDisposition::Archive ? platform::TLoneMessage::MoveAlone
                                                : platform::TLoneMessage::Refuse;
}

std::string ActivityLogPath() {
    return ActivityLogPath(platform::ProgramPath(), platform::UserDataFolder());
}

std::string ActivityLogPath(const std::string& programPath, const std::string& userDataFolder) {
    std::string beside = ForceExt(programPath, ".LOG");
    std::size_t delimiter = beside.rfind(platform::PathDelim);
    // The disk is asked last, only when there is a folder to test and another place to go. With
    // /opt/app/prog not writable and /home/u/data as the user's folder, the name prog.LOG is kept
    // and put in a subfolder of /home/u/data.
    if (delimiter == std::string::npos || userDataFolder.empty() ||
        DirIsWritable(beside.substr(0, delimiter)))
        return beside;
    std::string folder = WithTrailingBackslash(userDataFolder) + "Corvath";
    platform::MakeFolders(folder);
    return folder + platform::PathDelim + beside.substr(delimiter + 1);
}

std::string LogStamp(const platform::TLocalTime& time, const platform::TRegionalFormat& format) {
    // Appended rather than "[" + text: GCC 12 warns falsely on that form (its bug 105329).
    std::string stamp = "[";
    stamp += platform::FormatDateTime("dd/mmm/yyyy:hh:nn:ss", time, format);
    stamp += "]";
    return stamp;
}

TActivityLog::TActivityLog(const std::string& path) : file_(path) {}

void TActivityLog::WriteLine(const std::string& stampedLine) {
    file_.WriteLine(stampedLine);
}

platform::TActivityRecord TActivityLog::Record(std::string stampedLine) {
    // The record holds the address of file_, so this log must outlive it.
    return {&file_, std::move(stampedLine)};
}

void TActivityLog::Close() {
    file_.Close();
}

std::string ActivityLine(const std::string& stamp, TDisposition disposition,
                         const std::string& antiRelayLine) {
    // The tag brings its own spaces on both sides, so nothing is put between the parts.
    return stamp + DispositionTag(disposition) + antiRelayLine;
}

void WriteActivityLine(const std::string& path, const std::string& stampedLine) {
    TActivityLog log(path);
    log.WriteLine(stampedLine);
    // Closed explicitly so that a failure to close reaches the caller as an error.
    log.Close();
}

} // namespace gryndle
