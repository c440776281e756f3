#pragma once
// Reverse look-ups of the code-page tables that only tests need.

#include <cstdint>
#include <optional>

#include "charcodes/OemCode.h"

namespace quillfax::test {

// The code page 850 byte of Unicode character `u`, found by searching the table.
inline std::optional<std::uint8_t> unicodeToOem(char32_t u)
{
    for (unsigned b = 0; b < 256; ++b) {
        if (oemToUnicode(static_cast<std::uint8_t>(b)) == u) {
            return static_cast<std::uint8_t>(b);
        }
    }
    return std::nullopt;
}

}  // namespace quillfax::test
