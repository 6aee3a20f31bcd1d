// tolvane inpath outpath: appends the Elm mailbox `inpath`, converted for
// Waffle 1.65, to `outpath`.

#include "tolvane_profile.hpp"

int program_main(int argc, char** argv)
{
    run_converter(TOLVANE_PROFILE, argc, argv);
    end_process(0);
}
