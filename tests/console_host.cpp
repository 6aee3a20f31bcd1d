/*
 * Implements the platform layer over strings in memory: a console write lands in a string, and a
 * disk file is an entry in a map from name to bytes. Tests set up and inspect that state through
 * console_host, while the frame reaches it through the handles of platform. All of it is shared by
 * the whole process and stays until changed, so one test's leftovers are visible to the next.
 */
#include "console_host.hpp"

#include "platform.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace console_host {

std::string& standard_output()
{
    static std::string received;
    return received;
}

std::string& standard_error()
{
    static std::string received;
    return received;
}

namespace {

bool output_given = true;
bool error_given = true;
bool terminals = false;

}  // namespace

void consoles_are_terminals(bool are) { terminals = are; }

std::vector<std::string>& writes_to_standard_output()
{
    static std::vector<std::string> writes;
    return writes;
}

void give_consoles(bool output, bool error)
{
    output_given = output;
    error_given = error;
}

std::map<std::string, std::string>& files()
{
    static std::map<std::string, std::string> held;
    return held;
}

}  // namespace console_host

namespace platform {

namespace {

constexpr FileHandle OUTPUT = 1;
constexpr FileHandle ERRORS = 2;

// An open file: its name and, for reading, how far it has been read.
struct OpenFile {
    std::string name;
    std::size_t position = 0;
};
std::map<FileHandle, OpenFile> open_files;
// Disk handles start above the two console handles and only count up, so a closed handle is not
// given out again.
FileHandle next_handle = 3;

// Looks the bytes up afresh on each call, from handle to name to string. The result is null for a
// handle that is not open, and also when a test has removed the file from the map meanwhile.
std::string* bytes_of(FileHandle file)
{
    auto found = open_files.find(file);
    if (found == open_files.end()) return nullptr;
    auto named = console_host::files().find(found->second.name);
    return named == console_host::files().end() ? nullptr : &named->second;
}

}  // namespace

// A disk file, known by its name.
FileHandle open_file(const char* path, OpenFor purpose, FileFacts& facts)
{
    auto& files = console_host::files();
    auto found = files.find(path);
    if (found == files.end()) {
        if (purpose != OpenFor::appending) return NO_FILE;
        found = files.emplace(path, "").first;
    }
    facts.kind = FileKind::disk;
    facts.size = found->second.size();
    // The name serves as the identity, cut to IDENTITY_SIZE bytes, so two opens of one name give
    // the same identity.
    facts.identity.length = static_cast<std::uint8_t>(std::min(found->first.size(), IDENTITY_SIZE));
    std::memcpy(facts.identity.bytes, found->first.data(), facts.identity.length);
    open_files[next_handle] = {found->first};
    return next_handle++;
}

std::ptrdiff_t read_file(FileHandle file, void* data, std::size_t count)
{
    std::string* bytes = bytes_of(file);
    if (!bytes) return -1;
    std::size_t& position = open_files[file].position;
    // With 5 bytes held, a position of 3 and a count of 4, this gives 2; the next read gives 0,
    // the end of the file. The subtraction needs a position within the size, so a file must not be
    // shortened while it is being read.
    std::size_t got = std::min(count, bytes->size() - position);
    std::memcpy(data, bytes->data() + position, got);
    position += got;
    return static_cast<std::ptrdiff_t>(got);
}

std::ptrdiff_t write_file(FileHandle file, const void* data, std::size_t count)
{
    std::string* to = file == OUTPUT   ? &console_host::standard_output()
                      : file == ERRORS ? &console_host::standard_error()
                                       : bytes_of(file);
    if (!to) return -1;
    // Writes go to the end and leave the read position alone.
    to->append(static_cast<const char*>(data), count);
    if (file == OUTPUT)
        console_host::writes_to_standard_output().emplace_back(static_cast<const char*>(data), count);
    return static_cast<std::ptrdiff_t>(count);
}

// The console handles are never in open_files, so closing one gives -1.
int close_file(FileHandle file) { return open_files.erase(file) == 1 ? 0 : -1; }

// A pipe, where the streams write out only when the frame flushes them,
// or a terminal.
FileHandle console_handle(Console which, FileKind& kind)
{
    // The kind is set even when the handle returned is NO_FILE.
    kind = console_host::terminals ? FileKind::character_device : FileKind::other;
    if (which == Console::standard_output) return console_host::output_given ? OUTPUT : NO_FILE;
    return console_host::error_given ? ERRORS : NO_FILE;
}

void prepare_process() {}

// Nothing here can end the process with a status, so a test that gets this far aborts.
void exit_process(int) { std::abort(); }

}  // namespace platform
