// The main of every test program: gtest, with the checks every test is held to.
#include <gtest/gtest.h>

#include "common/missing_lines.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    missing_lines::install();
    return RUN_ALL_TESTS();
}
