#pragma once
// Each test builds its own world: a fresh temporary folder, removed afterwards.

#include <string>
#include <vector>

namespace gryndle::testkit {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing delimiter.
    const std::string& Path() const { return path_; }
    // The folder with the delimiter appended, as the quarantine settings hold it.
    std::string Folder() const;
    // A path inside the folder.
    std::string operator/(const std::string& name) const;

private:
    std::string path_;
};

// Points the user's state folder, where moves keep their journals, at a fresh
// temporary folder for the object's life ($XDG_STATE_HOME, or %LOCALAPPDATA%).
class StateHome {
public:
    StateHome();
    ~StateHome();
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;

    // The program's folder inside it, where the journals lie.
    std::string JournalFolder() const;
    // The names in that folder, less the files a start reads instead of the
    // log and the quarantine (their names begin "log-index" and "quarantine-listing").
    std::vector<std::string> Journals() const;

private:
    TempDir dir_;
    std::string old_;
    bool hadOld_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
void MakeFolder(const std::string& path);

// A folder name on another file system than the temporary folder (under
// /dev/shm, on Windows under wine Z:\dev\shm), unique to this process; empty
// where there is none at hand.
std::string OtherFileSystemFolder();

} // namespace gryndle::testkit
