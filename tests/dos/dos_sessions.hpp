// The catalogue's runners for the DOS programs, programs of the build
// machine: a session, in DOSBox or on FreeDOS in QEMU, runs every run of a
// batch, each from a folder of its own on C: (R0, R1, ...), through
// RUN.COM, which keeps its standard output, standard error and exit
// status in files.  A name in a run's files or arguments with another
// drive (B:NEW.WAF) is a file of that drive's folder.
#pragma once

#include "catalogue/runner.hpp"
#include "freedos_session.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dos {

class SessionRunner : public catalogue::Runner {
  public:
    // `drive` is the folder that is C:; the programs, RUN.COM among them,
    // are in `programs` on it ("C:\" or "C:\FDOS\BIN\").
    SessionRunner(std::filesystem::path drive, std::string programs);
    catalogue::Host host() const override { return catalogue::DOS; }
    std::vector<catalogue::Observed> run(const std::vector<catalogue::Invocation>& batch) override;

  protected:
    virtual bool run_session() = 0;
    const std::filesystem::path& drive() const { return drive_; }
    // The read-only files, by their paths on C:.
    const std::vector<std::string>& read_only() const { return read_only_; }
    // The folder of a drive other than C:, by its letter; empty for none.
    virtual std::filesystem::path folder_of(char letter) const;
    // The largest file a session of the batch writes, for a session whose
    // DOS writes the folders' files itself: the floor is for the console
    // files, the status and DOSBox's own configuration.
    std::uint64_t file_size_limit() const { return file_size_limit_; }
    static constexpr std::uint64_t SESSION_FILE_SIZE_FLOOR = std::uint64_t{1} << 20;

  private:
    std::filesystem::path place_of(const std::filesystem::path& run_folder, const std::string& name) const;
    void open_to_the_session();

    std::filesystem::path drive_;
    std::string programs_;
    std::vector<std::string> read_only_;
    std::uint64_t file_size_limit_ = SESSION_FILE_SIZE_FLOOR;
};

// Runs the batch in one headless DOSBox session, set up by `dosbox_run`
// (tests/dos/dosbox-run), as an unprivileged user when we are root, so
// that a file without write permission is a read-only file to DOS as well.
class DosboxRunner final : public SessionRunner {
  public:
    DosboxRunner(std::filesystem::path drive, std::string dosbox_run);

  private:
    bool run_session() override;
    std::string dosbox_run_;
};

// Runs the batch in one FreeDOS session, where a read-only file gets the
// DOS read-only attribute and `session.more` gives the drives beside C:.
class FreedosRunner final : public SessionRunner {
  public:
    FreedosRunner(FreedosSession session, std::string programs);

  private:
    bool run_session() override;
    std::filesystem::path folder_of(char letter) const override;
    FreedosSession session_;
};

// A scratch folder for a session, its C: in c/ below it.
std::filesystem::path make_scratch(const char* name);

}  // namespace dos
