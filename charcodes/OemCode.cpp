/*
 * Converts single characters between Windows-1252, code page 850 and Unicode, and writes code
 * points as UTF-8. Two tables hold the Unicode of the high bytes, and the way back searches the
 * same tables, so the two directions cannot disagree. The direct ANSI to OEM table is computed
 * from them at compile time. Nothing changes at run time, so the functions may be called in any
 * order.
 */
#include "charcodes/OemCode.h"

#include <array>
#include <string>

namespace quillfax {

namespace {

// The question mark has the same number in both code pages and in Unicode, so this one constant
// serves as a byte and as a code point.
constexpr std::uint8_t kNoCounterpart = '?';

// Windows-1252, bytes 0x80..0x9F; the rest is ISO 8859-1. The undefined bytes
// stand for the C1 controls of the same number, as Windows converts them.
constexpr std::array<char16_t, 32> kAnsiHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Code page 850, bytes 0x80..0xFF; bytes below 0x80 are ASCII.
constexpr std::array<char16_t, 128> kOemHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr char32_t ansiUnicode(std::uint8_t c)
{
    // Outside 0x80..0x9F the byte is its own code point: 0xE9 gives U+00E9, while 0x80 takes entry
    // 0, U+20AC.
    return c >= 0x80 && c < 0xA0 ? kAnsiHigh[static_cast<std::size_t>(c) - 0x80] : char32_t{c};
}

constexpr char32_t oemUnicode(std::uint8_t c)
{
    return c >= 0x80 ? kOemHigh[static_cast<std::size_t>(c) - 0x80] : char32_t{c};
}

// The forward function is a template argument, so one search serves both pages and can run during
// compilation. Each page gives its 256 bytes different code points, so at most one byte matches.
template <char32_t (*toUnicode)(std::uint8_t)>
constexpr std::optional<std::uint8_t> byteOf(char32_t u)
{
    // The counter is wider than a byte because a std::uint8_t could never reach 256 and end the
    // loop.
    for (unsigned b = 0; b < 256; ++b) {
        if (toUnicode(static_cast<std::uint8_t>(b)) == u) {
            return static_cast<std::uint8_t>(b);
        }
    }
    return std::nullopt;
}

constexpr std::array<std::uint8_t, 256> makeAnsiToOem()
{
    std::array<std::uint8_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        // The conversion goes through Unicode: ANSI 0xE9 is U+00E9, which is OEM 0x82. ANSI 0x80
        // is U+20AC, which code page 850 lacks, so it becomes the question mark.
        table[c] =
            byteOf<oemUnicode>(ansiUnicode(static_cast<std::uint8_t>(c))).value_or(kNoCounterpart);
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kAnsiToOem = makeAnsiToOem();

}  // namespace

std::uint8_t OemCode(std::uint8_t c) { return kAnsiToOem[c]; }

char32_t ansiToUnicode(std::uint8_t c) { return ansiUnicode(c); }
char32_t oemToUnicode(std::uint8_t c) { return oemUnicode(c); }
std::optional<std::uint8_t> unicodeToAnsi(char32_t u) { return byteOf<ansiUnicode>(u); }
std::optional<std::uint8_t> unicodeToOem(char32_t u) { return byteOf<oemUnicode>(u); }

char32_t oemRoundTrip(char32_t typed)
{
    const auto ansi = unicodeToAnsi(typed);
    if (!ansi) {
        return kNoCounterpart;
    }
    // U+00E9 passes through 0xE9, 0x82 and U+00E9 to come back unchanged. U+20AC already turned
    // into the question mark in OemCode and comes back as that.
    const auto back = unicodeToAnsi(oemToUnicode(OemCode(*ansi)));
    return back ? ansiToUnicode(*back) : char32_t{kNoCounterpart};
}

// The first byte tells the length and each later byte carries six bits. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t u)
{
    auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    const auto c = static_cast<std::uint32_t>(u);
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

std::string ansiTextToUtf8(const std::string& ansi)
{
    std::string out;
    for (const char c : ansi) {
        appendUtf8(out, ansiToUnicode(static_cast<std::uint8_t>(c)));
    }
    return out;
}

}  // namespace quillfax
