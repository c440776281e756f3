/*
 * Turns the text of GLYPHS or --to into glyph indices, and indices back into labels for people.
 * parseList splits the text at commas and hands the items to parseItem, which makes index ranges
 * through glyphOfCode or glyphOfCharacter and rangeOf. A problem travels back as text in the
 * result, not as an exception, and the first one ends the parse with no glyphs. Messages speak of
 * codes, the results hold indices, one lower.
 */
#include "app/quillfax-font/GlyphSelection.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "charcodes/OemCode.h"
#include "exchange/Preview.h"
#include "font/Ttipofont1.h"

namespace quillfax {
namespace {

struct Range {
    int first = 0;  // glyph indices, both included
    int last = 0;
};

// A glyph index, or the problem with the item.
struct Named {
    std::optional<int> glyph;
    std::string problem;
};

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string utf8Of(char32_t u)
{
    std::string text;
    appendUtf8(text, u);
    return text;
}

Named glyphOfCharacter(char32_t u)
{
    const std::optional<std::uint8_t> code = unicodeToOem(u);
    if (!code || *code == 0) {
        return {std::nullopt, quoted(utf8Of(u)) + " has no code in code page 850"};
    }
    // Code page 850 goes on to 255 but the font stops at 128: Ç is code 128 and becomes index 127,
    // ü is 129 and is refused.
    if (*code > kGlyphSlots) {
        return {std::nullopt, quoted(utf8Of(u)) + " is code " + std::to_string(*code) +
                                  " in code page 850, past the 128 glyphs"};
    }
    return {glyphIndexOfCode(*code), ""};
}

// "#N": the digits after '#'.
Named glyphOfCode(std::string_view item)
{
    int code = 0;
    const char* begin = item.data() + 1;
    const char* end = item.data() + item.size();
    const auto [stop, error] = std::from_chars(begin, end, code);
    // The digits must fill the item to its end, so "#12x" is refused here, and so is a number too
    // big for int, which from_chars reports as an error.
    if (error != std::errc{} || stop != end || begin == end) {
        return {std::nullopt, quoted(item) + " is not a glyph code: write #1 to #128"};
    }
    if (code < 1 || code > kGlyphSlots) {
        return {std::nullopt, quoted(item) + " names no glyph: codes are 1 to 128"};
    }
    return {glyphIndexOfCode(code), ""};
}

// The digit after # is what makes a code, so "#" alone still names the character # and "#-Z" is
// the character range from code 35 to 90.
bool isCodeItem(std::string_view item)
{
    return item.size() > 1 && item[0] == '#' && item[1] >= '0' && item[1] <= '9';
}

struct ParsedItem {
    std::optional<Range> range;
    std::string problem;
};

// The problem of the first end is told before that of the last. Equal ends make a range of one
// glyph, while "z-a" is refused as running from #122 down to #97.
ParsedItem rangeOf(const Named& first, const Named& last, std::string_view item)
{
    if (!first.glyph) {
        return {std::nullopt, first.problem};
    }
    if (!last.glyph) {
        return {std::nullopt, last.problem};
    }
    if (*first.glyph > *last.glyph) {
        return {std::nullopt, quoted(item) + " runs backwards, from #" +
                                  std::to_string(glyphCode(*first.glyph)) + " down to #" +
                                  std::to_string(glyphCode(*last.glyph))};
    }
    return {Range{*first.glyph, *last.glyph}, ""};
}

ParsedItem parseItem(std::string_view item)
{
    if (item == "all") {
        return {Range{0, kGlyphSlots - 1}, ""};
    }
    if (isCodeItem(item)) {
        const std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) {
            const Named named = glyphOfCode(item);
            return {named.glyph ? std::optional(Range{*named.glyph, *named.glyph}) : std::nullopt,
                    named.problem};
        }
        const std::string_view second = item.substr(dash + 1);
        // "#65-Z" ends here, as a code pairs only with a code. "#1-#2-#3" passes this test with
        // "#2-#3" and fails in glyphOfCode, which stops at the dash.
        if (!isCodeItem(second)) {
            return {std::nullopt, quoted(item) + " is not a range of codes: write #N-#M"};
        }
        return rangeOf(glyphOfCode(item.substr(0, dash)), glyphOfCode(second), item);
    }
    const std::optional<std::u32string> characters = decodeUtf8(item);
    if (!characters) {
        return {std::nullopt, quoted(item) + " is not valid UTF-8"};
    }
    // Counted in characters, not bytes, so Ç is one although UTF-8 takes two bytes for it.
    if (characters->size() == 1) {
        const Named named = glyphOfCharacter((*characters)[0]);
        return {named.glyph ? std::optional(Range{*named.glyph, *named.glyph}) : std::nullopt,
                named.problem};
    }
    if (characters->size() == 3 && (*characters)[1] == U'-') {
        return rangeOf(glyphOfCharacter((*characters)[0]), glyphOfCharacter((*characters)[2]),
                       item);
    }
    return {std::nullopt,
            quoted(item) + " names no glyph: write a character, X-Y, #N, #N-#M or all"};
}

}  // namespace

