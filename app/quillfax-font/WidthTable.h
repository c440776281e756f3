#pragma once
// The width table of `quillfax-font widths`, as CSV:
//   code,char,width
//   65,A,7
// one line per present glyph after the header: the glyph code (index + 1), its
// code page 850 character as UTF-8 (quoted where it is a comma, a quote or a
// space; empty where it is a control character) and its width.
//
// Reading takes the same form back. The header is optional; the code column
// decides which glyph a line is for and the char column is ignored. Lines may
// end in CR LF; empty lines and a UTF-8 byte order mark at the start are skipped.

#include <string>
#include <string_view>
#include <vector>

#include "font/Ttipofont1.h"

namespace quillfax {

inline constexpr const char* kWidthTableHeader = "code,char,width";
// A table of 128 lines is a few kilobytes; anything far larger is no width table.
inline constexpr std::size_t kWidthTableMaxFileSize = 1 << 20;

std::string formatWidthTable(const Ttipofont1& font);

struct WidthEntry {
    int glyph;  // index 0..127
    int width;  // 0..255
};

// Every line must be `code,char,width` with a code 1..128 not listed before
// and a width 0..255; else UserError(InvalidImport) `Cannot read the widths in
// "NAME": line N: WHAT`, counting the header as line 1.
std::vector<WidthEntry> parseWidthTable(std::string_view text, const std::string& fileName);

}  // namespace quillfax
