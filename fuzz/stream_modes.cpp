// The DOS text and binary modes of a mailbox stream, on arbitrary bytes and
// with every block size the platform layer might read and write with:
// what is delivered or stored never depends on where the blocks divide a
// file, and it is the plain definition of the mode.

#include "harness.hpp"
#include "mailbox_support.hpp"
#include "models.hpp"

#include <cstddef>
#include <cstdint>

namespace {

const std::size_t BLOCK_SIZES[] = {DEFAULT_BLOCK_SIZE, 1, 7, 511, 512, 513};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using fuzz::require;
    const std::string_view bytes = fuzz::as_bytes(data, size);
    const std::string stored = fuzz::scratch("stored");
    const std::string written = fuzz::scratch("written");
    fuzz::put_file(stored, bytes);

    std::string normal_text;
    for (std::size_t block : BLOCK_SIZES) {
        std::string text = fuzz::read_through(stored, "r", block);
        if (block == DEFAULT_BLOCK_SIZE) normal_text = text;
        require(text == normal_text, "text reading is the same with every block size");
        require(text == fuzz::text_read(bytes), "text reading drops every CR and ends at the first 0x1A");
        require(fuzz::read_through(stored, "rb", block) == bytes, "binary reading changes nothing");

        // Text writing, then binary appending to the same file.
        fuzz::remove_file(written);
        fuzz::write_through(written, "a", bytes, block);
        std::string text_form = fuzz::text_write(bytes);
        require(fuzz::get_file(written) == text_form, "text writing stores each LF as CR LF");
        fuzz::write_through(written, "a+b", bytes, block);
        require(fuzz::get_file(written) == text_form + std::string(bytes),
                "binary appending keeps the file and adds the bytes unchanged");
    }
    return 0;
}
