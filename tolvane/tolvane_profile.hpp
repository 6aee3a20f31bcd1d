#pragma once

#include "converter.hpp"
#include "elm_to_waffle.hpp"

// The Elm file is read in binary mode, so CR and 0x1A are ordinary bytes;
// the Waffle file is written in text mode, which gives it CR LF line ends.
// The probe tells the filter whether earlier mail ends the output already.
constexpr ConverterProfile TOLVANE_PROFILE = {
    .banner_title = "Tolvane 1.0 - Convert Elm mailbox files for use with Waffle 1.65",
    .command_name = "tolvane",
    .input_mode = "rb",
    .output_mode = "a+",
    .probe_output = true,
    .filter = elm_to_waffle,
};
