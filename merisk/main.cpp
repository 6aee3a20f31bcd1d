// merisk inpath outpath: appends the Waffle 1.65 mailbox `inpath`,
// converted for Elm or PCElm, to `outpath`.

#include "merisk_profile.hpp"

int program_main(int argc, char** argv)
{
    run_converter(MERISK_PROFILE, argc, argv);
    end_process(0);
}
