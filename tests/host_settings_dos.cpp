// The console line end that the dos host's settings give.

#include "dos/host_settings.hpp"

bool dos_consoles_are_text_streams() { return platform::CONSOLE_TEXT_MODE; }
