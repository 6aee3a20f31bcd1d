/*
 * Gives the fuzz targets file and conversion helpers that abort the run when an operation fails,
 * so callers get plain values and handle no errors. The work is done by the `test` and `support`
 * functions, whose results go through `require`. Scratch paths lie in one folder per process, made
 * when a path is first asked for. It is removed at normal exit, by `require` before it aborts, or
 * by the hook registered with `test::before_abort`.
 */
#include "harness.hpp"

#include "mailbox_support.hpp"
#include "support.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
        // mkdtemp overwrites the six X characters in place, so `pattern` must be writable and
        // afterwards holds the real folder name.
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
        // The error_code overload reports failure without throwing, which matters in a destructor.
        // Removing a folder that is already gone is no error, so this may run more than once.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder in its destructor while the other object still named it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const ScratchFolder& scratch_folder()
{
    static const ScratchFolder folder;
    // The comma expression registers the hook once, as part of initialising this static, after
    // `folder` exists. The lambda needs no capture because `folder` is static.
    static const bool removed_at_a_deadline = (test::before_abort([] { folder.remove(); }), true);
    (void)removed_at_a_deadline;
    return folder;
}

}  // namespace

// The abort skips the exit, so the scratch folder goes first.
void require(bool holds, const char* property)
{
    if (holds) return;
    (void)std::fprintf(stderr, "property violated: %s\n", property);
    // If no scratch path was asked for yet, this call makes the folder only to remove it.
    scratch_folder().remove();
    std::abort();
}

std::string scratch(std::string_view name) { return scratch_folder().path() + "/" + std::string(name); }

void put_file(const std::string& path, std::string_view data)
{
    require(test::try_write_file(path, data), "a scratch file can be written");
}

std::string get_file(const std::string& path)
{
    std::optional<std::string> data = test::try_read_file(path);
    require(data.has_value(), "a scratch file can be read");
    // `require` does not return on failure, so the optional holds a value here.
    return *data;
}

void remove_file(const std::string& path) { test::remove(path); }

std::string read_through(const std::string& path, const char* mode, std::size_t block)
{
    std::optional<std::string> got = support::read_through(path, mode, block);
    require(got.has_value(),
            "a file reads through: it opens, gives bytes, then END_OF_INPUT for ever, and closes");
    return *got;
}

void write_through(const std::string& path, const char* mode, std::string_view data, std::size_t block)
{
    require(support::write_through(path, mode, data, block),
            "a file writes through: it opens, write_byte gives each byte back, and it closes");
}

std::string convert(const ConverterProfile& profile, std::string_view input, const char* earlier,
                    std::size_t block)
{
    // Every call uses the same two paths, so conversions in one process must not overlap.
    std::optional<std::string> appended =
        support::convert(profile, input, earlier, scratch("in"), scratch("out"), block);
    require(appended.has_value(), "a conversion succeeds, and the earlier bytes stay");
    return *appended;
}

}  // namespace fuzz
