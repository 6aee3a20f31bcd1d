// The DOS start-up of a .COM program: DOS loads the image at offset 100h
// of one segment, after the program segment prefix, with every segment
// register on that segment and the stack at its top.  The start-up clears
// the bytes the image does not hold, builds argv from the command tail at
// 80h, and calls the program's entry point; its result is the exit status.

#include "platform.hpp"

namespace {

// The command tail: its length at 80h, then the text, ended by a CR.
// DOS has no quoting: words are split at blanks and tabs.
char tail[128];
char* arguments[66];
char program_name[] = "";

extern "C" [[noreturn]] void start_program()
{
    const auto* psp_tail = reinterpret_cast<const volatile unsigned char*>(0x80);
    unsigned length = psp_tail[0] < 127 ? psp_tail[0] : 127;
    for (unsigned i = 0; i < length; ++i) tail[i] = static_cast<char>(psp_tail[1 + i]);
    int argc = 0;
    arguments[argc++] = program_name;
    for (unsigned i = 0; i < length && argc < 65;) {
        while (i < length && (tail[i] == ' ' || tail[i] == '\t' || tail[i] == '\r')) tail[i++] = '\0';
        if (i >= length) break;
        arguments[argc++] = &tail[i];
        while (i < length && tail[i] != ' ' && tail[i] != '\t' && tail[i] != '\r') ++i;
    }
    for (unsigned i = length; i < sizeof tail; ++i) tail[i] = '\0';
    arguments[argc] = nullptr;
    platform::exit_process(program_main(argc, arguments));
}

}  // namespace

// The first instruction of the image.  The code is 32-bit code run in
// real mode, so the upper half of every stack address must be zero, and
// calls push 32-bit return addresses.
asm(".section .text.start, \"ax\"\n"
    ".globl _start\n"
    "_start:\n"
    "    movzwl %sp, %esp\n"
    "    cld\n"
    "    movw $__bss_start, %di\n"
    "    movw $__bss_end, %cx\n"
    "    subw %di, %cx\n"
    "    xorb %al, %al\n"
    "    rep stosb\n"
    "    calll start_program\n");
