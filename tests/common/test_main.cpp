// The main of every test program: gtest, with the checks every test is held to.
#include <gtest/gtest.h>

#include "common/missing_lines.h"
#include "common/temp_check.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    missing_lines::install();
    const temp_check::Folder temp;
    return RUN_ALL_TESTS();
}
