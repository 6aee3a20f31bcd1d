#include "converter.hpp"

#include "messages.hpp"

#include <initializer_list>
#include <string_view>

namespace {

// The console: standard output carries the banner and the success line,
// standard error the failure messages.  Either may be closed, full or a
// pipe without a reader; the conversion goes on regardless, so nothing
// written here is ever checked.
MailboxStream* standard_output = nullptr;
MailboxStream* standard_error = nullptr;

void say(MailboxStream* console, std::initializer_list<std::string_view> pieces)
{
    if (!console) return;
    for (std::string_view piece : pieces)
        for (char c : piece) write_byte(*console, static_cast<unsigned char>(c));
}

// Standard error is unbuffered, and standard output is written out before
// it, so that both keep the order of the steps when they share a file.
[[noreturn]] void fail(std::initializer_list<std::string_view> message)
{
    if (standard_output) flush_stream(*standard_output);
    say(standard_error, message);
    say(standard_error, {messages::MESSAGE_END});
    if (standard_error) flush_stream(*standard_error);
    end_process(1);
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

}  // namespace

void run_converter(const ConverterProfile& profile, int argc, char** argv)
{
    platform::prepare_process();
    standard_output = attach_console(platform::Console::standard_output);
    standard_error = attach_console(platform::Console::standard_error);

    say(standard_output, {profile.banner_title, ".", messages::LINE_END, messages::ATTRIBUTION,
                          messages::LINE_END, messages::LINE_END});

    if (argc != 3) fail({messages::SYNTAX_START, profile.command_name, messages::SYNTAX_END});
    const char* inpath = argv[1];
    const char* outpath = argv[2];

    MailboxStream* input = open_stream(inpath, profile.input_mode);
    if (!input) fail({messages::CANNOT_OPEN_INPUT});

    bool output_existed = profile.probe_output && output_exists(outpath);

    // Appending a file to itself would read what it writes and never end,
    // so the same file under any name is refused before a byte is written.
    MailboxStream* output = open_stream(outpath, profile.output_mode);
    if (!output || same_file(*input, *output)) fail({messages::CANNOT_OPEN_OUTPUT});

    profile.filter(*input, *output, output_existed);

    if (close_stream(input) != 0 || close_stream(output) != 0) fail({messages::CANNOT_CLOSE});

    say(standard_output, {messages::SUCCESS_START, inpath, messages::SUCCESS_MIDDLE, outpath,
                          messages::SUCCESS_END, messages::MESSAGE_END});
}

void end_process(int status)
{
    if (standard_output) flush_stream(*standard_output);
    close_open_streams();
    platform::exit_process(status);
}
