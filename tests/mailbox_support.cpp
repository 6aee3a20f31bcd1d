/*
 * Drives the converters' streams byte by byte, and whole conversions through files, folding every
 * failure into an empty or false result. The two stream helpers close what they opened before they
 * judge the run, so a bad byte leaks no stream. The conversion helper sets up both files first,
 * then compares the output with what it held before.
 */
#include "mailbox_support.hpp"

#include "support.hpp"

namespace support {

std::optional<std::string> read_through(const std::string& path, const char* mode, std::size_t block,
                                        FastPath fast_path)
{
    test::Deadline deadline("reading " + path + " with " + mode);
    MailboxStream* stream = open_stream(path.c_str(), mode, block, fast_path);
    if (!stream) return std::nullopt;
    std::string got;
    bool bytes = true;
    for (int c; (c = read_byte(*stream)) != END_OF_INPUT;) {
        bytes = bytes && c >= 0 && c <= 255;
        got += static_cast<char>(c);
    }
    // One more read past the end must give the end again.
    bool for_ever = read_byte(*stream) == END_OF_INPUT;
    bool closed = close_stream(stream) == 0;
    if (!bytes || !for_ever || !closed) return std::nullopt;
    return got;
}

bool write_through(const std::string& path, const char* mode, std::string_view data, std::size_t block,
                   FastPath fast_path)
{
    test::Deadline deadline("writing " + path + " with " + mode);
    MailboxStream* stream = open_stream(path.c_str(), mode, block, fast_path);
    if (!stream) return false;
    bool taken = true;
    for (char c : data) {
        auto byte = static_cast<unsigned char>(c);
        // The write stands before `taken`, so the bytes after a refused one are still offered.
        taken = write_byte(*stream, byte) == byte && taken;
    }
    return close_stream(stream) == 0 && taken;
}

std::optional<std::string> convert(const ConverterProfile& profile, std::string_view input,
                                   const char* earlier, const std::string& in, const std::string& out,
                                   std::size_t block, FastPath fast_path)
{
    std::string before = earlier ? earlier : "";
    if (!test::try_write_file(in, input)) return std::nullopt;
    // Null and "" differ: "" leaves an empty output that exists, null none at all.
    if (earlier) {
        if (!test::try_write_file(out, before)) return std::nullopt;
    } else {
        test::remove(out);
    }
    const char* const args[] = {profile.command_name, in.c_str(), out.c_str()};
    test::Deadline deadline(std::string(profile.command_name) + " in this process");
    if (::convert(profile, 3, args, block, fast_path) != Outcome::success) return std::nullopt;
    std::optional<std::string> after = test::try_read_file(out);
    // An output now shorter than `before` compares unequal too, so `substr` never starts past its
    // end.
    if (!after || after->compare(0, before.size(), before) != 0) return std::nullopt;
    return after->substr(before.size());
}

std::string without_closing_delimiter(std::string elm)
{
    std::size_t last_text = elm.find_last_not_of("\n\x01");
    std::size_t tail = last_text == std::string::npos ? 0 : last_text + 1;
    // "hi\n\x01\x01\n" has its tail at 2 and gains a 'z'; "hi\n\x01\x01", with no LF after the
    // run, stays as it is.
    if (elm.find("\x01\n", tail) != std::string::npos) elm += 'z';
    return elm;
}

}  // namespace support
