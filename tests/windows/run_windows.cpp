// Running a program as a process on Windows: CreateProcessW with the
// console streams on files, a command line quoted as the C runtime splits
// it, and a time limit.  The program and its arguments are given in WTF-8,
// so that a test can name a file with an unpaired surrogate.  The limit on
// the size of the files is wine-run's, for every Wine process of a test:
// Windows has none to give one process.

#include "support.hpp"
#include "windows/utf16.hpp"

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace test {

namespace {

// One argument as the runtime's command-line splitting gives it back:
// quoted, with the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

HANDLE inheritable_file(const std::string& path, DWORD access, DWORD disposition)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The handle a console stream of the child gets, and what to close after.
HANDLE console_for(Console how, HANDLE capture, HANDLE shared, HANDLE& to_close)
{
    switch (how) {
    case Console::file: return capture;
    case Console::shared_file: return shared;
    case Console::closed: return INVALID_HANDLE_VALUE;
    case Console::broken_pipe: {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE read_end, write_end;
        if (!CreatePipe(&read_end, &write_end, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
        CloseHandle(read_end);
        to_close = write_end;
        return write_end;
    }
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

RunResult run(const std::string& program, const std::vector<std::string>& args, const RunOptions& options)
{
    if (options.unprivileged || options.file_size_limit >= 0 || options.memory_limit >= 0 ||
        options.umask_value != 022)
        throw std::logic_error("a POSIX-only run option on Windows");
    ScratchDir capture;
    std::string out_path = capture / "stdout";
    std::string err_path = capture / "stderr";
    HANDLE out = inheritable_file(out_path, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable_file(err_path, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE nothing = inheritable_file("NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out_pipe = nullptr, err_pipe = nullptr;

    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = options.standard_input_closed ? INVALID_HANDLE_VALUE : nothing;
    start.hStdOutput = console_for(options.standard_output, out, out, out_pipe);
    start.hStdError = console_for(options.standard_error, err, out, err_pipe);

    std::wstring command = quoted(wide(program));
    for (const auto& arg : args) command += L" " + quoted(wide(arg));
    std::wstring folder = wide(options.working_dir);
    PROCESS_INFORMATION child{};
    // Under Wine a start fails now and then when many processes start at
    // once; a moment later it goes through.
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) Sleep(200);
        started = CreateProcessW(wide(program).c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 folder.empty() ? nullptr : folder.c_str(), &start, &child);
    }
    for (HANDLE handle : {out, err, nothing, out_pipe, err_pipe})
        if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (!started) throw std::runtime_error("cannot start " + program);

    RunResult result;
    bool timed_out = WaitForSingleObject(child.hProcess, options.time_limit * 1000) != WAIT_OBJECT_0;
    if (timed_out) {
        TerminateProcess(child.hProcess, 128 + 9);
        WaitForSingleObject(child.hProcess, INFINITE);
    }
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    if (timed_out)
        throw std::runtime_error(program + " did not end within its time limit of " +
                                 std::to_string(options.time_limit) + " s");
    result.status = static_cast<int>(status);
    result.output = read_file(out_path);
    result.error = read_file(err_path);
    return result;
}

std::uint64_t set_file_size_limit(std::uint64_t) { return UINT64_MAX; }

std::uint64_t hard_file_size_limit() { return UINT64_MAX; }

bool read_only_is_refused()
{
    static const bool refused = [] {
        ScratchDir dir;
        std::wstring name = wide(dir / "read-only");
        HANDLE made = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_READONLY, nullptr);
        if (made == INVALID_HANDLE_VALUE) return false;
        CloseHandle(made);
        HANDLE opened = CreateFileW(name.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
        SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
        return opened == INVALID_HANDLE_VALUE;
    }();
    return refused;
}

}  // namespace test
