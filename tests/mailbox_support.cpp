#include "mailbox_support.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace support {

namespace {

std::filesystem::path native(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

std::optional<std::string> read_file(const std::string& path)
{
    std::ifstream in(native(path), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool write_file(const std::string& path, std::string_view data)
{
    std::ofstream out(native(path), std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

void remove_file(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(native(path), ignored);
}

BlockSize::BlockSize(std::size_t size) : before_(block_size) { block_size = size; }
BlockSize::~BlockSize() { block_size = before_; }

std::optional<std::string> read_through(const std::string& path, const char* mode)
{
    MailboxStream* stream = open_stream(path.c_str(), mode);
    if (!stream) return std::nullopt;
    std::string got;
    bool bytes = true;
    for (int c; (c = read_byte(*stream)) != END_OF_INPUT;) {
        bytes = bytes && c >= 0 && c <= 255;
        got += static_cast<char>(c);
    }
    bool for_ever = read_byte(*stream) == END_OF_INPUT;
    bool closed = close_stream(stream) == 0;
    if (!bytes || !for_ever || !closed) return std::nullopt;
    return got;
}

bool write_through(const std::string& path, const char* mode, std::string_view data)
{
    MailboxStream* stream = open_stream(path.c_str(), mode);
    if (!stream) return false;
    bool taken = true;
    for (char c : data) {
        auto byte = static_cast<unsigned char>(c);
        taken = write_byte(*stream, byte) == byte && taken;
    }
    return close_stream(stream) == 0 && taken;
}

std::optional<std::string> convert(const ConverterProfile& profile, std::string_view input,
                                   const char* earlier, bool output_existed, const std::string& in,
                                   const std::string& out)
{
    std::string before = earlier ? earlier : "";
    if (!write_file(in, input)) return std::nullopt;
    if (earlier) {
        if (!write_file(out, before)) return std::nullopt;
    } else {
        remove_file(out);
    }
    MailboxStream* source = open_stream(in.c_str(), profile.input_mode);
    MailboxStream* target = open_stream(out.c_str(), profile.output_mode);
    if (!source || !target) {
        close_stream(source);
        close_stream(target);
        return std::nullopt;
    }
    profile.filter(*source, *target, output_existed);
    bool closed = close_stream(source) == 0;
    closed = close_stream(target) == 0 && closed;
    std::optional<std::string> after = read_file(out);
    if (!closed || !after || after->compare(0, before.size(), before) != 0) return std::nullopt;
    return after->substr(before.size());
}

std::string without_closing_delimiter(std::string elm)
{
    std::size_t last_text = elm.find_last_not_of("\n\x01");
    std::size_t tail = last_text == std::string::npos ? 0 : last_text + 1;
    if (elm.find("\x01\n", tail) != std::string::npos) elm += 'z';
    return elm;
}

}  // namespace support
