// The POSIX start-up: the arguments come as the shell split them, in the
// bytes of the names, which the converters pass on unchanged.

#include "platform.hpp"

int main(int argc, char** argv) { return program_main(argc, argv); }
