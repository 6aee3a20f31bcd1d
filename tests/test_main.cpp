// The main of every test program: GoogleTest's, in a process that may
// write no file larger than TEST_FILE_SIZE_LIMIT, and whose runs in this
// process have their deadlines watched from the start (support.hpp).  A
// runaway write then fails with EFBIG instead of filling the disk, and a
// conversion that loops aborts the test in seconds.

#include "support.hpp"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    test::set_file_size_limit(test::TEST_FILE_SIZE_LIMIT);
    test::start_watchdog();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
