// The Windows host's WTF-8: UTF-16 names of every kind against their bytes,
// the bytes that are not WTF-8, and round trips of arbitrary code units.

#include "windows/wtf8.hpp"

#include "support.hpp"
#include "windows/utf16.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>

namespace {

std::string to_wtf8(const std::wstring& units)
{
    std::string out(platform::WTF8_BYTES_PER_UNIT * units.size(), '\0');
    out.resize(platform::to_wtf8(units.data(), units.size(), out.data()));
    return out;
}

// False when the bytes are refused.
bool from_wtf8(const std::string& bytes, std::wstring& units, platform::OnNotWtf8 otherwise)
{
    units.assign(bytes.size(), L'\0');
    std::ptrdiff_t length = platform::from_wtf8(bytes.data(), bytes.size(), units.data(), otherwise);
    if (length == platform::NOT_WTF8) return false;
    units.resize(static_cast<std::size_t>(length));
    return true;
}

struct Both {
    const char* what;
    std::wstring units;
    std::string bytes;
};

const Both BOTH_WAYS[] = {
    {"nothing", L"", ""},
    {"ASCII", L"in.elm", "in.elm"},
    {"the last of one byte", L"\x007F", "\x7F"},
    {"the first of two bytes", L"\x0080", "\xC2\x80"},
    {"two bytes",
     L"caf"
     L"\x00E9",
     "caf\xC3\xA9"},
    {"the last of two bytes", L"\x07FF", "\xDF\xBF"},
    {"the first of three bytes", L"\x0800", "\xE0\xA0\x80"},
    {"three bytes", L"\x90F5\x4FBF", "\xE9\x83\xB5\xE4\xBE\xBF"},
    {"the last below the surrogates", L"\xD7FF", "\xED\x9F\xBF"},
    {"the first above the surrogates", L"\xE000", "\xEE\x80\x80"},
    {"the last of three bytes", L"\xFFFF", "\xEF\xBF\xBF"},
    {"the first pair", L"\xD800\xDC00", "\xF0\x90\x80\x80"},
    {"a pair", L"\xD83D\xDCEC", "\xF0\x9F\x93\xAC"},
    {"the last pair", L"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
    {"a lone high surrogate", L"\xD800", "\xED\xA0\x80"},
    {"the last high surrogate alone", L"\xDBFF", "\xED\xAF\xBF"},
    {"a lone low surrogate", L"\xDC00", "\xED\xB0\x80"},
    {"the last low surrogate alone", L"\xDFFF", "\xED\xBF\xBF"},
    {"a high surrogate at the end",
     L"x.box"
     L"\xD83D",
     "x.box\xED\xA0\xBD"},
    {"a low surrogate at the start",
     L"\xDCEC"
     L"x.box",
     "\xED\xB3\xACx.box"},
    {"a low then a high: no pair", L"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
    {"two highs", L"\xD800\xD800", "\xED\xA0\x80\xED\xA0\x80"},
    {"two lows", L"\xDC00\xDC00", "\xED\xB0\x80\xED\xB0\x80"},
    {"a high between letters",
     L"x"
     L"\xD800"
     L"y.box",
     "x\xED\xA0\x80y.box"},
    {"a high before a pair", L"\xD800\xD83D\xDCEC", "\xED\xA0\x80\xF0\x9F\x93\xAC"},
    {"a low after a pair", L"\xD83D\xDCEC\xDC00", "\xF0\x9F\x93\xAC\xED\xB0\x80"},
    {"a high before a two-byte character",
     L"\xD800"
     L"\x00E9",
     "\xED\xA0\x80\xC3\xA9"},
    {"a low after a three-byte character", L"\x90F5\xDFFF", "\xE9\x83\xB5\xED\xBF\xBF"},
};

// The console shows the bytes of a name as the name too.
TEST(Wtf8, EveryNameHasItsBytesAndBack)
{
    for (const auto& row : BOTH_WAYS) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(test::show(to_wtf8(row.units)), test::show(row.bytes));
        for (auto otherwise : {platform::OnNotWtf8::refuse, platform::OnNotWtf8::replace}) {
            std::wstring units;
            ASSERT_TRUE(from_wtf8(row.bytes, units, otherwise));
            EXPECT_EQ(test::show(units), test::show(row.units));
        }
    }
}

// Bytes that are not WTF-8: refused whole for a name, shown as U+FFFD (each
// byte that begins no sequence) for display.
struct Refused {
    const char* what;
    std::string bytes;
    std::wstring shown;
};

const Refused NOT_WTF8_BYTES[] = {
    {"a continuation byte alone", "x\x80y", L"x\xFFFDy"},
    {"the lead of two bytes at the end", "x\xC3", L"x\xFFFD"},
    {"the lead of two bytes before ASCII", "\xC3y", L"\xFFFDy"},
    {"three bytes cut after two", "\xE2\x82", L"\xFFFD\xFFFD"},
    {"four bytes cut after three", "\xF0\x9F\x93", L"\xFFFD\xFFFD\xFFFD"},
    {"an overlong slash", "\xC0\xAF", L"\xFFFD\xFFFD"},
    {"an overlong two-byte form", "\xC1\xBF", L"\xFFFD\xFFFD"},
    {"an overlong three-byte form", "\xE0\x9F\xBF", L"\xFFFD\xFFFD\xFFFD"},
    {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
    {"a lead of five bytes", "\xF8\x88\x80\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
    {"a byte never in UTF-8", "\xFF", L"\xFFFD"},
    // Two byte forms for one name would let two names open one file.
    {"a pair as two sequences", "\xED\xA0\xBD\xED\xB3\xAC", L"\xD83D\xDCEC"},
    {"the first pair as two sequences", "x\xED\xA0\x80\xED\xB0\x80y", L"x\xD800\xDC00y"},
};

TEST(Wtf8, BytesThatAreNotWtf8AreRefusedOrShownAsReplacements)
{
    for (const auto& row : NOT_WTF8_BYTES) {
        SCOPED_TRACE(row.what);
        std::wstring units;
        EXPECT_FALSE(from_wtf8(row.bytes, units, platform::OnNotWtf8::refuse)) << test::show(units);
        ASSERT_TRUE(from_wtf8(row.bytes, units, platform::OnNotWtf8::replace));
        EXPECT_EQ(test::show(units), test::show(row.shown));
    }
}

// A count that ends inside a character: only what comes before the end
// counts, whatever follows it in memory, and nothing is written past the
// room that the count gives.
constexpr std::size_t GUARD = 8;
constexpr char MARK = '\xA5';
constexpr wchar_t MARK_UNIT = L'\xA5A5';

struct UnitsCut {
    const char* what;
    std::wstring units;  // in memory
    std::size_t count;   // of them given
    std::string bytes;
};

const UnitsCut UNITS_CUT[] = {
    {"between the units of a pair", L"\xD83D\xDCEC", 1, "\xED\xA0\xBD"},
    {"between the units of the second pair", L"\xD83D\xDCEC\xD83D\xDCEC", 3, "\xF0\x9F\x93\xAC\xED\xA0\xBD"},
    {"before a pair", L"x\xD83D\xDCEC", 1, "x"},
    {"just after a pair", L"\xD83D\xDCEC\xDC00", 2, "\xF0\x9F\x93\xAC"},
};

TEST(Wtf8, UnitsEndWhereTheCountEnds)
{
    for (const auto& row : UNITS_CUT) {
        SCOPED_TRACE(row.what);
        std::size_t room = platform::WTF8_BYTES_PER_UNIT * row.count;
        std::string out(room + GUARD, MARK);
        std::size_t length = platform::to_wtf8(row.units.data(), row.count, out.data());
        ASSERT_LE(length, room);
        EXPECT_EQ(test::show(out.substr(0, length)), test::show(row.bytes));
        EXPECT_EQ(test::show(out.substr(room)), test::show(std::string(GUARD, MARK)));
    }
}

struct BytesCut {
    const char* what;
    std::string bytes;   // in memory
    std::size_t count;   // of them given
    bool refused;        // as a name
    std::wstring units;  // as a name, unless refused
    std::wstring shown;  // for display
};

const BytesCut BYTES_CUT[] = {
    {"a pair after one byte", "\xF0\x9F\x93\xAC", 1, true, L"", L"\xFFFD"},
    {"a pair after two bytes", "\xF0\x9F\x93\xAC", 2, true, L"", L"\xFFFD\xFFFD"},
    {"a pair after three bytes", "\xF0\x9F\x93\xAC", 3, true, L"", L"\xFFFD\xFFFD\xFFFD"},
    {"three bytes after two", "\xE9\x83\xB5", 2, true, L"", L"\xFFFD\xFFFD"},
    {"two bytes after one", "x\xC3\xA9", 2, true, L"", L"x\xFFFD"},
    {"just after a pair", "\xF0\x9F\x93\xACz", 4, false, L"\xD83D\xDCEC", L"\xD83D\xDCEC"},
    // The high surrogate alone is a name; with its partner it would be
    // a pair in two sequences, which no name is.
    {"a pair in two sequences, between them", "\xED\xA0\xBD\xED\xB3\xAC", 3, false, L"\xD83D", L"\xD83D"},
    {"a pair in two sequences, inside the second", "\xED\xA0\xBD\xED\xB3\xAC", 5, true, L"",
     L"\xD83D\xFFFD\xFFFD"},
};

TEST(Wtf8, BytesEndWhereTheCountEnds)
{
    for (const auto& row : BYTES_CUT) {
        for (auto otherwise : {platform::OnNotWtf8::refuse, platform::OnNotWtf8::replace}) {
            bool refuse = otherwise == platform::OnNotWtf8::refuse;
            SCOPED_TRACE(std::string(row.what) + (refuse ? ", as a name" : ", for display"));
            std::wstring out(row.count + GUARD, MARK_UNIT);
            std::ptrdiff_t length = platform::from_wtf8(row.bytes.data(), row.count, out.data(), otherwise);
            if (refuse && row.refused) {
                EXPECT_EQ(length, platform::NOT_WTF8);
            } else {
                ASSERT_GE(length, 0);
                ASSERT_LE(static_cast<std::size_t>(length), row.count);
                EXPECT_EQ(test::show(out.substr(0, static_cast<std::size_t>(length))),
                          test::show(refuse ? row.units : row.shown));
            }
            EXPECT_EQ(test::show(out.substr(row.count)), test::show(std::wstring(GUARD, MARK_UNIT)));
        }
    }
}

// A unit at an edge of the forms, a surrogate or any unit, each often
// enough that short strings bring every kind next to every other.
wchar_t some_unit(std::mt19937& random)
{
    static const wchar_t EDGES[] = {0x0000, 0x0041, 0x007F, 0x0080, 0x07FF, 0x0800, 0xD7FF,
                                    0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
    switch (random() % 4) {
    case 0: return EDGES[random() % std::size(EDGES)];
    case 1: return static_cast<wchar_t>(0xD800 + random() % 0x800);
    default: return static_cast<wchar_t>(random() % 0x10000);
    }
}

std::wstring some_units(std::mt19937& random)
{
    std::wstring units(random() % 12, L'\0');
    for (auto& unit : units) unit = some_unit(random);
    return units;
}

bool is_proper_utf16(const std::wstring& units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] >= 0xDC00 && units[i] <= 0xDFFF) return false;
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

// What Windows makes of proper UTF-16, to compare with.
std::string system_utf8(const std::wstring& units)
{
    if (units.empty()) return "";
    int size = static_cast<int>(units.size());
    int length = WideCharToMultiByte(CP_UTF8, 0, units.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, units.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

TEST(Wtf8, ArbitraryCodeUnitsComeBackUnchanged)
{
    std::mt19937 random(15);
    int proper = 0;
    for (int i = 0; i < 20000; ++i) {
        std::wstring units = some_units(random);
        SCOPED_TRACE(test::show(units));
        std::string bytes = to_wtf8(units);
        std::wstring back;
        ASSERT_TRUE(from_wtf8(bytes, back, platform::OnNotWtf8::refuse)) << test::show(bytes);
        ASSERT_EQ(test::show(back), test::show(units)) << test::show(bytes);
        if (is_proper_utf16(units)) {
            ++proper;
            ASSERT_EQ(test::show(bytes), test::show(system_utf8(units)));
        }
    }
    EXPECT_GT(proper, 1000) << "the proper strings were compared with the system's UTF-8";
}

// Bytes drawn from the leads and continuations around the edges: whatever
// the decoder takes, the encoder writes again byte for byte, so that one
// name has one form.
TEST(Wtf8, WhatIsTakenIsTheOnlyFormOfItsName)
{
    static const unsigned char BYTES[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xAF, 0xB0, 0xBF, 0xC0,
                                          0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEE, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::mt19937 random(15);
    int taken = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string bytes(random() % 10, '\0');
        for (auto& c : bytes) c = static_cast<char>(BYTES[random() % std::size(BYTES)]);
        std::wstring units;
        if (!from_wtf8(bytes, units, platform::OnNotWtf8::refuse)) continue;
        ++taken;
        ASSERT_EQ(test::show(to_wtf8(units)), test::show(bytes)) << test::show(units);
    }
    EXPECT_GT(taken, 1000) << "enough byte strings were WTF-8 to say anything";
}

}  // namespace
