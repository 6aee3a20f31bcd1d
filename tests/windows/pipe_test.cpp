// A named pipe as the input: both programs read it until its writer has
// gone, which Windows reports as a failed read (ERROR_BROKEN_PIPE) and the
// programs take as the end of the mailbox, as a FIFO's end is on POSIX.

#include "programs.hpp"
#include "support.hpp"
#include "windows/utf16.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace {

// The server end of a pipe that gives `mailbox` to the first program that
// opens it, then closes.
class MailboxPipe {
  public:
    explicit MailboxPipe(std::string mailbox) : mailbox_(std::move(mailbox))
    {
        static int made = 0;
        name_ = "\\\\.\\pipe\\mailbox-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++made);
        pipe_ = CreateNamedPipeW(test::wide(name_).c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                 1, 4096, 4096, 0, nullptr);
        if (pipe_ == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateNamedPipeW failed");
        server_ = std::thread([this] {
            if (ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
                DWORD put = 0;
                WriteFile(pipe_, mailbox_.data(), static_cast<DWORD>(mailbox_.size()), &put, nullptr);
                FlushFileBuffers(pipe_);
            }
            CloseHandle(pipe_);
        });
    }
    // A program that never opened the pipe leaves the server waiting: a
    // client of our own releases it.
    ~MailboxPipe()
    {
        HANDLE client =
            CreateFileW(test::wide(name_).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        server_.join();
        if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
    }
    MailboxPipe(const MailboxPipe&) = delete;
    MailboxPipe& operator=(const MailboxPipe&) = delete;

    const std::string& name() const { return name_; }

  private:
    std::string mailbox_;
    std::string name_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    std::thread server_;
};

class PipeInput : public testing::TestWithParam<const test::Program*> {};

TEST_P(PipeInput, EndsWhereItsWriterCloses)
{
    const test::Program& program = *GetParam();
    test::ScratchDir dir;
    MailboxPipe pipe(test::bytes(test::SMALL_MAILBOX));
    test::RunOptions options;
    options.working_dir = dir.path();
    test::RunResult result = test::run(program.path, {pipe.name(), "out"}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, program.banner + "Successful conversion of " + pipe.name() + " to out.\r\n\r\n");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(test::show(test::read_file(dir / "out")), test::show(program.appends_to_new));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, PipeInput, testing::Values(&test::tolvane(), &test::merisk()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
