/*
 * Checks a reader and a writer of REGEDIT4 text against each other and against hand-written input.
 * Parsing turns text into keys that hold typed values as raw bytes, and formatting turns such keys
 * back into text. One test reads fixed text, one formats a built file and parses the result, and
 * one feeds broken text and compares the whole error message. The tests share only the key path
 * and work on strings in memory.
 */
#include "core/platform/errors.h"
#include "core/platform/registry/regedit_file.h"
#include "core/platform/registry/registry_store.h"

#include <gtest/gtest.h>

namespace gryndle::platform {
namespace {

// Its single backslashes go between the brackets of a key line as they are; only quoted value text
// doubles them.
const std::string KeyPath = "HKEY_CURRENT_USER\\Software\\Corvath\\Gryndle\\0.1";

TEST(TRegFile, ReadsTheKindsOfValuesTheRegistryEditorWrites) {
    // Lines end in a bare \n here, while the writer's end in \r\n, so the reader has to take both.
    const std::string text = "REGEDIT4\n"
                             "\n"
                             "[" +
                             KeyPath +
                             "]\n"
                             "\"TrashDirectory\"=\"c:\\\\trash \\\"q\\\"\"\n"
                             "\"DelayMinutes\"=dword:0000000a\n"
                             "@=\"default\"\n"
                             "; a comment\n"
                             "\"Expand\"=hex(2):25,54,00\n"
                             "\"Blob\"=hex:01,02,\\\n"
                             "  03\n"
                             "\"Empty\"=hex:\n";
    TRegFile file = ParseRegFile(text, "Gryndle.reg");
    // The lower-case path must still find the key: lookups ignore case, for values as well.
    TRegFileKey* key = file.FindKey("hkey_current_user\\software\\corvath\\gryndle\\0.1");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->FindValue("trashdirectory"), nullptr);
    // The length of 13 counts the closing zero byte, which the quoted text lacks and the reader
    // adds.
    EXPECT_EQ(key->FindValue("TrashDirectory")->Data, std::string("c:\\trash \"q\"\0", 13));
    EXPECT_EQ(key->FindValue("DelayMinutes")->Type, regtype::DWord);
    // A dword is kept as four bytes, lowest first: 0000000a becomes 0a 00 00 00.
    EXPECT_EQ(key->FindValue("DelayMinutes")->Data, std::string("\x0a\0\0\0", 4));
    EXPECT_EQ(key->FindValue("")->Data, std::string("default\0", 8));
    EXPECT_EQ(key->FindValue("Expand")->Type, regtype::ExpandString);
    EXPECT_EQ(key->FindValue("Blob")->Data, "\x01\x02\x03");
    EXPECT_EQ(key->FindValue("Empty")->Data, "");
    // A parent counts as present though the text has no line for it, but only at a whole path
    // component: Corv is no parent of Corvath.
    EXPECT_TRUE(file.HasKey("HKEY_CURRENT_USER\\Software\\Corvath"));
    EXPECT_FALSE(file.HasKey("HKEY_CURRENT_USER\\Software\\Corv"));
}

TEST(TRegFile, WritesWhatItReadsBack) {
    TRegFile file;
    TRegFileKey& key = file.ProvideKey(KeyPath);
    key.SetValue({"Plain", regtype::String, std::string("c:\\x \"y\" \xe9\0", 11)});
    key.SetValue({"Lines", regtype::String, std::string("a\r\nb\0", 5)});
    // These three bytes have no closing zero. Written as plain quoted text they would come back
    // with one and fail the comparison below.
    key.SetValue({"NoZero", regtype::String, "abc"});
    key.SetValue({"Number", regtype::DWord, std::string("\xff\xff\xff\xff", 4)});
    key.SetValue({"Long", regtype::Binary, std::string(100, '\x5a')});
    key.SetValue({"Odd", 0x2a, "\x01"});
    key.SetValue({"", regtype::String, std::string("d\0", 2)});
    file.ProvideKey(KeyPath + "\\WindowState")
        .SetValue({"Window State", regtype::DWord, std::string(4, '\0')});

    std::string text = FormatRegFile(file);
    EXPECT_EQ(text.substr(0, 12), "REGEDIT4\r\n\r\n");
    EXPECT_NE(text.find("\"Plain\"=\"c:\\\\x \\\"y\\\" \xe9\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"Number\"=dword:ffffffff\r\n"), std::string::npos);
    // Text with a line break can't stand in one quoted line, so it is written as hex bytes with
    // its type number.
    EXPECT_NE(text.find("\"Lines\"=hex(1):61,0d,0a,62,00\r\n"), std::string::npos);
    EXPECT_NE(text.find(",\\\r\n  5a,"), std::string::npos);

    TRegFile again = ParseRegFile(text, "Gryndle.reg");
    // Sizes are asserted first because the loops index both files alike; this also requires the
    // order of keys and values to survive.
    ASSERT_EQ(again.Keys.size(), file.Keys.size());
    for (std::size_t k = 0; k < file.Keys.size(); ++k) {
        EXPECT_EQ(again.Keys[k].Path, file.Keys[k].Path);
        ASSERT_EQ(again.Keys[k].Values.size(), file.Keys[k].Values.size());
        for (std::size_t v = 0; v < file.Keys[k].Values.size(); ++v) {
            EXPECT_EQ(again.Keys[k].Values[v].Name, file.Keys[k].Values[v].Name);
            EXPECT_EQ(again.Keys[k].Values[v].Type, file.Keys[k].Values[v].Type);
            EXPECT_EQ(again.Keys[k].Values[v].Data, file.Keys[k].Values[v].Data);
        }
    }
}

TEST(TRegFile, ReportsADamagedFileWithItsNameAndLine) {
    struct Case {
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"", 1},
        {std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         1},
        {"REGEDIT5\r\n", 1},
        {"REGEDIT4\r\n\r\n[" + KeyPath + "\r\n", 3},
        {"REGEDIT4\r\n\r\n[" + KeyPath + "]\r\n\"A\"=\"cut short\r\n", 4},
        {"REGEDIT4\r\n\r\n[" + KeyPath + "]\r\n\"A\"=qword:01\r\n", 4},
        {"REGEDIT4\r\n\r\n[" + KeyPath + "]\r\n\"A\"=dword:1234567890\r\n", 4},
        {"REGEDIT4\r\n\r\n[" + KeyPath + "]\r\n\"A\"=hex:01,0\r\n", 4},
        {"REGEDIT4\r\n\r\n[" + KeyPath + "]\r\n\"A\"=hex:01,\\\r\n", 4},
        {"REGEDIT4\r\n\r\n\"A\"=dword:00000001\r\n", 3},
        {"REGEDIT4\r\n\r\n[" + KeyPath + "]\r\ngarbage\r\n", 4},
        {"REGEDIT4\r\n\r\n[" + KeyPath + "]\r\n" + std::string("\"A\"=\"x\0y\"\r\n", 11), 4},
    };
    for (const Case& c : cases) {
        try {
            // The path only has to reappear in the message; the content comes from the first
            // argument.
            ParseRegFile(c.text, "/home/u/.config/Corvath/Gryndle.reg");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ERegistryException& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Settings file /home/u/.config/Corvath/Gryndle.reg is damaged at line " +
                          std::to_string(c.line))
                << c.text;
        }
    }
}

} // namespace
} // namespace gryndle::platform
