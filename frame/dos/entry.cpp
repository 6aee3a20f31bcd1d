// The DOS start-up of a .COM program: DOS loads the image at offset 100h
// of one segment, after the program segment prefix, with every segment
// register on that segment and the stack at its top.  The start-up makes
// sure of the processor, clears the bytes the image does not hold, builds
// argv from the command tail at 80h, and calls the program's entry point;
// its result is the exit status.

#include "command_tail.hpp"
#include "platform.hpp"

namespace {

platform::dos::CommandLine command_line;
char program_name[] = "";

extern "C" [[noreturn]] void start_program()
{
    const auto* tail = reinterpret_cast<const volatile unsigned char*>(0x80);
    int argc = platform::dos::split_command_tail(tail, program_name, command_line);
    platform::exit_process(program_main(argc, command_line.arguments));
}

}  // namespace

// The first instructions of the image.  The program is 32-bit code run in
// real mode, which needs a 386: an 8086 or a 286 would take its first
// instruction for another and run astray.  So the start tells the
// processor first, in instructions an 8086 has, by what it keeps of bits
// 12 to 15 of FLAGS: an 8086 keeps them all set, a 286 in real mode keeps
// them all clear, and a 386 lets a program change some of them (IOPL and
// NT).  Each probe puts back the flags DOS gave.  An older processor gets
// one line on standard error, which COMMAND.COM never redirects, and the
// status 1.
//
// Every instruction before the 386 start-up names its 16-bit form
// (pushfw, popw), the one an 8086 has: the compiled code takes the 32-bit
// forms, which only a 386 has, and the two must not be mistaken.
asm(".section .text.start, \"ax\"\n"
    ".globl _start\n"
    "_start:\n"
    // Bits 12-15 cleared: an 8086 keeps them set.
    "    pushfw\n"
    "    popw %dx\n"
    "    movw %dx, %ax\n"
    "    andw $0x0fff, %ax\n"
    "    pushw %ax\n"
    "    popfw\n"
    "    pushfw\n"
    "    popw %ax\n"
    "    pushw %dx\n"
    "    popfw\n"
    "    andw $0xf000, %ax\n"
    "    cmpw $0xf000, %ax\n"
    "    je .Lbefore_386\n"
    // Bits 12-15 set: a 286 keeps them clear.
    "    movw %dx, %ax\n"
    "    orw $0xf000, %ax\n"
    "    pushw %ax\n"
    "    popfw\n"
    "    pushfw\n"
    "    popw %ax\n"
    "    pushw %dx\n"
    "    popfw\n"
    "    testw $0xf000, %ax\n"
    "    jz .Lbefore_386\n"
    // A 386 or later.  The upper half of every stack address must be
    // zero, and calls push 32-bit return addresses.
    "    movzwl %sp, %esp\n"
    "    cld\n"
    "    movw $__bss_start, %di\n"
    "    movw $__bss_end, %cx\n"
    "    subw %di, %cx\n"
    "    xorb %al, %al\n"
    "    rep stosb\n"
    "    calll start_program\n"
    // An 8086 or a 286: the line on handle 2 (INT 21h 40h), and the end
    // with status 1 (INT 21h 4Ch).
    ".Lbefore_386:\n"
    "    movb $0x40, %ah\n"
    "    movw $2, %bx\n"
    "    movw $.Lneeds_386_end - .Lneeds_386, %cx\n"
    "    movw $.Lneeds_386, %dx\n"
    "    int $0x21\n"
    "    movw $0x4c01, %ax\n"
    "    int $0x21\n"
    ".Lneeds_386:\n"
    "    .ascii \"This program needs an 80386 or later processor.\\r\\n\"\n"
    ".Lneeds_386_end:\n");
