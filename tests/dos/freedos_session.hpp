// One FreeDOS session in QEMU for the DOS tests, a program of the build
// machine: host folders become the drives of a PC that boots FreeDOS from a
// copy of its boot floppy, runs a batch file from C:, and powers off; the
// drives' files then come back into their folders.  A real DOS kernel gives
// what DOSBox cannot: full and write-protected disks and the read-only
// attribute.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dos {

// A drive beside C:.  The one floppy is B:; hard disks follow C: as D:,
// E: and F:, in their order.
struct FreedosDrive {
    std::filesystem::path folder{};
    // A disk image to use as it is, a copy of it, in place of one made of
    // `folder`; its files then come back into `folder` only if that is given.
    std::filesystem::path image{};
    enum Kind { hard_disk, floppy } kind = hard_disk;
    bool write_protected = false;  // floppies only: QEMU's IDE disks cannot be read-only
    // 0: roomy; else the disk is filled so that only this much is free, a
    // whole number of its clusters.
    std::uint64_t free_bytes = 0;
};

struct FreedosSession {
    std::filesystem::path boot_image{};    // copied, never changed
    std::filesystem::path c_drive{};       // laid out as C:, a hard disk with one FAT partition
    std::vector<FreedosDrive> more{};      // further drives, if any
    std::string batch{};                   // a batch file on C: to CALL, e.g. "TABLE.BAT"
    std::vector<std::string> read_only{};  // files on C: that get the DOS read-only attribute
    unsigned time_limit_seconds = 240;
    // The guest's clock counts instructions, 32 ns each (QEMU's -icount
    // shift=5), instead of following the host's: times that a busy host
    // does not change, for the benchmark.
    bool instruction_clock = false;
    std::filesystem::path serial_log{};  // the console (CTTY AUX on COM1), for diagnostics; may be empty
};

// Boots FreeDOS in QEMU (TCG, -cpu 486), runs the batch from C:, powers
// off, and copies every file of each drive back into its folder (over the
// files there), so that the caller checks them as after a DOSBox session.
// QEMU and the tools write no file larger than the largest image.
// False when QEMU did not power off cleanly within the time limit, or a
// step failed, with a line on standard error saying which.
bool run_freedos_session(const FreedosSession& session);

// The status by which a test tells CTest that it was skipped.
constexpr int SKIPPED = 77;

// Whether the boot image is missing; if so, says on standard output that
// the FreeDOS runner is skipped.
bool skip_without_boot_image(const std::filesystem::path& boot_image);

}  // namespace dos
