// The Windows start-up's arguments: the UTF-16 that wmain takes, laid out
// in one block as the WTF-8 the converters take, the array ended by a null
// pointer, and not one byte written past the block.

#include "windows/arguments.hpp"

#include "support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The sizes below are those of a host of 8-byte pointers.
static_assert(sizeof(char*) == 8);

struct Arguments {
    const char* what;
    std::vector<std::wstring> wide;
    std::vector<std::string> bytes;
    std::size_t size;  // of the block: the array, then three bytes a unit and a NUL each
};

const Arguments ARGUMENTS[] = {
    {"none at all", {}, {}, 8},
    {"the program alone", {L"tolvane"}, {"tolvane"}, 16 + 22},
    {"two paths", {L"tolvane", L"in.elm", L"out"}, {"tolvane", "in.elm", "out"}, 32 + 22 + 19 + 10},
    {"an empty argument", {L"merisk", L"", L"out"}, {"merisk", "", "out"}, 32 + 19 + 1 + 10},
    {"names outside ASCII",
     {L"tolvane", L"caf\x00E9", L"\xD83D\xDCEC.box"},
     {"tolvane", "caf\xC3\xA9", "\xF0\x9F\x93\xAC.box"},
     32 + 22 + 13 + 19},
    {"a lone surrogate", {L"x\xD800y"}, {"x\xED\xA0\x80y"}, 16 + 10},
    // Three bytes a unit: the NUL of the last is the block's last byte.
    {"every byte of the block taken",
     {L"\x90F5", L"\x90F5\x4FBF"},
     {"\xE9\x83\xB5", "\xE9\x83\xB5\xE4\xBE\xBF"},
     24 + 4 + 7},
};

constexpr unsigned char MARK = 0xA5;
constexpr std::size_t GUARD = 64;  // marked bytes after the block

TEST(Arguments, AreLaidOutInTheirBlockAndNoFurther)
{
    for (const Arguments& row : ARGUMENTS) {
        SCOPED_TRACE(row.what);
        std::vector<const wchar_t*> wide;
        for (const auto& argument : row.wide) wide.push_back(argument.c_str());
        int argc = static_cast<int>(wide.size());
        std::size_t size = platform::wtf8_arguments_size(argc, wide.data());
        ASSERT_EQ(size, row.size);

        // Words, for a pointer's alignment, each byte marked.
        std::vector<std::uint64_t> words((size + GUARD) / 8 + 1, 0xA5A5A5A5A5A5A5A5u);
        auto* block = reinterpret_cast<unsigned char*>(words.data());
        char** argv = platform::wtf8_arguments(argc, wide.data(), block);

        ASSERT_EQ(static_cast<void*>(argv), static_cast<void*>(block));
        const auto* strings = reinterpret_cast<const char*>(block) + 8 * (argc + 1);
        const auto* end = reinterpret_cast<const char*>(block) + size;
        for (int i = 0; i < argc; ++i) {
            ASSERT_GE(argv[i], strings) << i;
            ASSERT_LE(argv[i] + std::strlen(argv[i]) + 1, end) << i;
            EXPECT_EQ(test::show(argv[i]), test::show(row.bytes[static_cast<std::size_t>(i)])) << i;
        }
        EXPECT_EQ(argv[argc], nullptr);
        for (std::size_t i = size; i < words.size() * 8; ++i) ASSERT_EQ(block[i], MARK) << "byte " << i;
    }
}

}  // namespace