namespace {

GlyphSelection parseList(std::string_view text, const std::string& label)
{
    GlyphSelection selection;
    // Marks the glyphs already taken, so a repeat is dropped and the first mention keeps its
    // place: "C,A-D" gives indices 66, 64, 65, 67.
    std::vector<bool> named(kGlyphSlots, false);
    std::size_t itemNumber = 0;
    std::size_t start = 0;
    while (true) {
        ++itemNumber;
        const std::size_t comma = text.find(',', start);
        const std::string_view item = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // An empty text fails as item 1 and "A," as item 2: start may equal the length, where
        // substr gives an empty view.
        if (item.empty()) {
            return {{},
                    label + " " + quoted(text) + ": item " + std::to_string(itemNumber) +
                        " is empty (#44 names the comma)"};
        }
        const ParsedItem parsed = parseItem(item);
        if (!parsed.range) {
            return {{}, label + ": " + parsed.problem};
        }
        for (int glyph = parsed.range->first; glyph <= parsed.range->last; ++glyph) {
            if (!named[static_cast<std::size_t>(glyph)]) {
                named[static_cast<std::size_t>(glyph)] = true;
                selection.glyphs.push_back(glyph);
            }
        }
        if (comma == std::string_view::npos) {
            return selection;
        }
        start = comma + 1;
    }
}

}  // namespace

const char* const kShellCommentNote =
    " (a # that starts a word begins a shell comment unless it is quoted, as in '#65')";

bool stopsShort(std::string_view text)
{
    return !text.empty() && (text.back() == ',' || text.back() == '-');
}

GlyphSelection parseGlyphSelection(std::string_view text)
{
    GlyphSelection selection = parseList(text, "GLYPHS");
    // A lone "-" stops short by stopsShort's rule but names a glyph, so the note waits for a
    // problem. Typed unquoted, A, #65 arrives as "A,", which fails and gets the note.
    if (!selection.problem.empty() && stopsShort(text)) {
        selection.problem += kShellCommentNote;
    }
    return selection;
}

GlyphSelection parseSingleGlyph(std::string_view text)
{
    GlyphSelection selection = parseList(text, "--to");
    // Counts glyphs after repeats are dropped, so "A-A" passes as one glyph and "all" does not.
    if (selection.problem.empty() && selection.glyphs.size() != 1) {
        return {{}, "--to: " + quoted(text) + " is more than one glyph: write a character or #N"};
    }
    return selection;
}

std::string glyphCharacter(int glyphIndex)
{
    const int code = glyphCode(glyphIndex);
    if (code < 32 || code == 127) {
        return "";
    }
    return utf8Of(oemToUnicode(static_cast<std::uint8_t>(code)));
}

std::string glyphLabel(int glyphIndex)
{
    const std::string character = glyphCharacter(glyphIndex);
    const std::string code = "#" + std::to_string(glyphCode(glyphIndex));
    // A space would not show in a label, so index 31 gives "#32" alone, while index 64 gives "#65
    // A".
    return character.empty() || character == " " ? code : code + " " + character;
}

}  // namespace quillfax
