// A row of the conversion table: the bytes of an input, against the bytes
// that a conversion of it appends to the output.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace cases {

struct Case {
    const char* name;
    const char* input;     // as test::bytes reads it: "41 0D 0A", "01*300", "0D0A*3"
    const char* appended;  // what lands after what the output held
};

// The rows of `first`, then those of `second`, as one table.
template <std::size_t N, std::size_t M>
constexpr std::array<Case, N + M> joined(const Case (&first)[N], const Case (&second)[M])
{
    std::array<Case, N + M> rows{};
    std::copy(first, first + N, rows.begin());
    std::copy(second, second + M, rows.begin() + N);
    return rows;
}

}  // namespace cases
