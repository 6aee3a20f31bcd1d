// old_processors TOLVANE.COM MERISK.COM
//
// The start of both DOS programs on an 8086, a 286 and a 386, in the
// interpreter of real_mode.hpp: on the first two, one line on standard
// error and the status 1, with no 386 instruction run; on a 386, the
// 386 start-up reached with nothing written, and the flags and the stack
// as DOS gave them.  The interpreter's own rows come first: what it makes
// of the FLAGS register on each processor, and that it stops at what it
// does not know.

#include "hex_bytes.hpp"
#include "real_mode.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using real_mode::Processor;

const char* name_of(Processor processor)
{
    switch (processor) {
    case Processor::i8086: return "an 8086";
    case Processor::i286: return "a 286";
    case Processor::i386: return "a 386";
    }
    return "?";
}

struct Row {
    const char* label;
    std::string image;
    Processor processor;
    const char* expected;
};

// POPF of 0000h, PUSHF, POPF of F000h, PUSHF, and both words written to
// handle 1, the later first: what each processor keeps of bits 12-15.
const std::string FLAGS_PROBE = test::bytes(
    "B8 00 00"   // mov ax, 0000h
    " 50 9D 9C"  // push ax; popf; pushf
    " B8 00 F0"  // mov ax, F000h
    " 50 9D 9C"  // push ax; popf; pushf
    " 89 E2"     // mov dx, sp
    " B9 04 00"  // mov cx, 4
    " BB 01 00"  // mov bx, 1
    " B4 40"     // mov ah, 40h
    " CD 21"     // int 21h
    " B8 00 4C"  // mov ax, 4C00h
    " CD 21");   // int 21h

const Row INTERPRETER_ROWS[] = {
    {"FLAGS", FLAGS_PROBE, Processor::i8086, "ended with status 0; wrote to handle 1: 02 F0 02 F0"},
    {"FLAGS", FLAGS_PROBE, Processor::i286, "ended with status 0; wrote to handle 1: 02 00 02 00"},
    {"FLAGS", FLAGS_PROBE, Processor::i386, "ended with status 0; wrote to handle 1: 02 70 02 00"},
    // The programs' start as it was before they told the processors apart.
    {"movzwl sp, esp first", test::bytes("66 0F B7 E4"), Processor::i8086,
     "reached a 386 instruction: 66 0F B7 E4; system flags F202, SP FFFE; wrote nothing"},
    {"cpuid first", test::bytes("0F A2"), Processor::i286,
     "reached a 386 instruction: 0F A2 00 00; system flags 0202, SP FFFE; wrote nothing"},
    {"PUSHA, which an 8086 lacks", test::bytes("60"), Processor::i8086,
     "met an instruction it does not know at 0100: 60 00 00 00; wrote nothing"},
    {"MOV to memory", test::bytes("89 16 00 02"), Processor::i286,
     "met an instruction it does not know at 0100: 89 16 00 02; wrote nothing"},
    {"INT 21h 09h", test::bytes("B4 09 CD 21"), Processor::i286,
     "met an instruction it does not know at 0102: CD 21 00 00; wrote nothing"},
    {"PUSH SP", test::bytes("54 89 E2 B9 02 00 BB 01 00 B4 40 CD 21 B8 00 4C CD 21"), Processor::i8086,
     "ended with status 0; wrote to handle 1: FC FF"},
    {"PUSH SP", test::bytes("54 89 E2 B9 02 00 BB 01 00 B4 40 CD 21 B8 00 4C CD 21"), Processor::i286,
     "ended with status 0; wrote to handle 1: FE FF"},
    {"a loop", test::bytes("EB FE"), Processor::i8086, "still running at 0100; wrote nothing"},
};

// What each program must do on each processor.
const char* const ON_OLDER =
    "ended with status 1; wrote to handle 2: \"This program needs an 80386 or later processor.\\r\\n\"";
const char* const ON_386 =
    "reached a 386 instruction: 66 0F B7 E4; system flags 0202, SP FFFE; wrote nothing";

struct ProgramRow {
    Processor processor;
    const char* expected;
};
const ProgramRow PROGRAM_ROWS[] = {
    {Processor::i8086, ON_OLDER},
    {Processor::i286, ON_OLDER},
    {Processor::i386, ON_386},
};

int failures = 0;

void check(const std::string& label, const std::string& image, Processor processor, const char* expected)
{
    std::string got = real_mode::describe(real_mode::run_com(image, processor));
    if (got == expected) {
        std::printf("ok      %s on %s: %s\n", label.c_str(), name_of(processor), got.c_str());
        return;
    }
    ++failures;
    std::printf("FAILED  %s on %s:\n  expected %s\n  got      %s\n", label.c_str(), name_of(processor),
                expected, got.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        (void)std::fprintf(stderr, "usage: old_processors TOLVANE.COM MERISK.COM\n");
        return 2;
    }
    for (const Row& row : INTERPRETER_ROWS) check(row.label, row.image, row.processor, row.expected);
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        std::string image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (!file.is_open() || image.empty()) {
            std::printf("FAILED  cannot read %s\n", argv[i]);
            ++failures;
            continue;
        }
        for (const ProgramRow& row : PROGRAM_ROWS) check(argv[i], image, row.processor, row.expected);
    }
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
