/*
 * Turns the text drawing of a font into a Ttipofont1 one line at a time, and stops at the first
 * mistake with a UserError that names the source and the line. run() cuts the text into lines and
 * line() hands each to the handler for a height, a character or a row; these share the state of
 * the glyph being read. A "char" line opens a glyph, its rows gather pixels, and the row that
 * reaches the font height stores the glyph and closes it.
 */
#include "tools/make-sample-font/GlyphText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillfax {
namespace {

constexpr int kMaxCode = kGlyphSlots;  // code c lives in slot c - 1
constexpr int kMaxExtent = 255;        // widths and the height are bytes

std::string_view trim(std::string_view s)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the first space-separated word of `s`.
std::string_view takeWord(std::string_view& s)
{
    s = trim(s);
    // With no space left, find_first_of gives npos, which min turns into the full length: the last
    // word is taken whole and `s` ends up empty.
    const std::size_t end = std::min(s.find_first_of(" \t"), s.size());
    const std::string_view word = s.substr(0, end);
    s = trim(s.substr(end));
    return word;
}

// Takes the whole word or nothing: from_chars stops at the first character that does not fit, so
// "12x" leaves ptr short of last and is refused, as are an empty word and a number too large for
// int.
std::optional<int> parseNumber(std::string_view word)
{
    int value = 0;
    const char* last = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), last, value);
    if (word.empty() || ec != std::errc{} || ptr != last) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint8_t> inkOf(char c)
{
    switch (c) {
    case '.': return 0;
    case '#':
    case '1': return 1;
    case '2': return 2;
    case '3': return 3;
    default: return std::nullopt;
    }
}

// True for an empty line as well, so line() must drop blank lines before it asks.
bool isRowLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return inkOf(c).has_value(); });
}

// Reads one text only: nothing resets the font, the height or the line count for a second run().
class Parser {
public:
    explicit Parser(const std::string& sourceName) : source_(sourceName) {}

    Ttipofont1 run(std::string_view text)
    {
        std::size_t start = 0;
        // A text that ends in a newline gives one more, empty line here. At the last line end is
        // text.size(), so start moves past it and the loop stops.
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            ++lineNumber_;
            line(trim(text.substr(start, end - start)));
            start = end + 1;
        }
        finishGlyph();
        if (!anyGlyph_) {
            fail("no \"char\" block: the font would be empty");
        }
        font_.glyphCount = kGlyphSlots;
        return font_;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw UserError(ErrorKind::InvalidGlyphText,
                        source_ + ":" + std::to_string(lineNumber_) + ": " + what);
    }

    void line(std::string_view text)
    {
        if (text.empty() || text.front() == ';') {
            return;
        }
        if (isRowLine(text)) {
            row(text);
            return;
        }
        std::string_view rest = text;
        const std::string_view keyword = takeWord(rest);
        if (keyword == "height") {
            heightLine(rest);
        } else if (keyword == "char") {
            charLine(rest);
        } else {
            fail("expected \"height N\", \"char CODE [LABEL]\" or a row of . # 1 2 3, not \"" +
                 std::string(text) + "\"");
        }
    }

    void heightLine(std::string_view rest)
    {
        // 0 stands for no height yet. Refusing a second height, even an equal one, keeps all
        // glyphs of the font equally high.
        if (height_ != 0) {
            fail("the height is given twice");
        }
        const auto value = parseNumber(rest);
        if (!value || *value < 1 || *value > kMaxExtent) {
            fail("the height must be a number from 1 to 255, not \"" + std::string(rest) + "\"");
        }
        height_ = *value;
        font_.height = static_cast<std::uint8_t>(height_);
    }

    void charLine(std::string_view rest)
    {
        finishGlyph();
        if (height_ == 0) {
            fail("\"height N\" must come before the first \"char\"");
        }
        const std::string_view codeWord = takeWord(rest);
        const auto code = parseNumber(codeWord);
        if (!code || *code < 1 || *code > kMaxCode) {
            fail("the character code must be a number from 1 to 128, not \"" +
                 std::string(codeWord) + "\"");
        }
        // The byte is compared as unsigned: where char is signed, a label byte of 0x80 would read
        // as -128 and not match code 128.
        if (!rest.empty() &&
            (rest.size() != 1 || static_cast<unsigned char>(rest.front()) != *code)) {
            fail("the label \"" + std::string(rest) + "\" is not character " +
                 std::to_string(*code));
        }
        const int slot = glyphIndexOfCode(*code);
        // Line numbers start at 1, so 0 marks a slot that no block has claimed.
        if (firstLine_[static_cast<std::size_t>(slot)] != 0) {
            fail("character " + std::to_string(*code) + " is drawn a second time (first at line " +
                 std::to_string(firstLine_[static_cast<std::size_t>(slot)]) + ")");
        }
        firstLine_[static_cast<std::size_t>(slot)] = lineNumber_;
        code_ = *code;
        rows_ = 0;
        width_ = 0;
        pixels_.clear();
    }

    void row(std::string_view text)
    {
        // storeGlyph() sets code_ back to 0, so with a height of 11 the twelfth row of a glyph
        // ends up here.
        if (code_ == 0) {
            fail(anyGlyph_ ? "one row more than the font height of " + std::to_string(height_)
                           : std::string("a row before the first \"char\" line"));
        }
        const int width = static_cast<int>(text.size());
        if (rows_ == 0) {
            if (width > kMaxExtent) {
                fail("a row is " + std::to_string(width) + " pixels wide; at most 255 fit");
            }
            width_ = width;
        } else if (width != width_) {
            fail("this row is " + std::to_string(width) +
                 " pixels wide, the first row of character " + std::to_string(code_) + " is " +
                 std::to_string(width_));
        }
        // Rows follow each other without gaps, so column x of row r lies at r * width_ + x.
        // inkOf() has a value for each character, because line() passes on only row lines.
        for (char c : text) {
            pixels_.push_back(*inkOf(c));
        }
        if (++rows_ == height_) {
            storeGlyph();
        }
    }

    // Called where a glyph's block must be complete: at the next "char" and at the end.
    void finishGlyph()
    {
        // A full glyph has already been stored and code_ cleared, so a code still set means that
        // rows are missing.
        if (code_ != 0) {
            fail("character " + std::to_string(code_) + " has " + std::to_string(rows_) +
                 " rows, the font height is " + std::to_string(height_));
        }
    }

    void storeGlyph()
    {
        const int index = glyphIndexOfCode(code_);
        // row() has limited the width to 255, so the cast loses nothing.
        const auto width = static_cast<std::uint8_t>(width_);
        TLetter& letter = glyphAt(font_, index);
        letter.present = 1;
        setLetterWidth(font_, index, width);
        letter.height = font_.height;
        letter.pixels = std::move(pixels_);
        pixels_ = {};
        font_.maxWidth = std::max(font_.maxWidth, width);
        anyGlyph_ = true;
        code_ = 0;
    }

    // Only a reference: the name must outlive the parser, which parseGlyphText() keeps for a
    // single expression.
    const std::string& source_;
    int lineNumber_ = 0;
    int height_ = 0;
    bool anyGlyph_ = false;
    std::array<int, kGlyphSlots> firstLine_{};
    // The glyph being read; code_ is 0 between blocks.
    int code_ = 0;
    int rows_ = 0;
    int width_ = 0;
    quillfax::PooledBuffer pixels_;
    Ttipofont1 font_;
};

}  // namespace

Ttipofont1 parseGlyphText(std::string_view text, const std::string& sourceName)
{
    return Parser(sourceName).run(text);
}

}  // namespace quillfax
