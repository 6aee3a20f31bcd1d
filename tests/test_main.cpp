// The main of every test program: GoogleTest's, in a process that may
// write no file larger than TEST_FILE_SIZE_LIMIT, and whose runs in this
// process have their deadlines watched from the start (support.hpp).  A
// runaway write then fails with EFBIG instead of filling the disk, and a
// conversion that loops aborts the test in seconds.

#include "support.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

int main(int argc, char** argv)
{
#ifndef _WIN32
    // A standard descriptor this process was started without (cron starts
    // programs so) becomes the null device, as the programs' start-up does:
    // a file that a test opens would otherwise take its number, and a
    // run's console would be pointed at that file.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0) {
            int spare = ::open("/dev/null", O_RDWR);
            if (spare >= 0 && spare != fd) ::close(spare);
        }
#endif
    test::set_file_size_limit(test::TEST_FILE_SIZE_LIMIT);
    test::start_watchdog();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
