/*
 * Translates between coverage levels and inks through a table whose entry level - 1 holds the ink
 * of that level. inkOfLevel reads it forwards and levelOfInk searches it backwards, so they undo
 * each other only while the table is a permutation, which inkMappingProblem tests and
 * parseInkMapping requires.
 */
#include "exchange/InkMapping.h"

#include <algorithm>

namespace quillfax {

std::optional<InkMapping> parseInkMapping(std::string_view text)
{
    // Exactly "d,d,d": three digits and two commas.
    if (text.size() != 5 || text[1] != ',' || text[3] != ',') {
        return std::nullopt;
    }
    InkMapping mapping;
    for (std::size_t level = 0; level < mapping.inkOfLevel.size(); ++level) {
        const char digit = text[level * 2];
        if (digit < '1' || digit > '3') {
            return std::nullopt;
        }
        mapping.inkOfLevel[level] = static_cast<std::uint8_t>(digit - '0');
    }
    // The digit check alone would let "1,1,2" through.
    if (!inkMappingProblem(mapping).empty()) {
        return std::nullopt;
    }
    return mapping;
}

std::string inkMappingProblem(const InkMapping& mapping)
{
    std::array<std::uint8_t, kCoverageLevels> sorted = mapping.inkOfLevel;
    std::sort(sorted.begin(), sorted.end());
    if (sorted == std::array<std::uint8_t, kCoverageLevels>{1, 2, 3}) {
        return "";
    }
    std::string inks;
    for (const std::uint8_t ink : mapping.inkOfLevel) {
        inks += (inks.empty() ? "" : ",") + std::to_string(ink);
    }
    return "the inks " + inks + " are not 1, 2 and 3 in some order";
}

std::uint8_t inkOfLevel(const InkMapping& mapping, std::uint8_t level)
{
    // The remainder keeps the index inside the table for a level above 3.
    return level == 0 ? 0 : mapping.inkOfLevel[static_cast<std::size_t>(level - 1) % 3];
}

std::uint8_t levelOfInk(const InkMapping& mapping, std::uint8_t ink)
{
    for (std::size_t level = 0; level < mapping.inkOfLevel.size(); ++level) {
        if (mapping.inkOfLevel[level] == ink) {
            return static_cast<std::uint8_t>(level + 1);
        }
    }
    return 0;
}

std::uint8_t coverageLevel(unsigned value, unsigned max)
{
    // Adding max before dividing by 2 x max rounds to the nearest level: with max 255, 127 gives
    // 1017 / 510 = 1 and 128 gives 1023 / 510 = 2. max must not be 0.
    const unsigned long long scaled = 2ULL * kCoverageLevels * value + max;
    return static_cast<std::uint8_t>(std::min<unsigned long long>(scaled / (2ULL * max), 3));
}

}  // namespace quillfax
