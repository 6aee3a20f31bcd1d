// Both conversions on arbitrary input, into a new and into an existing
// output: the appended bytes hold what the mailbox forms promise, and they
// are those of a plain model of each conversion.

#include "harness.hpp"
#include "mailbox_support.hpp"
#include "merisk_profile.hpp"
#include "models.hpp"
#include "tolvane_profile.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using fuzz::require;

// What earlier conversions may have left in the output.
const char* const EARLIER_WAFFLE = "X\r\n\x01\x01\x01\x01";
const char* const EARLIER_ELM = "X\n\x01\n";

// The length of the first run that some byte follows: the run that an
// existing output makes tolvane drop.  0 when there is none.
std::size_t first_ended_run(std::string_view elm)
{
    std::size_t start = elm.find('\x01');
    if (start == std::string_view::npos) return 0;
    std::size_t end = elm.find_first_not_of('\x01', start);
    return end == std::string_view::npos ? 0 : end - start;
}

void check_tolvane(std::string_view elm)
{
    std::string fresh = fuzz::convert(TOLVANE_PROFILE, elm, nullptr);
    std::string added = fuzz::convert(TOLVANE_PROFILE, elm, EARLIER_WAFFLE);
    for (const std::string& waffle : {fresh, added}) {
        require(waffle.size() >= 4 && waffle.compare(waffle.size() - 4, 4, "\x01\x01\x01\x01") == 0,
                "tolvane ends with the final run");
        for (std::size_t i = 0; i < waffle.size(); ++i)
            require(waffle[i] != '\n' || (i > 0 && waffle[i - 1] == '\r'),
                    "tolvane stores every LF as CR LF");
    }
    require(fresh.size() - added.size() == first_ended_run(elm),
            "an existing output costs the first run that ends, and nothing else");
    require(fresh == fuzz::elm_to_waffle_model(elm, false), "tolvane into a new output");
    require(added == fuzz::elm_to_waffle_model(elm, true), "tolvane into an existing output");
}

void check_merisk(std::string_view waffle)
{
    std::string fresh = fuzz::convert(MERISK_PROFILE, waffle, nullptr);
    require(fuzz::convert(MERISK_PROFILE, waffle, EARLIER_ELM) == fresh,
            "merisk appends the same whether or not the output existed");
    require(fresh.find_first_of("\r\x1A") == std::string::npos, "merisk writes no CR and no 0x1A");
    for (std::size_t i = 0; i < fresh.size(); ++i)
        if (fresh[i] == '\x01')
            require(i + 1 < fresh.size() && (fresh[i + 1] == '\x01' || fresh[i + 1] == '\n'),
                    "every run merisk writes is followed by LF");
    auto runs_in = [](std::string_view s) { return std::count(s.begin(), s.end(), '\x01'); };
    require(runs_in(fresh) <= runs_in(waffle), "merisk adds no 0x01");
    require(fresh == fuzz::waffle_to_elm_model(waffle), "merisk");
}

// The same conversions with a small block, whose size the input picks, so
// that the spans are cut at every place over the runs.
void check_small_blocks(std::string_view bytes)
{
    std::string tolvane = fuzz::convert(TOLVANE_PROFILE, bytes, EARLIER_WAFFLE);
    std::string merisk = fuzz::convert(MERISK_PROFILE, bytes, nullptr);
    const std::size_t small = 1 + bytes.size() % 61;
    require(fuzz::convert(TOLVANE_PROFILE, bytes, EARLIER_WAFFLE, small) == tolvane,
            "tolvane gives the same bytes with every block size");
    require(fuzz::convert(MERISK_PROFILE, bytes, nullptr, small) == merisk,
            "merisk gives the same bytes with every block size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::as_bytes(data, size);
    check_tolvane(bytes);
    check_merisk(bytes);
    check_small_blocks(bytes);
    return 0;
}
