/*
 * Turns the text of one OP into a function that can be applied to many glyphs. parseGlyphEditOp
 * splits name from value and hands the value to the parser for that name, which checks it
 * completely before building the function. The numbers are captured by value, so an op does not
 * depend on the text it came from. Bad text does not throw: it gives an op with an empty `apply`
 * and a filled `problem`, which callers must check before applying.
 */
#include "app/quillfax-font/GlyphEditOp.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "font/GlyphOps.h"
#include "font/GlyphTransforms.h"

namespace quillfax {
namespace {

// The whole text has to be the number: "", "+1", " 1", "1x" and values too large for int are
// refused, "-3" is taken.
std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    // from_chars takes no '+'; a leading '-' it does.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The comma-separated whole numbers of `text`, when there are exactly `count`.
std::optional<std::vector<int>> numbers(std::string_view text, std::size_t count)
{
    std::vector<int> values;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Empty pieces reach wholeNumber and fail there, so "1,,2", "1,2," and an empty text are
        // refused without a special case.
        const auto value = wholeNumber(text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // Too many numbers are refused like too few: "1,2,3" is no DX,DY.
    if (values.size() != count) {
        return std::nullopt;
    }
    return values;
}

GlyphEditOp problem(std::string_view op, const std::string& what)
{
    return {nullptr, "OP \"" + std::string(op) + "\": " + what};
}

// `op` is the full text, kept for the message; `value` is the part that is parsed.
GlyphEditOp moveOp(std::string_view op, std::string_view value, bool wrap)
{
    const auto by = numbers(value, 2);
    if (!by) {
        return problem(op, "takes two whole numbers, DX,DY");
    }
    const int dx = (*by)[0];
    const int dy = (*by)[1];
    return {[=](Ttipofont1& font, int index) {
                // The letter is looked up at each call, since one op serves many glyphs.
                TLetter& letter = glyphAt(font, index);
                wrap ? rollLetter(letter, dx, dy) : shiftLetter(letter, dx, dy);
            },
            ""};
}

GlyphEditOp flipOp(std::string_view op, std::string_view value)
{
    if (value != "h" && value != "v") {
        return problem(op, "takes h (left-right) or v (top-bottom)");
    }
    // Anything but h and v has been refused above, so the other case can only be v.
    const FlipAxis axis = value == "h" ? FlipAxis::LeftRight : FlipAxis::TopBottom;
    return {[=](Ttipofont1& font, int index) { flipLetter(glyphAt(font, index), axis); }, ""};
}

GlyphEditOp inksOp(std::string_view op, std::string_view value)
{
    const auto inks = numbers(value, 3);
    // The range is checked before the narrowing below, where 256 would otherwise turn into 0.
    if (!inks ||
        std::any_of(inks->begin(), inks->end(), [](int ink) { return ink < 0 || ink > 3; })) {
        return problem(op, "takes three pixel values 0 to 3, A,B,C for inks 1, 2 and 3");
    }
    // Element 0 belongs to ink 1: inks=3,2,1 swaps inks 1 and 3 and leaves 2 alone, and a 0 turns
    // an ink into background.
    const std::array<std::uint8_t, 3> to = {static_cast<std::uint8_t>((*inks)[0]),
                                            static_cast<std::uint8_t>((*inks)[1]),
                                            static_cast<std::uint8_t>((*inks)[2])};
    return {[=](Ttipofont1& font, int index) { remapInks(glyphAt(font, index), to); }, ""};
}

}  // namespace

// Does not check the range; parseGlyphEditOp lets through 0 to 255, and other callers must bring a
// width that fits.
GlyphEditOp widthOp(int width)
{
    return {[=](Ttipofont1& font, int index) { setGlyphWidth(font, index, width); }, ""};
}

GlyphEditOp parseGlyphEditOp(std::string_view op)
{
    // Compared with the whole OP because clear takes no value; "clear=1" falls through to the last
    // message.
    if (op == "clear") {
        return {[](Ttipofont1& font, int index) { clearLetter(glyphAt(font, index)); }, ""};
    }
    const std::size_t equals = op.find('=');
    const std::string_view name = op.substr(0, equals);
    // Without '=' the value is empty, which each of the value parsers refuses, so "shift" alone
    // gets the message on what shift takes.
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : op.substr(equals + 1);
    if (name == "shift" || name == "roll") {
        return moveOp(op, value, name == "roll");
    }
    if (name == "flip") {
        return flipOp(op, value);
    }
    if (name == "inks") {
        return inksOp(op, value);
    }
    if (name == "width") {
        const auto width = wholeNumber(value);
        if (!width || *width < 0 || *width > 255) {
            return problem(op, "takes a width from 0 to 255");
        }
        return widthOp(*width);
    }
    return problem(op, "is none of shift=DX,DY, roll=DX,DY, flip=h, flip=v, inks=A,B,C, clear "
                       "and width=N");
}

}  // namespace quillfax
