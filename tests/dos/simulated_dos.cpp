#include "simulated_dos.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace platform::dos {

// The table the DOS platform layer calls; the simulation's own, which a
// test may wrap.
DosCalls dos_calls = simulated_dos::calls();

}  // namespace platform::dos

namespace simulated_dos {

namespace {

using platform::dos::Result;

constexpr std::uint32_t PATH_NOT_FOUND = 3;
constexpr std::uint32_t INVALID_HANDLE = 6;
constexpr std::uint32_t FILE_EXISTS = 80;
constexpr std::uint16_t FIRST_FILE_HANDLE = 5;  // 0 to 4 are the standard handles

struct State {
    std::string folder;
    std::map<std::uint16_t, int> descriptors;  // DOS handle -> descriptor of the build machine
    std::map<std::uint16_t, bool> devices;     // the handles of NUL
    std::size_t null_bytes_read = 0;
    long long free_bytes = -1;
    bool handler_installed = false;
    bool asked = false;
};
State state;

Result ok(std::uint32_t value) { return {value, false}; }
Result error(std::uint32_t code) { return {code, true}; }

// The canonical name of `path`, "C:\DIR\NAME.EXT", and the parts after C:;
// false for a name that leaves the drive or names another.
bool canonical(const char* path, std::string& name, std::vector<std::string>& parts)
{
    std::string text = path;
    if (text.size() >= 2 && text[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(text[0])) != 'C') return false;
        text = text.substr(2);
    }
    parts.clear();
    std::string part;
    auto end_part = [&]() {
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
        return true;
    };
    for (char c : text) {
        if (c == '\\' || c == '/') {
            if (!end_part()) return false;
        } else {
            part += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    if (!end_part()) return false;
    name = "C:";
    for (const auto& p : parts) name += "\\" + p;
    if (parts.empty()) name += "\\";
    return true;
}

// Where a DOS name is on the build machine.
bool host_path(const char* path, std::string& host)
{
    std::string name;
    std::vector<std::string> parts;
    if (!canonical(path, name, parts) || parts.empty()) return false;
    host = state.folder;
    for (const auto& p : parts) host += "/" + p;
    return true;
}

std::uint16_t free_handle()
{
    std::uint16_t handle = FIRST_FILE_HANDLE;
    while (state.descriptors.count(handle)) ++handle;
    return handle;
}

int descriptor_of(std::uint16_t handle)
{
    auto found = state.descriptors.find(handle);
    return found == state.descriptors.end() ? -1 : found->second;
}

Result give_handle(int fd)
{
    std::uint16_t handle = free_handle();
    state.descriptors[handle] = fd;
    return ok(handle);
}

// NUL, in any folder, is the null device.  It takes every byte, and, as on
// FreeDOS and in DOSBox, fills every read with zeroes and never gives the
// end of the file: a host that reads it must stop by itself.  So that a
// host that does not is a failed test and not a full disk, reads of NUL
// fail after NULL_READ_LIMIT bytes.
constexpr std::size_t NULL_READ_LIMIT = 65536;

bool is_null_device(const char* path)
{
    std::string name;
    std::vector<std::string> parts;
    return canonical(path, name, parts) && !parts.empty() && parts.back() == "NUL";
}

Result open_null_device()
{
    Result handle = give_handle(::open("/dev/null", O_RDWR));
    state.devices[static_cast<std::uint16_t>(handle.value)] = true;
    return handle;
}

Result dos_open(const char* path, std::uint8_t access)
{
    if (is_null_device(path)) return open_null_device();
    std::string host;
    if (!host_path(path, host)) return error(PATH_NOT_FOUND);
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) return error(platform::dos::FILE_NOT_FOUND);
    if (S_ISDIR(info.st_mode)) return error(platform::dos::ACCESS_DENIED);
    bool writes = access != 0;
    if (writes && !(info.st_mode & S_IWUSR)) return error(platform::dos::ACCESS_DENIED);
    int fd = ::open(host.c_str(), access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR);
    if (fd < 0) return error(platform::dos::ACCESS_DENIED);
    return give_handle(fd);
}

// 5Bh: creates a file that is not there; one that is, is never emptied.
Result dos_create_new(const char* path)
{
    if (is_null_device(path)) return open_null_device();
    std::string host;
    if (!host_path(path, host)) return error(PATH_NOT_FOUND);
    struct stat info {};
    if (::stat(host.c_str(), &info) == 0) return error(FILE_EXISTS);
    int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return error(PATH_NOT_FOUND);
    return give_handle(fd);
}

Result dos_read(std::uint16_t handle, void* data, std::uint16_t count)
{
    int fd = descriptor_of(handle);
    if (fd < 0) return error(INVALID_HANDLE);
    if (state.devices.count(handle)) {
        if (state.null_bytes_read >= NULL_READ_LIMIT) return error(platform::dos::ACCESS_DENIED);
        state.null_bytes_read += count;
        std::memset(data, 0, count);
        return ok(count);
    }
    ssize_t got = ::read(fd, data, count);
    return got < 0 ? error(platform::dos::ACCESS_DENIED) : ok(static_cast<std::uint32_t>(got));
}

// A write of no bytes cuts the file off at the current place, as on DOS;
// a full disk takes what room is left.
Result dos_write(std::uint16_t handle, const void* data, std::uint16_t count)
{
    int fd = descriptor_of(handle);
    if (fd < 0) return error(INVALID_HANDLE);
    if (count == 0) {
        off_t here = ::lseek(fd, 0, SEEK_CUR);
        if (here >= 0 && ::ftruncate(fd, here) == 0) return ok(0);
        return error(platform::dos::ACCESS_DENIED);
    }
    std::size_t room = count;
    if (handle >= FIRST_FILE_HANDLE && state.free_bytes >= 0 &&
        room > static_cast<std::size_t>(state.free_bytes))
        room = static_cast<std::size_t>(state.free_bytes);
    if (room == 0) return ok(0);
    ssize_t put = ::write(fd, data, room);
    if (put < 0) return error(platform::dos::ACCESS_DENIED);
    if (handle >= FIRST_FILE_HANDLE && state.free_bytes >= 0) state.free_bytes -= put;
    return ok(static_cast<std::uint32_t>(put));
}

Result dos_seek_end(std::uint16_t handle)
{
    int fd = descriptor_of(handle);
    if (fd < 0) return error(INVALID_HANDLE);
    off_t end = ::lseek(fd, 0, SEEK_END);
    return end < 0 ? error(INVALID_HANDLE) : ok(static_cast<std::uint32_t>(end));
}

Result dos_close(std::uint16_t handle)
{
    int fd = descriptor_of(handle);
    if (fd < 0 || handle < FIRST_FILE_HANDLE) return error(INVALID_HANDLE);
    state.descriptors.erase(handle);
    state.devices.erase(handle);
    return ::close(fd) == 0 ? ok(0) : error(INVALID_HANDLE);
}

// A handle is the null device (a character device, bit 2 for NUL), or a
// file on C: (drive number 2); the consoles are redirected to files, as in
// the tests of the other hosts.
Result dos_device_information(std::uint16_t handle)
{
    if (descriptor_of(handle) < 0) return error(INVALID_HANDLE);
    return ok(state.devices.count(handle) ? platform::dos::IS_CHARACTER_DEVICE | platform::dos::IS_NULL_DEVICE
                                          : 2);
}

Result dos_truename(const char* path, char* canonical_name)
{
    std::string name;
    std::vector<std::string> parts;
    if (!canonical(path, name, parts)) return error(PATH_NOT_FOUND);
    if (name.size() >= platform::dos::CANONICAL_NAME_SIZE) return error(PATH_NOT_FOUND);
    std::memcpy(canonical_name, name.c_str(), name.size() + 1);
    return ok(0);
}

void dos_fail_critical_errors() { state.handler_installed = true; }

void dos_exit(std::uint8_t status) { std::_Exit(status); }

}  // namespace

const platform::dos::DosCalls& calls()
{
    static const platform::dos::DosCalls table = {dos_open,
                                                  dos_create_new,
                                                  dos_read,
                                                  dos_write,
                                                  dos_seek_end,
                                                  dos_close,
                                                  dos_device_information,
                                                  dos_truename,
                                                  dos_fail_critical_errors,
                                                  dos_exit};
    return table;
}

void start(const std::string& folder, const std::string& output, const std::string& error,
           long long free_bytes)
{
    stop();
    state.folder = folder;
    state.free_bytes = free_bytes;
    state.descriptors[1] = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    state.descriptors[2] = ::open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

void stop()
{
    for (const auto& [handle, fd] : state.descriptors) ::close(fd);
    state = State{};
}

void set_free_bytes(long long free_bytes) { state.free_bytes = free_bytes; }

bool critical_error()
{
    if (state.handler_installed) return true;
    state.asked = true;
    return false;
}

bool asked_the_user() { return state.asked; }

int open_handles() { return static_cast<int>(state.descriptors.size()) - 2; }

}  // namespace simulated_dos
