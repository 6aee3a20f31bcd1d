#pragma once

#include "converter.hpp"
#include "waffle_to_elm.hpp"

// The Waffle file is read in text mode, which turns its CR LF line ends
// into LF and ends it at a 0x1A; the Elm file is written in binary mode.
// Nothing depends on whether the output existed, so there is no probe.
constexpr ConverterProfile MERISK_PROFILE = {
    .banner_title =
        "Merisk 1.0 - Convert Waffle 1.65 mailbox files for use with Elm"
        " or PCElm",
    .command_name = "merisk",
    .input_mode = "r",
    .output_mode = "a+b",
    .probe_output = false,
    .filter = waffle_to_elm,
};
