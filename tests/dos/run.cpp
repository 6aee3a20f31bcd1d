// RUN OUT ERR STATUS PROGRAM [ARGUMENT...]: a DOS helper of the tests.
//
// Runs PROGRAM with its arguments (INT 21h 4Bh) with standard output in
// the file OUT and standard error in the file ERR, and writes the
// program's exit status to the file STATUS, as decimal digits, then a
// blank and the BIOS clock ticks (18.2 a second) that the run took.
// COMMAND.COM cannot redirect standard error, and `if errorlevel` cannot
// write a status to a file without writing the file either way.  Built
// with the DOS host's start-up and runtime.

#include "dos/int21.hpp"
#include "platform.hpp"

#include <cstring>

// The stack pointer while a program runs, kept where the code segment
// reaches it.
extern "C" [[gnu::used]] std::uint32_t saved_stack = 0;

namespace {

using platform::dos::int21;
using platform::dos::offset_of;
using platform::dos::Registers;

std::uint16_t code_segment()
{
    std::uint16_t segment;
    asm volatile("movw %%cs, %0" : "=r"(segment));
    return segment;
}

int create(const char* path)
{
    Registers made = int21({.ax = 0x3C00, .cx = 0, .dx = offset_of(path)});
    return made.carry ? -1 : made.ax;
}

// Makes `handle` a copy of `file` (INT 21h 46h).
void redirect(int file, int handle)
{
    int21({.ax = 0x4600, .bx = static_cast<std::uint16_t>(file), .cx = static_cast<std::uint16_t>(handle)});
}

int duplicate(int handle)
{
    Registers copy = int21({.ax = 0x4500, .bx = static_cast<std::uint16_t>(handle)});
    return copy.carry ? -1 : copy.ax;
}

void close(int handle) { int21({.ax = 0x3E00, .bx = static_cast<std::uint16_t>(handle)}); }

// The parameter block of INT 21h 4B00h.
struct [[gnu::packed]] ExecBlock {
    std::uint16_t environment;  // 0: a copy of ours
    std::uint16_t tail_offset, tail_segment;
    std::uint16_t fcb1_offset, fcb1_segment;
    std::uint16_t fcb2_offset, fcb2_segment;
};
ExecBlock block;
char tail[128];

// Runs the program; false when DOS could not.  DOS may change every
// register but CS and IP, so the stack and the data segment are put back
// from the code segment.
bool execute(const char* program)
{
    std::uint8_t failed;
    std::uint16_t function = 0x4B00, name = offset_of(program), parameters = offset_of(&block);
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movl %%esp, %%cs:saved_stack\n\t"
        "int $0x21\n\t"
        "setc %%cl\n\t"
        "movw %%cs, %%bx\n\t"
        "cli\n\t"
        "movw %%bx, %%ss\n\t"
        "movl %%cs:saved_stack, %%esp\n\t"
        "sti\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp\n\t"
        : "=c"(failed), "+a"(function), "+d"(name), "+b"(parameters)
        :
        : "memory", "cc", "esi", "edi");
    return failed == 0;
}

// The BIOS clock: ticks since midnight, at 0040:006C.
std::uint32_t clock_ticks()
{
    std::uint32_t ticks;
    asm volatile(
        "pushw %%fs\n\t"
        "movw $0x40, %%ax\n\t"
        "movw %%ax, %%fs\n\t"
        "movl %%fs:0x6c, %0\n\t"
        "popw %%fs"
        : "=r"(ticks)
        :
        : "ax");
    return ticks;
}

// Appends `value` in decimal to `text` at `count`.
void put_number(char* text, int& count, std::uint32_t value)
{
    char digits[12];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (length > 0) text[count++] = digits[--length];
}

void write_status(const char* path, unsigned status, std::uint32_t ticks)
{
    char text[32];
    int count = 0;
    put_number(text, count, status);
    text[count++] = ' ';
    put_number(text, count, ticks);
    int file = create(path);
    if (file < 0) return;
    int21({.ax = 0x4000,
           .bx = static_cast<std::uint16_t>(file),
           .cx = static_cast<std::uint16_t>(count),
           .dx = offset_of(text)});
    close(file);
}

}  // namespace

int program_main(int argc, char** argv)
{
    if (argc < 5) return 2;
    int out = create(argv[1]);
    int err = create(argv[2]);
    if (out < 0 || err < 0) return 3;

    // The command tail: the arguments after the program, each after a blank.
    std::size_t length = 0;
    for (int i = 5; i < argc; ++i) {
        std::size_t size = std::strlen(argv[i]);
        if (length + 1 + size > 126) return 4;
        tail[1 + length++] = ' ';
        std::memcpy(&tail[1 + length], argv[i], size);
        length += size;
    }
    tail[0] = static_cast<char>(length);
    tail[1 + length] = '\r';

    std::uint16_t segment = code_segment();
    block = {0, offset_of(tail), segment, 0x5C, segment, 0x6C, segment};

    // A .COM program holds all memory; the child needs some of it back.
    int21({.ax = 0x4A00, .bx = 0x1000});

    int saved_out = duplicate(1), saved_err = duplicate(2);
    redirect(out, 1);
    redirect(err, 2);
    close(out);
    close(err);
    std::uint32_t started = clock_ticks();
    bool ran = execute(argv[4]);
    std::uint32_t ticks = clock_ticks() - started;
    redirect(saved_out, 1);
    redirect(saved_err, 2);
    close(saved_out);
    close(saved_err);
    if (!ran) return 5;

    Registers code = int21({.ax = 0x4D00});
    write_status(argv[3], code.ax & 0xFF, ticks);
    return 0;
}
