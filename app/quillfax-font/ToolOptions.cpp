/*
 * Turns the text of an option's value into a field of ToolOptions. takeOptionValue picks the
 * parser by the option's name; the parser checks the whole value first and stores it only when it
 * is good, so a refused value leaves its field as it was. The answer is "" or the message for a
 * usage error. An option given twice keeps the later value.
 */
#include "app/quillfax-font/ToolOptions.h"

#include <charconv>
#include <stdexcept>

#include "app/quillfax-font/GlyphSelection.h"
#include "exchange/Preview.h"

namespace quillfax {
namespace {

std::string takeScale(const std::string& value, ToolOptions& options)
{
    int scale = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
    // from_chars stops quietly at the first character that is no digit, so the end is compared
    // too: "12x" would otherwise pass as 12. An empty value or an overflow comes back as an error.
    // The message spells out the limit that kMaxPreviewScale holds, so the two change together.
    if (error != std::errc{} || end != value.data() + value.size() || scale < 1 ||
        scale > kMaxPreviewScale) {
        return "--scale takes a whole number from 1 to 32, not \"" + value + "\"";
    }
    options.scale = scale;
    return "";
}

// RRGGBB, or #RRGGBB as pickers show it.
std::optional<std::uint32_t> hexColour(std::string_view text)
{
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    std::uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    // The length is tested after the # is gone: "FFF" is valid hex and would otherwise be read as
    // 000FFF. A sign or a 0x prefix fails as well, since from_chars takes neither for an unsigned
    // number.
    if (text.size() != 6 || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return rgb;
}

std::string takeColours(const std::string& value, ToolOptions& options)
{
    // Filled apart from the options, so a bad third colour does not leave the first two changed.
    std::array<std::uint32_t, 4> colours{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::size_t comma = value.find(',', start);
        const bool last = i + 1 == colours.size();
        // The first three items must be followed by a comma and the fourth must not. With three
        // colours the search at i = 2 finds no comma, with five the one at i = 3 finds one, and
        // both are refused.
        if ((comma == std::string::npos) != last) {
            return "--colours takes four colours C0,C1,C2,C3 (background, inks 1 to 3), not \"" +
                   value + "\"";
        }
        const std::string_view item =
            std::string_view(value).substr(start, last ? std::string::npos : comma - start);
        const auto rgb = hexColour(item);
        if (!rgb) {
            return "--colours: \"" + std::string(item) + "\" is not a colour RRGGBB in hex";
        }
        colours[i] = *rgb;
        // After the last item comma is npos and the sum wraps to 0, which does no harm because the
        // loop ends there.
        start = comma + 1;
    }
    options.colours = colours;
    return "";
}

std::string takeToGlyph(const std::string& value, ToolOptions& options)
{
    const GlyphSelection glyph = parseSingleGlyph(value);
    if (!glyph.problem.empty()) {
        return glyph.problem;
    }
    // front() relies on parseSingleGlyph giving exactly one glyph whenever its problem is empty.
    options.toGlyph = glyph.glyphs.front();
    return "";
}

std::string takeSize(const std::string& value, ToolOptions& options)
{
    int size = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
    if (error != std::errc{} || end != value.data() + value.size() || size < 1 || size > 255) {
        return "--size takes a whole number of pixels from 1 to 255, not \"" + value + "\"";
    }
    options.import.size = size;
    return "";
}

std::string takeFace(const std::string& value, ToolOptions& options)
{
    long face = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), face);
    if (error != std::errc{} || end != value.data() + value.size() || face < 0 || face > 0xFFFF) {
        return "--face takes the number of a face, from 0, not \"" + value + "\"";
    }
    options.import.face = face;
    return "";
}

// Only an empty name is refused here; whether the font has such an instance is not looked at.
std::string takeInstance(const std::string& value, ToolOptions& options)
{
    if (value.empty()) {
        return "--instance takes the name of an instance, as Bold";
    }
    options.import.instance = value;
    return "";
}

std::string takeOverhang(const std::string& value, ToolOptions& options)
{
    if (value == "fit") {
        options.import.overhang = Overhang::Fit;
    } else if (value == "clip") {
        options.import.overhang = Overhang::Clip;
    } else if (value == "refuse") {
        options.import.overhang = Overhang::Refuse;
    } else {
        return "--overhang takes fit, clip or refuse, not \"" + value + "\"";
    }
    return "";
}

std::string takeInks(const std::string& value, ToolOptions& options)
{
    const std::optional<InkMapping> inks = parseInkMapping(value);
    if (!inks) {
        return "--inks takes the inks 1, 2 and 3 in some order, as 3,2,1, not \"" + value + "\"";
    }
    options.import.inks = *inks;
    return "";
}

std::string takeFileName(const std::string& value, std::string& into)
{
    if (value.empty()) {
        return "a file name is empty";
    }
    into = value;
    return "";
}

}  // namespace

// Must agree with the branch of takeOptionValue that ignores its value.
bool isFlagOption(const std::string& name) { return name == "--mono"; }

std::string takeOptionValue(const std::string& name, const std::string& value, ToolOptions& options)
{
    // Noted before the value is checked, so wasGiven is true for a refused value too, and an
    // option given twice is listed twice.
    options.given.push_back(name);
    if (name == "--scale") {
        return takeScale(value, options);
    }
    if (name == "--colours") {
        return takeColours(value, options);
    }
    if (name == "--to") {
        return takeToGlyph(value, options);
    }
    if (name == "--from") {
        return takeFileName(value, options.from);
    }
    if (name == "--set") {
        return takeFileName(value, options.set);
    }
    if (name == "--png") {
        return takeFileName(value, options.png);
    }
    if (name == "--size") {
        return takeSize(value, options);
    }
    if (name == "--face") {
        return takeFace(value, options);
    }
    if (name == "--instance") {
        return takeInstance(value, options);
    }
    if (name == "--mono") {
        options.import.mono = true;
        return "";
    }
    if (name == "--overhang") {
        return takeOverhang(value, options);
    }
    if (name == "--inks") {
        return takeInks(value, options);
    }
    // A name that no branch knows is an error of the caller, not a problem text for the user, so
    // it is thrown.
    throw std::invalid_argument("no option " + name);
}

}  // namespace quillfax
