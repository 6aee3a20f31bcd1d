// The reader of a FIFO that a program writes to, in a thread of its own.
// It opens the FIFO without waiting for a writer and reads what comes
// until the writer closes it, until it has had enough, or, once the run
// has ended (`finish`), until nothing more comes: a program that never
// opens the FIFO, or dies first, leaves it waiting for a fraction of a
// second, never for ever.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test {

class FifoReader {
  public:
    // Opens `path` after `delay` and hands each piece read to `take`,
    // which gives false when it wants no more; the reader then closes the
    // FIFO, as a reader that leaves early does.
    FifoReader(std::string path, std::chrono::milliseconds delay, std::function<bool(std::string_view)> take)
        : thread_([this, path = std::move(path), delay, take = std::move(take)] { read(path, delay, take); })
    {
    }
    ~FifoReader() { finish(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // The run has ended: reads what is still there, then stops.
    void finish()
    {
        ended_ = true;
        if (thread_.joinable()) thread_.join();
    }

  private:
    // How long one look for bytes waits before it checks for the run's end.
    static constexpr int LOOK_MS = 50;

    void read(const std::string& path, std::chrono::milliseconds delay,
              const std::function<bool(std::string_view)>& take)
    {
        std::this_thread::sleep_for(delay);
        // Close on exec: a program started meanwhile must not be a reader
        // of its own output, which would keep it writing to a FIFO whose
        // reader has left.
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        std::vector<char> chunk(std::size_t{1} << 20);
        // A FIFO shows neither bytes nor its end before a writer has come,
        // so every read follows a look that says there is something.
        for (;;) {
            pollfd look{fd, POLLIN, 0};
            int ready = ::poll(&look, 1, LOOK_MS);
            if (ready == 0 && ended_) break;
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
            if (ready < 0) break;
            ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (got <= 0 || !take(std::string_view(chunk.data(), static_cast<std::size_t>(got)))) break;
        }
        ::close(fd);
    }

    std::atomic<bool> ended_{false};
    std::thread thread_;
};

}  // namespace test
