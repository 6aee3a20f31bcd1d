// Sparse files past 4 GiB, where a 32-bit size or offset would wrap.  A
// test process may write no file so large (TEST_FILE_SIZE_LIMIT), so the
// limit is raised for the time it takes to make one.

#include "support.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test {

namespace {

// This process's file-size limit raised to at least `bytes` while it lives.
class RaisedLimit {
  public:
    explicit RaisedLimit(std::uint64_t bytes) : before_(set_file_size_limit(bytes))
    {
        if (before_ > bytes) set_file_size_limit(before_);
    }
    ~RaisedLimit() { set_file_size_limit(before_); }
    RaisedLimit(const RaisedLimit&) = delete;
    RaisedLimit& operator=(const RaisedLimit&) = delete;

  private:
    std::uint64_t before_;
};

}  // namespace

void make_sparse(const std::string& path, const std::string& head, std::uint64_t zeros,
                 const std::string& tail)
{
    RaisedLimit room(head.size() + zeros + tail.size());
    write_file(path, head);
    const std::filesystem::path name(std::u8string(path.begin(), path.end()));
    std::filesystem::resize_file(name, head.size() + zeros);
    std::fstream file(name, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(head.size() + zeros));
    file.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (!file.flush()) throw std::runtime_error("cannot make the sparse file " + path);
}

}  // namespace test
