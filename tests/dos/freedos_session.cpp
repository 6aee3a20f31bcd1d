// The FreeDOS session: each folder becomes a disk image (mtools), QEMU
// boots the copy of the boot floppy with its AUTOEXEC.BAT replaced, and the
// images' files come back into the folders when QEMU has powered off.

#include "freedos_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace dos {

namespace {

namespace fs = std::filesystem;

// The last line of the boot batch, A:\OFF.COM: flush the DOS buffers
// (INT 21h 0Dh), then write 1 to port F4h, QEMU's isa-debug-exit device,
// which ends QEMU with status 1 * 2 + 1.
constexpr unsigned char POWER_OFF[] = {0xB4, 0x0D, 0xCD, 0x21, 0xBA, 0xF4,
                                       0x00, 0xB0, 0x01, 0xEE, 0xCD, 0x20};
constexpr int POWERED_OFF = 3;

// A hard disk: 16 heads, 63 sectors a track, and one primary partition
// from the second track on, as FDISK lays it out; FreeDOS mounts no disk
// without a partition table.
constexpr std::uint64_t SECTOR = 512, HEADS = 16, TRACK = 63, CYLINDER = HEADS * TRACK;
constexpr std::uint64_t MOST_CYLINDERS = 1024;  // what the table's CHS fields reach
const std::string PARTITION = "@@" + std::to_string(TRACK * SECTOR);
constexpr std::uint64_t FLOPPY_BYTES = 1440 * 1024;
// A root folder of 2048 entries rather than mformat's 512: the tests keep
// hundreds of files there.
constexpr std::uint64_t ROOT_SECTORS = 128;

// The file that takes a disk's room when only a little is to be free; it
// stays on the image.
const std::string FILLER = "FILLER";

constexpr int TIMED_OUT = -2;
constexpr unsigned TOOL_SECONDS = 60;

// The largest file that the tools and QEMU may write, with SIGXFSZ
// ignored: they write into the images and copy the images' files back,
// so none of them needs more than the largest image of the session.
std::uint64_t largest_image = 0;

bool fail(const std::string& step)
{
    std::fprintf(stderr, "freedos: %s\n", step.c_str());
    return false;
}

std::string joined(const std::vector<std::string>& command)
{
    std::string line;
    for (const std::string& word : command) line += (line.empty() ? "" : " ") + word;
    return line;
}

// Runs a program, searched in PATH, with MTOOLS_SKIP_CHECK set and no
// standard input, so that no question of mtools waits for an answer; its
// exit status, -1 when it could not start or was ended by a signal,
// TIMED_OUT when it still ran after `seconds` (it is killed then).  With
// `output`, what it writes on standard output is kept there.  It may
// write no file larger than `largest_image`.
int run(const std::vector<std::string>& command, unsigned seconds, std::string* output = nullptr)
{
    int ends[2];
    if (output && ::pipe(ends) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        (void)std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        if (largest_image > 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            limit.rlim_cur = static_cast<rlim_t>(std::min<std::uint64_t>(largest_image, limit.rlim_max));
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        ::dup2(::open("/dev/null", O_RDONLY), 0);
        if (output) {
            ::dup2(ends[1], 1);
            ::close(ends[0]);
            ::close(ends[1]);
        }
        ::setenv("MTOOLS_SKIP_CHECK", "1", 1);
        std::vector<char*> words;
        for (const std::string& word : command) words.push_back(const_cast<char*>(word.c_str()));
        words.push_back(nullptr);
        ::execvp(words[0], words.data());
        std::fprintf(stderr, "freedos: cannot start %s\n", words[0]);
        ::_exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    if (output) {
        // The output is read until its end or the deadline, whichever
        // comes first: a tool that hangs holds its end of the pipe.
        ::close(ends[1]);
        char piece[4096];
        while (child > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd look{ends[0], POLLIN, 0};
            int ready = ::poll(&look, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            ssize_t got = ::read(ends[0], piece, sizeof piece);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            output->append(piece, static_cast<std::size_t>(got));
        }
        ::close(ends[0]);
    }
    if (child < 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return TIMED_OUT;
        }
        ::usleep(20000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A tool of mtools, which must succeed.
bool tool(const std::vector<std::string>& command, std::string* output = nullptr)
{
    return run(command, TOOL_SECONDS, output) == 0 || fail(joined(command) + " failed");
}

bool write_bytes(const fs::path& path, std::string_view data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return out.flush() ? true : fail("cannot write " + path.string());
}

// A file of `size` zero bytes, which the host stores sparsely.
bool zeros(const fs::path& path, std::uint64_t size)
{
    if (!write_bytes(path, "")) return false;
    std::error_code error;
    fs::resize_file(path, size, error);
    return !error || fail("cannot make " + path.string() + ": " + error.message());
}

// A drive: the folder and the image made of it.
struct Disk {
    fs::path folder;
    FreedosDrive::Kind kind;
    bool write_protected;
    std::uint64_t free_bytes;
    fs::path image;
    fs::path given_image;  // the image to copy, if one was given

    // The image as mtools names it: a hard disk's file system starts at
    // its partition.
    std::string target() const { return image.string() + (kind == FreedosDrive::hard_disk ? PARTITION : ""); }
};

std::uint64_t bytes_below(const fs::path& folder)
{
    std::uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

// The CHS form of a sector in a partition entry: the head, the sector
// (from 1) with the cylinder's top two bits, the cylinder's low byte.
void put_chs(char* at, std::uint64_t sector)
{
    std::uint64_t cylinder = sector / CYLINDER;
    at[0] = static_cast<char>(sector / TRACK % HEADS);
    at[1] = static_cast<char>((sector % TRACK + 1) | (cylinder >> 8) << 6);
    at[2] = static_cast<char>(cylinder & 0xFF);
}

// A hard disk of whole cylinders, formatted, with its master boot record:
// the partition entry, of the type that DOS knows for the FAT that
// mformat chose, and the signature.
bool make_hard_disk(const Disk& disk, std::uint64_t bytes)
{
    std::uint64_t cylinders = (bytes + CYLINDER * SECTOR - 1) / (CYLINDER * SECTOR);
    if (cylinders > MOST_CYLINDERS)
        return fail(disk.folder.string() + " holds too much for a disk of 504 MiB");
    std::uint64_t sectors = cylinders * CYLINDER;
    largest_image = std::max(largest_image, sectors * SECTOR);
    if (!zeros(disk.image, sectors * SECTOR)) return false;
    if (!tool({"mformat", "-i", disk.target(), "-T", std::to_string(sectors - TRACK), "-h",
               std::to_string(HEADS), "-s", std::to_string(TRACK), "-H", std::to_string(TRACK), "-r",
               std::to_string(ROOT_SECTORS), "::"}))
        return false;

    std::fstream image(disk.image, std::ios::binary | std::ios::in | std::ios::out);
    char fat[8] = {};
    image.seekg(static_cast<std::streamoff>(TRACK * SECTOR + 54));
    image.read(fat, sizeof fat);
    std::string_view fat_type(fat, 5);
    if (fat_type != "FAT12" && fat_type != "FAT16")
        return fail("mformat made no FAT12 or FAT16 on " + disk.image.string());
    char entry[16] = {};
    entry[0] = static_cast<char>(0x80);  // active
    put_chs(entry + 1, TRACK);
    entry[4] = static_cast<char>(fat_type == "FAT12" ? 0x01 : sectors - TRACK < 65536 ? 0x04 : 0x06);
    put_chs(entry + 5, sectors - 1);
    for (int i = 0; i < 4; ++i) {
        entry[8 + i] = static_cast<char>(TRACK >> 8 * i & 0xFF);
        entry[12 + i] = static_cast<char>((sectors - TRACK) >> 8 * i & 0xFF);
    }
    image.seekp(446);
    image.write(entry, sizeof entry);
    image.seekp(510);
    image.write("\x55\xAA", 2);
    return image.flush() ? true : fail("cannot write the partition table of " + disk.image.string());
}

// The bytes free on a disk, as mdir counts them.
bool free_space(const Disk& disk, std::uint64_t& bytes)
{
    std::string listing;
    if (!tool({"mdir", "-i", disk.target(), "::"}, &listing)) return false;
    std::size_t end = listing.find("bytes free");
    std::string digits;
    if (end != std::string::npos)
        for (std::size_t at = listing.rfind('\n', end) + 1; at < end; ++at)  // from the line's start
            if (listing[at] >= '0' && listing[at] <= '9') digits += listing[at];
    if (digits.empty()) return fail("mdir gave no free space for " + disk.image.string());
    bytes = std::stoull(digits);
    return true;
}

// Fills the disk with FILLER so that `free_bytes` stay free.
bool fill(const Disk& disk, const fs::path& scratch)
{
    std::uint64_t free = 0;
    if (!free_space(disk, free)) return false;
    if (free < disk.free_bytes)
        return fail(disk.folder.string() + " leaves " + std::to_string(free) +
                    " bytes free, fewer than asked");
    if (free > disk.free_bytes) {
        fs::path filler = scratch / FILLER;
        if (!zeros(filler, free - disk.free_bytes)) return false;
        if (!tool({"mcopy", "-i", disk.target(), filler.string(), "::" + FILLER})) return false;
        fs::remove(filler);
        if (!free_space(disk, free)) return false;
    }
    return free == disk.free_bytes ||
           fail("the disk of " + disk.folder.string() + " has " + std::to_string(free) + " bytes free, not " +
                std::to_string(disk.free_bytes) + ": ask for whole clusters");
}

// The image of a drive, with the folder's files on it, or a copy of the
// image given.
bool lay_out(const Disk& disk, const fs::path& scratch)
{
    if (!disk.given_image.empty()) {
        std::error_code error;
        fs::copy_file(disk.given_image, disk.image, error);
        if (error) return fail("cannot copy " + disk.given_image.string() + ": " + error.message());
        largest_image = std::max(largest_image, static_cast<std::uint64_t>(fs::file_size(disk.image)));
        return true;
    }
    if (!fs::is_directory(disk.folder)) return fail("no folder " + disk.folder.string());
    if (disk.free_bytes && fs::exists(disk.folder / FILLER))
        return fail(disk.folder.string() + " holds a file " + FILLER +
                    ", the name of the file that fills the disk");
    if (disk.kind == FreedosDrive::floppy) {
        largest_image = std::max(largest_image, FLOPPY_BYTES);
        if (!tool({"mformat", "-i", disk.target(), "-f", "1440", "-C", "::"})) return false;
    } else {
        std::uint64_t content = bytes_below(disk.folder);
        std::uint64_t size =
            disk.free_bytes ? content + disk.free_bytes + (1 << 20) : 4 * content + (32 << 20);
        if (!make_hard_disk(disk, size)) return false;
    }
    std::vector<std::string> copy = {"mcopy", "-s", "-Q", "-i", disk.target()};
    for (const auto& entry : fs::directory_iterator(disk.folder)) copy.push_back(entry.path().string());
    copy.push_back("::");
    if (copy.size() > 6 && !tool(copy)) return false;
    return disk.free_bytes == 0 || fill(disk, scratch);
}

// Every file and folder of the image, but the filler, back into the folder.
bool copy_back(const Disk& disk)
{
    if (disk.folder.empty()) return true;
    std::string listing;
    if (!tool({"mdir", "-a", "-b", "-i", disk.target(), "::"}, &listing)) return false;
    std::vector<std::string> copy = {"mcopy", "-s", "-n", "-i", disk.target()};
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '/') line.pop_back();
        if (!line.empty() && line != "::/" + FILLER) copy.push_back(line);
    }
    copy.push_back(disk.folder.string() + "/");
    return copy.size() == 6 || tool(copy);
}

// The drives in the order of their images: C:, then the others.
bool drives_of(const FreedosSession& session, const fs::path& scratch, std::vector<Disk>& disks)
{
    disks.push_back({session.c_drive, FreedosDrive::hard_disk, false, 0, scratch / "C.IMG", {}});
    int floppies = 0, hard_disks = 1;
    for (const FreedosDrive& drive : session.more) {
        if (drive.kind == FreedosDrive::floppy && ++floppies > 1)
            return fail("one floppy (B:) beside the boot floppy at most");
        if (drive.kind == FreedosDrive::hard_disk && ++hard_disks > 4) return fail("four hard disks at most");
        if (drive.kind == FreedosDrive::hard_disk && drive.write_protected)
            return fail("QEMU's IDE disks cannot be write-protected: use a floppy");
        disks.push_back({drive.folder, drive.kind, drive.write_protected, drive.free_bytes,
                         scratch / ("DISK" + std::to_string(disks.size()) + ".IMG"), drive.image});
    }
    return true;
}

// The boot floppy's copy, its AUTOEXEC.BAT running the session's batch
// with the console on COM1, and the power-off program beside it.
bool make_boot_floppy(const FreedosSession& session, const fs::path& scratch, const fs::path& boot)
{
    std::error_code error;
    fs::copy_file(session.boot_image, boot, error);
    if (error) return fail("cannot copy " + session.boot_image.string() + ": " + error.message());
    largest_image = std::max(largest_image, static_cast<std::uint64_t>(fs::file_size(boot)));
    std::string autoexec = "@ECHO OFF\r\nCTTY AUX\r\nC:\r\nCD \\\r\nECHO freedos: CALL " + session.batch +
                           "\r\nCALL " + session.batch + "\r\nECHO freedos: powering off\r\nA:\\OFF.COM\r\n";
    fs::path autoexec_file = scratch / "AUTOEXEC.BAT", off_file = scratch / "OFF.COM";
    return write_bytes(autoexec_file, autoexec) &&
           write_bytes(off_file, {reinterpret_cast<const char*>(POWER_OFF), sizeof POWER_OFF}) &&
           tool({"mcopy", "-o", "-i", boot.string(), autoexec_file.string(), off_file.string(), "::"});
}

// The last lines the console showed, on standard error: what DOS was at
// when the session went wrong.
void show_console_end(const fs::path& serial_log)
{
    std::ifstream in(serial_log, std::ios::binary);
    std::string console{std::istreambuf_iterator<char>(in), {}};
    std::size_t from = console.size();
    for (int lines = 0; from > 0 && lines <= 20; --from) lines += console[from - 1] == '\n';
    std::fprintf(stderr, "freedos: the console (%s) ended with:\n%s\n", serial_log.string().c_str(),
                 console.substr(from).c_str());
}

// A path in one of QEMU's option lists, where a comma is written twice.
std::string in_option(const fs::path& path)
{
    std::string text;
    for (char c : path.string()) text += c == ',' ? std::string(",,") : std::string(1, c);
    return text;
}

bool boot(const FreedosSession& session, const fs::path& boot_floppy, const std::vector<Disk>& disks,
          const fs::path& serial_log)
{
    std::vector<std::string> qemu = {"qemu-system-i386",
                                     "-nodefaults",
                                     "-cpu",
                                     "486",
                                     "-m",
                                     "16",
                                     "-display",
                                     "none",
                                     "-no-reboot",
                                     "-boot",
                                     "a",
                                     "-drive",
                                     "file=" + in_option(boot_floppy) + ",format=raw,if=floppy,index=0"};
    if (session.instruction_clock) qemu.insert(qemu.end(), {"-icount", "shift=5,sleep=off"});
    int ide = 0;
    for (const Disk& disk : disks) {
        std::string drive = "file=" + in_option(disk.image) + ",format=raw";
        if (disk.kind == FreedosDrive::floppy)
            drive += ",if=floppy,index=1" + std::string(disk.write_protected ? ",readonly=on" : "");
        else
            drive += ",if=ide,index=" + std::to_string(ide++) + ",werror=report,rerror=report";
        qemu.insert(qemu.end(), {"-drive", drive});
    }
    qemu.insert(qemu.end(), {"-device", "isa-debug-exit,iobase=0xf4,iosize=0x04", "-serial",
                             "file:" + serial_log.string(), "-monitor", "none"});
    int status = run(qemu, session.time_limit_seconds);
    if (status == POWERED_OFF) return true;
    fail(status == TIMED_OUT
             ? "QEMU did not power off within " + std::to_string(session.time_limit_seconds) + " s"
             : "QEMU ended with status " + std::to_string(status) + ", not by the power-off");
    show_console_end(serial_log);
    return false;
}

}  // namespace

bool run_freedos_session(const FreedosSession& session)
{
    static int sessions = 0;
    fs::path scratch = fs::temp_directory_path() /
                       ("freedos-" + std::to_string(::getpid()) + "-" + std::to_string(sessions++));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    fs::path boot_floppy = scratch / "A.IMG";
    largest_image = 0;
    fs::path serial_log = session.serial_log.empty() ? scratch / "SERIAL.LOG" : session.serial_log;

    std::vector<Disk> disks;
    bool ready = drives_of(session, scratch, disks) && make_boot_floppy(session, scratch, boot_floppy);
    for (const Disk& disk : disks) ready = ready && lay_out(disk, scratch);
    if (ready && !session.read_only.empty()) {
        std::vector<std::string> mark = {"mattrib", "-i", disks[0].target(), "+r"};
        for (const std::string& name : session.read_only) mark.push_back("::" + name);
        ready = tool(mark);
    }
    bool ran = ready && boot(session, boot_floppy, disks, serial_log);
    // The files come back after a failed run too, for the diagnosis.
    bool back = ready;
    for (const Disk& disk : disks) back = back && copy_back(disk);
    fs::remove_all(scratch);
    return ran && back;
}

bool skip_without_boot_image(const fs::path& boot_image)
{
    if (fs::exists(boot_image)) return false;
    std::printf("FreeDOS runner skipped: no boot image at %s\n", boot_image.string().c_str());
    return true;
}

}  // namespace dos
