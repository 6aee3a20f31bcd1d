// The console line end that the posix host's settings give.

#include "posix/host_settings.hpp"

bool posix_consoles_are_text_streams() { return platform::CONSOLE_TEXT_MODE; }
