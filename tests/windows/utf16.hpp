// UTF-16 in the Windows tests.  Names in the tests are WTF-8, as the
// programs hold them, so that a test can give a name with an unpaired
// surrogate; the Windows calls take them as UTF-16.
#pragma once

#include "windows/wtf8.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace test {

inline std::wstring wide(std::string_view name)
{
    std::wstring out(name.size(), L'\0');
    std::ptrdiff_t length = platform::from_wtf8(name.data(), name.size(), out.data());
    if (length == platform::NOT_WTF8)
        throw std::invalid_argument("a name that is not WTF-8: " + std::string(name));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Shows code units as hexadecimal, for failure messages.
inline std::string show(const std::wstring& units)
{
    std::string out;
    char piece[8];
    for (wchar_t unit : units) {
        (void)std::snprintf(piece, sizeof piece, "%04X ", static_cast<unsigned>(unit));
        out += piece;
    }
    return out;
}

}  // namespace test
