/*
 * Tests a settings store that keeps texts and integers under registry keys, run against the real
 * Windows registry or, elsewhere, against a registry-format settings file. A fixture gives each
 * test its own scratch place and hands out stores over it, so a value written through one store
 * can be read back through a fresh one. Values the store itself would not write are put there
 * behind its back, and the typed reads are then checked for the result or the exact error text.
 * The file-based store has further tests for permissions, damaged content, read-only files and two
 * processes writing at once.
 */
#include "core/platform/errors.h"
#include "core/platform/registry/registry_store.h"
#include "testkit/errors.h"
#include "testkit/tempdir.h"

#include <gtest/gtest.h>

#include <functional>

#ifdef _WIN32
#include "core/platform/registry/registry_win32.h"
#include <windows.h>
#else
#include "core/platform/registry/regedit_file.h"
#include "core/platform/registry/registry_file.h"
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace gryndle::platform {
namespace {

// The leading backslash matters to both helpers that write raw values: the Windows one strips it
// with substr(1), because a subkey path there must not start with one, and the file one relies on
// it as the separator after HKEY_CURRENT_USER.
const std::string Key = "\\Software\\Corvath\\Gryndle\\0.1";

// The platform's real store, kept apart from the user's own settings: a scratch
// registry key on Windows, a settings file in a temporary folder elsewhere.
class RealStore : public ::testing::Test {
protected:
#ifdef _WIN32
    void SetUp() override {
        // The process id and the test's name together keep runs at the same time, and tests within
        // one run, out of each other's keys.
        scratchName_ = "Software\\GryndleTests\\" + std::to_string(GetCurrentProcessId()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, scratchName_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &scratch_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        // The handle is closed before the tree is deleted, so that the key does not linger, marked
        // for deletion, behind an open handle.
        RegCloseKey(scratch_);
        RegDeleteTreeA(HKEY_CURRENT_USER, scratchName_.c_str());
    }
    std::unique_ptr<TRegistryStore> Store() {
        return std::make_unique<TWin32RegistryStore>(scratch_);
    }
    // Writes a value with any type and bytes straight through the system, so a test can set up
    // data whose type and size do not fit together. Key is created if it is not there yet.
    void PutRaw(const std::string& name, std::uint32_t type, const std::string& bytes) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(scratch_, Key.substr(1).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    std::string scratchName_;
    HKEY scratch_ = nullptr;
#else
    // Each call gives a new store over the same file, so what a second store sees must have come
    // through the file and not from the first one's memory.
    std::unique_ptr<TRegistryStore> Store() {
        return std::make_unique<TFileRegistryStore>(FileName());
    }
    std::string FileName() const {
        return dir_ / "Gryndle.reg";
    }
    void PutRaw(const std::string& name, std::uint32_t type, const std::string& bytes) {
        // The whole file is parsed, changed and written again, so values from earlier calls stay;
        // a file not there yet counts as an empty one.
        TRegFile file = testkit::Exists(FileName()) ? ParseRegFile(testkit::ReadFile(FileName()), FileName())
                                                    : TRegFile{};
        file.ProvideKey("HKEY_CURRENT_USER" + Key).SetValue({name, type, bytes});
        testkit::WriteFile(FileName(), FormatRegFile(file));
    }

    testkit::TempDir dir_;
#endif

    static std::string ErrorOf(const std::function<void()>& action) {
        return testkit::RegistryErrorOf(action);
    }
};

TEST_F(RealStore, OpensMissingKeysOnlyWithCreation) {
    auto store = Store();
    EXPECT_FALSE(store->OpenKey(Key, false));
    // Creation makes the parents too: the fresh stores below find both this key and
    // \Software\Corvath, which nobody created by itself.
    EXPECT_TRUE(store->OpenKey(Key, true));
    store->CloseKey();
    EXPECT_TRUE(Store()->OpenKey(Key, false));
    EXPECT_TRUE(Store()->OpenKey("\\Software\\Corvath", false));
    EXPECT_FALSE(Store()->OpenKey(Key + "\\WindowState", false));
    // CreateKey takes a full path and works on a store that has opened no key.
    Store()->CreateKey(Key + "\\WindowState");
    EXPECT_TRUE(Store()->OpenKey(Key + "\\WindowState", false));
}

TEST_F(RealStore, WritesAndReadsTextsAndIntegers) {
    auto store = Store();
    ASSERT_TRUE(store->OpenKey(Key, true));
    // The text has a byte above ASCII and ends with a backslash, two things that a quoted text
    // format can easily spoil on the way out and back.
    store->WriteString("TrashDirectory", "c:\\quarantine \xe9\\");
    store->WriteString("LogFile", "");
    // A negative number checks the sign: as 32 bits, -3 is fffffffd, and it must come back as -3
    // rather than 4294967293.
    store->WriteInteger("DelayMinutes", -3);
    store->CloseKey();

    auto reader = Store();
    ASSERT_TRUE(reader->OpenKey(Key, false));
    EXPECT_TRUE(reader->ValueExists("TrashDirectory"));
    EXPECT_TRUE(reader->ValueExists("LogFile"));
    EXPECT_FALSE(reader->ValueExists("RelayDirectory"));
    EXPECT_EQ(reader->ReadString("TrashDirectory"), "c:\\quarantine \xe9\\");
    EXPECT_EQ(reader->ReadString("LogFile"), "");
    EXPECT_EQ(reader->ReadInteger("DelayMinutes"), -3);
}

TEST_F(RealStore, TypedReadsFailAsTheRegistryDoes) {
    // The lengths are given because a literal with a zero byte would otherwise be cut there; the
    // terminator is part of the stored data, so "10" takes three bytes.
    PutRaw("Two", regtype::String, std::string("10\0", 3));
    PutRaw("Four", regtype::String, std::string("1000\0", 5));
    PutRaw("Short", regtype::Binary, "\x01\x02");
    PutRaw("Expand", regtype::ExpandString, std::string("%TEMP%\\x\0", 9));
    PutRaw("Cut", regtype::String, std::string("ab\0cd\0", 6));
    PutRaw("NoData", regtype::DWord, "");
    PutRaw("Number", regtype::DWord, std::string("\x07\0\0\0", 4));
    auto store = Store();
    ASSERT_TRUE(store->OpenKey(Key, false));

    // The size decides which error comes first. Three bytes fit into a four-byte integer, so the
    // data is fetched and then refused for its type; the five bytes of "1000" do not fit, so the
    // fetch itself fails, with the same text as for a missing value.
    EXPECT_EQ(ErrorOf([&] { store->ReadInteger("Two"); }), "Invalid data type for 'Two'");
    EXPECT_EQ(ErrorOf([&] { store->ReadInteger("Four"); }), "Failed to get data for 'Four'");
    EXPECT_EQ(ErrorOf([&] { store->ReadInteger("Short"); }), "Invalid data type for 'Short'");
    EXPECT_EQ(ErrorOf([&] { store->ReadInteger("Missing"); }), "Failed to get data for 'Missing'");
    EXPECT_EQ(ErrorOf([&] { store->ReadString("Number"); }), "Invalid data type for 'Number'");
    EXPECT_EQ(store->ReadInteger("Number"), 7);
    EXPECT_EQ(store->ReadString("Expand"), "%TEMP%\\x");
    // A text ends at its first zero byte, so the "cd" stored after it is dropped.
    EXPECT_EQ(store->ReadString("Cut"), "ab");
    // With no bytes at all, even a DWord reads as an empty text, whereas Number, which has its
    // four bytes, is refused for its type. A missing value also gives an empty text and no error,
    // unlike in ReadInteger.
    EXPECT_EQ(store->ReadString("NoData"), "");
    EXPECT_EQ(store->ReadString("Missing"), "");
    EXPECT_TRUE(store->ValueExists("Short"));
}

#ifndef _WIN32
TEST_F(RealStore, KeepsTheFileOwnerOnlyAndReadableByTheRegistryEditor) {
    auto store = Store();
    ASSERT_TRUE(store->OpenKey(Key, true));
    store->WriteInteger("DelayMinutes", 10);
    struct stat st;
    ASSERT_EQ(stat(FileName().c_str(), &st), 0);
    // The mask keeps just the permission bits, as st_mode holds the file type as well.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The key is still open here, so the write must reach the file at once and not wait for
    // CloseKey. The number is written as eight hexadecimal digits: 10 becomes 0000000a.
    EXPECT_EQ(testkit::ReadFile(FileName()),
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvath\\Gryndle\\0.1]\r\n"
              "\"DelayMinutes\"=dword:0000000a\r\n\r\n");
}

TEST_F(RealStore, NeverWritesOverADamagedFile) {
    // The third line lacks its closing bracket, which is the line number the error must name.
    // Opening with creation is the risky case, since a store that took the file for empty would
    // write a new one over it.
    const std::string damaged = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Corvath\\Gryndle\\0.1\r\n";
    testkit::WriteFile(FileName(), damaged);
    EXPECT_EQ(ErrorOf([&] { Store()->OpenKey(Key, true); }),
              "Settings file " + FileName() + " is damaged at line 3");
    EXPECT_EQ(testkit::ReadFile(FileName()), damaged);
}

TEST_F(RealStore, RespectsASettingsFileMadeReadOnly) {
    auto store = Store();
    ASSERT_TRUE(store->OpenKey(Key, true));
    store->WriteInteger("DelayMinutes", 10);
    std::string before = testkit::ReadFile(FileName());
    // The store has its key open before the mode changes, so the refusal has to come from the
    // write itself.
    chmod(FileName().c_str(), 0400);
    EXPECT_EQ(ErrorOf([&] { store->WriteInteger("DelayMinutes", 20); }),
              "Failed to set data for 'DelayMinutes'");
    EXPECT_EQ(testkit::ReadFile(FileName()), before);
}

TEST_F(RealStore, TwoProcessesWritingAtOnceLoseNeithersValues) {
    // The key is made before the fork, so the children compete over values alone and not over
    // creating it.
    ASSERT_TRUE(Store()->OpenKey(Key, true));
    constexpr int PerProcess = 40;
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            // The store is made after the fork, so neither child inherits one from the parent.
            auto store = Store();
            bool ok = store->OpenKey(Key, true);
            // The children use separate names, P0-0 to P0-39 and P1-0 to P1-39. If one wrote back
            // a file it had read before the other's last write, some of the 80 values would be
            // missing below.
            for (int i = 0; ok && i < PerProcess; ++i)
                store->WriteInteger("P" + std::to_string(child) + "-" + std::to_string(i), i);
            // _exit ends the child on the spot; if it returned, it would go on with the parent's
            // checks and remove the temporary folder that both use.
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        // Both children must have ended before the values are read, or a late write would look
        // like a lost one.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto reader = Store();
    ASSERT_TRUE(reader->OpenKey(Key, false));
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < PerProcess; ++i)
            EXPECT_EQ(reader->ReadInteger("P" + std::to_string(child) + "-" + std::to_string(i)), i);
    }
}
#endif

} // namespace
} // namespace gryndle::platform
