/*
 * Words what an import says about its result: the notice of codes that stay absent, and the error
 * for a font in which no pixel is inked. That error lists its codes through codeRanges, which
 * leaves the joining of its pieces to listOf.
 */
#include "exchange/ImportResult.h"

#include <algorithm>

#include "exchange/ImportError.h"

namespace quillfax {

std::string listOf(const std::vector<std::string>& items)
{
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return list;
}

std::string codeRanges(const std::vector<int>& codes)
{
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < codes.size();) {
        std::size_t j = i;
        // Moves j to the last code of the run that starts at i: for 1, 3, 4, 5, 9 and i = 1 it
        // stops at index 3, which gives "3 to 5". A repeated code ends the run.
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) {
            ++j;
        }
        if (j <= i + 1) {
            // Two codes in a row are two items of the list, not a range.
            for (std::size_t k = i; k <= j; ++k) {
                ranges.push_back(std::to_string(codes[k]));
            }
        } else {
            ranges.push_back(std::to_string(codes[i]) + " to " + std::to_string(codes[j]));
        }
        i = j + 1;
    }
    return listOf(ranges);
}

std::string absentCodesNotice(int missing, const std::string& fileName)
{
    return std::to_string(missing) + (missing == 1 ? " code" : " codes") + " of 1 to 128 " +
           (missing == 1 ? "has" : "have") + " no glyph in \"" + fileName + "\" and " +
           (missing == 1 ? "stays" : "stay") + " absent";
}

void refuseBlankResult(const Ttipofont1& font, std::vector<int> codes, const std::string& fileName)
{
    const bool inked = std::any_of(font.letters.begin(), font.letters.end(), [](const TLetter& l) {
        return std::any_of(l.pixels.begin(), l.pixels.end(), [](std::uint8_t p) { return p != 0; });
    });
    if (inked) {
        return;
    }
    // codeRanges finds runs only in ascending codes. The vector is this function's own copy, so
    // sorting it leaves the caller's order alone.
    std::sort(codes.begin(), codes.end());
    throw importError(fileName, "of the codes 1 to 128 it has glyphs for " +
                                    std::string(codes.size() == 1 ? "code " : "codes ") +
                                    codeRanges(codes) + ", and " +
                                    (codes.size() == 1 ? "it is" : "they are all") + " blank");
}

}  // namespace quillfax
