// The round trips between the two forms, on mailboxes made from arbitrary
// bytes: merisk of tolvane gives back an Elm mailbox in its plain form,
// and tolvane of merisk gives back a Waffle mailbox that tolvane wrote.

#include "harness.hpp"
#include "merisk_profile.hpp"
#include "models.hpp"
#include "tolvane_profile.hpp"

#include <cstddef>
#include <cstdint>

namespace {

std::string tolvane(std::string_view elm) { return fuzz::convert(TOLVANE_PROFILE, elm, nullptr); }
std::string merisk(std::string_view waffle) { return fuzz::convert(MERISK_PROFILE, waffle, nullptr); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::as_bytes(data, size);
    const std::string elm = fuzz::plain_elm_form(bytes);
    fuzz::require(merisk(tolvane(elm)) == elm, "merisk of tolvane gives back a plain Elm mailbox");
    const std::string waffle = tolvane(fuzz::loose_elm_form(bytes));
    fuzz::require(tolvane(merisk(waffle)) == waffle, "tolvane of merisk gives back what tolvane wrote");
    return 0;
}
