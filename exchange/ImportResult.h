#pragma once
// What every font import says about its result, whatever read the file: the
// notice of the codes left absent, and the refusal of a result with no ink.

#include <string>
#include <vector>

#include "font/Ttipofont1.h"

namespace quillfax {

// "a, b and c"
std::string listOf(const std::vector<std::string>& items);

// "1, 3 to 7 and 9" of ascending codes.
std::string codeRanges(const std::vector<int>& codes);

// "N codes of 1 to 128 have no glyph in "FILE" and stay absent"
std::string absentCodesNotice(int missing, const std::string& fileName);

// A result with no inked pixel gives nothing to edit: an import error naming
// `codes`, the codes the file has glyphs for, and that they are all blank.
void refuseBlankResult(const Ttipofont1& font, std::vector<int> codes, const std::string& fileName);

}  // namespace quillfax
