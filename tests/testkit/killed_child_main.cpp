// The main of a test program whose tests kill children: a child started for a
// task runs it and ends; otherwise the tests run.

#include "testkit/killed_child.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (int code = gryndle::testkit::RunAsChild(); code >= 0)
        return code;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
