// What the lists show of a name, and what the log is matched on.

#include "core/review/quarantine/quarantine_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace gryndle {
namespace {

TEST(ListedName, IsTheFirstThirtyBytesAndTheCaptionCutsAtAWholeCharacter) {
    EXPECT_EQ(ListedName("A.MSG"), "A.MSG");
    EXPECT_EQ(ListedCaption("long\xC3\xA9.msg"), "LONG\xC3\xA9.MSG") << "in capitals, bytes above ASCII kept";
#ifndef _WIN32
    // The lists show a character that the cut falls inside no more than the
    // cut leaves of it; the log is matched on the first 30 bytes all the same.
    std::string accents = "ZALG\xC5\x90X";
    for (int i = 0; i < 20; ++i)
        accents += "\xCC\x81";
    EXPECT_EQ(ListedCaption(accents + ".msg"), accents.substr(0, 29));
    EXPECT_EQ(ListedName(accents + ".msg"), accents.substr(0, 30));
#endif
}

} // namespace
} // namespace gryndle
