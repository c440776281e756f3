#pragma once
// Which of the three inks each coverage level becomes, between the editor's
// pixel values and other programs' grey levels.
//
// A source pixel's coverage is quantised evenly to the levels 0..3 of 3
// (coverageLevel: round(value x 3 / max)); level 0 is the background and
// levels 1, 2 and 3 take the inks A, B and C of a mapping "A,B,C", a permutation
// of 1, 2 and 3. The default 3,2,1 gives full coverage ink 1, as a 1-bit pixel
// is, and the faintest edge ink 3. An export writes the same mapping in
// reverse (levelOfInk), so that export then import gives back every pixel.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillfax {

inline constexpr int kCoverageLevels = 3;

struct InkMapping {
    std::array<std::uint8_t, kCoverageLevels> inkOfLevel{3, 2, 1};  // levels 1..3
    bool operator==(const InkMapping&) const = default;
};

// "A,B,C" with each of 1, 2 and 3 once; nullopt for anything else.
std::optional<InkMapping> parseInkMapping(std::string_view text);

// What is wrong with a mapping that does not give each of the inks 1, 2 and 3
// to one level ("the inks 1,1,2 are not 1, 2 and 3 in some order"); "" when
// nothing is.
std::string inkMappingProblem(const InkMapping& mapping);

// Level 0..3 to pixel value 0..3; level 0 stays background.
std::uint8_t inkOfLevel(const InkMapping& mapping, std::uint8_t level);
// Pixel value 0..3 to the level that gives it.
std::uint8_t levelOfInk(const InkMapping& mapping, std::uint8_t ink);

// round(value x 3 / max) for 0 <= value <= max, max > 0.
std::uint8_t coverageLevel(unsigned value, unsigned max);

}  // namespace quillfax
