#include "harness.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzz {

namespace {

// The scratch folder, made once per process; the destructor runs at the
// normal exit that ends a timed libFuzzer run.  A failure to make it
// cannot go through `require`, which removes the folder.
class ScratchFolder {
  public:
    ScratchFolder()
    {
        struct stat info {};
        const char* base = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/mailbox-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            (void)std::fprintf(stderr, "cannot make a scratch folder in %s\n", base);
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() { remove(); }
    void remove() const
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const ScratchFolder& scratch_folder()
{
    static const ScratchFolder folder;
    return folder;
}

}  // namespace

// The abort skips the exit, so the scratch folder goes first.
void require(bool holds, const char* property)
{
    if (holds) return;
    (void)std::fprintf(stderr, "property violated: %s\n", property);
    scratch_folder().remove();
    std::abort();
}

std::string scratch(std::string_view name) { return scratch_folder().path() + "/" + std::string(name); }

void put_file(const std::string& path, std::string_view data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    require(static_cast<bool>(out), "a scratch file can be written");
}

std::string get_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    require(static_cast<bool>(in), "a scratch file can be read");
    return {std::istreambuf_iterator<char>(in), {}};
}

void remove_file(const std::string& path) { ::unlink(path.c_str()); }

std::string read_through(const std::string& path, const char* mode)
{
    MailboxStream* stream = open_stream(path.c_str(), mode);
    require(stream != nullptr, "an existing file opens for reading");
    std::string got;
    for (int c; (c = read_byte(*stream)) != END_OF_INPUT;) {
        require(c >= 0 && c <= 255, "read_byte gives a byte value");
        got += static_cast<char>(c);
    }
    require(read_byte(*stream) == END_OF_INPUT, "END_OF_INPUT is for ever");
    require(close_stream(stream) == 0, "closing after reading succeeds");
    return got;
}

void write_through(const std::string& path, const char* mode, std::string_view data)
{
    MailboxStream* stream = open_stream(path.c_str(), mode);
    require(stream != nullptr, "a scratch file opens for appending");
    for (char c : data) {
        auto byte = static_cast<unsigned char>(c);
        require(write_byte(*stream, byte) == byte, "write_byte gives the byte back");
    }
    require(close_stream(stream) == 0, "closing after writing succeeds");
}

std::string convert(const ConverterProfile& profile, std::string_view input, const char* earlier,
                    bool output_existed)
{
    const std::string in = scratch("in");
    const std::string out = scratch("out");
    put_file(in, input);
    std::string before = earlier ? earlier : "";
    if (earlier)
        put_file(out, before);
    else
        remove_file(out);

    MailboxStream* source = open_stream(in.c_str(), profile.input_mode);
    MailboxStream* target = open_stream(out.c_str(), profile.output_mode);
    require(source && target, "both files of a conversion open");
    profile.filter(*source, *target, output_existed);
    require(close_stream(source) == 0, "the input closes");
    require(close_stream(target) == 0, "the output closes");

    std::string after = get_file(out);
    require(after.compare(0, before.size(), before) == 0, "the earlier bytes of the output are unchanged");
    return after.substr(before.size());
}

}  // namespace fuzz
