#include "converter.hpp"

#include "file_policy.hpp"
#include "messages.hpp"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

// The console: standard output carries the banner and the success line,
// standard error the failure messages.  Either may be closed, full or a
// pipe without a reader; the conversion goes on regardless, so nothing
// written here is ever checked.
MailboxStream* standard_output = nullptr;
MailboxStream* standard_error = nullptr;

// The texts go to the stream a span at a time, through a copy of their
// bytes: the stream takes bytes, the texts are characters.
void say(MailboxStream* console, std::initializer_list<std::string_view> pieces)
{
    if (!console) return;
    char8_t bytes[64];
    for (std::string_view piece : pieces)
        for (std::size_t at = 0; at < piece.size(); at += sizeof bytes) {
            std::size_t count = std::min(piece.size() - at, sizeof bytes);
            std::memcpy(bytes, piece.data() + at, count);
            write_span(*console, bytes, count);
        }
}

// The probe of `outpath` before it is opened for appending: any file that
// can be opened for reading existed, an empty one too.
bool output_exists(const char* outpath)
{
    platform::FileHandle handle = open_handle(outpath);
    if (handle == platform::NO_FILE) return false;
    close_handle(handle);
    return true;
}

// Standard error is unbuffered, and standard output is written out before
// it, so that both keep the order of the steps when they share a file.
void fail(std::initializer_list<std::string_view> message)
{
    if (standard_output) flush_stream(*standard_output);
    say(standard_error, message);
    say(standard_error, {messages::MESSAGE_END});
    if (standard_error) flush_stream(*standard_error);
}

// Gives `outcome` after closing what is still open; the outcomes of these
// closes count for nothing, as at the end of a process that failed.
Outcome abandon(Outcome outcome, MailboxStream* input, MailboxStream* output)
{
    if (input) close_stream(input);
    if (output) close_stream(output);
    return outcome;
}

}  // namespace

Outcome convert(const ConverterProfile& profile, int argc, const char* const* argv, std::size_t block_size,
                FastPath fast_path)
{
    if (argc != 3) return Outcome::wrong_arguments;
    const char* inpath = argv[1];
    const char* outpath = argv[2];

    MailboxStream* input = open_stream(inpath, profile.input_mode, block_size, fast_path);
    if (!input) return Outcome::input_refused;

    bool output_existed = profile.probe_output && output_exists(outpath);

    // Appending a file to itself would read what it writes and never end,
    // so the same file under any name is refused before a byte is written.
    MailboxStream* output = open_stream(outpath, profile.output_mode, block_size, fast_path);
    if (!output || same_file(*input, *output)) return abandon(Outcome::output_refused, input, output);

    profile.filter(*input, *output, output_existed);

    // The output is closed only when the input closed cleanly; otherwise it
    // is written out and closed as the end of the process would.
    if (close_stream(input) != 0) return abandon(Outcome::close_failed, nullptr, output);
    if (close_stream(output) != 0) return Outcome::close_failed;
    return Outcome::success;
}

int run_frame(const ConverterProfile& profile, int argc, const char* const* argv, std::size_t block_size)
{
    standard_output = attach_console(platform::Console::standard_output);
    standard_error = attach_console(platform::Console::standard_error);

    say(standard_output, {profile.banner_title, ".", messages::LINE_END, messages::ATTRIBUTION,
                          messages::LINE_END, messages::LINE_END});

    switch (convert(profile, argc, argv, block_size)) {
    case Outcome::success: break;
    case Outcome::wrong_arguments:
        fail({messages::SYNTAX_START, profile.command_name, messages::SYNTAX_END});
        return 1;
    case Outcome::input_refused: fail({messages::CANNOT_OPEN_INPUT}); return 1;
    case Outcome::output_refused: fail({messages::CANNOT_OPEN_OUTPUT}); return 1;
    case Outcome::close_failed: fail({messages::CANNOT_CLOSE}); return 1;
    }
    say(standard_output, {messages::SUCCESS_START, argv[1], messages::SUCCESS_MIDDLE, argv[2],
                          messages::SUCCESS_END, messages::MESSAGE_END});
    if (standard_output) flush_stream(*standard_output);
    return 0;
}

void run_converter(const ConverterProfile& profile, int argc, const char* const* argv, std::size_t block_size)
{
    platform::prepare_process();
    int status = run_frame(profile, argc, argv, block_size);
    if (status != 0) end_process(status);
}

void end_process(int status)
{
    if (standard_output) flush_stream(*standard_output);
    close_open_streams();
    platform::exit_process(status);
}
