// The console line end of each host, read from the host's own settings,
// so that every host's is checked on this machine too: CR LF on Windows
// and DOS, whose consoles were DOS text streams, LF on POSIX.  The
// catalogue's runners check the bytes themselves on each host.

#include <gtest/gtest.h>

bool posix_consoles_are_text_streams();
bool windows_consoles_are_text_streams();
bool dos_consoles_are_text_streams();

TEST(HostSettings, ConsoleLineEnds)
{
    EXPECT_FALSE(posix_consoles_are_text_streams()) << "POSIX consoles end their lines in LF";
    EXPECT_TRUE(windows_consoles_are_text_streams()) << "Windows consoles end their lines in CR LF";
    EXPECT_TRUE(dos_consoles_are_text_streams()) << "DOS consoles end their lines in CR LF";
}
