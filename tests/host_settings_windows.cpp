// The console line end that the windows host's settings give.

#include "windows/host_settings.hpp"

bool windows_consoles_are_text_streams() { return platform::CONSOLE_TEXT_MODE; }
