/*
 * Converts a font model to BDF text and parses BDF text into a font model. Writing is a straight
 * pass: the header is built from the font's height and widths, then each present glyph is appended
 * as a full cell. Reading is one forward pass by BdfReader, which splits the text into lines and
 * tokens and keeps what the header says until the first glyph or ENDFONT fixes depth, height and
 * baseline. Glyph rows are then placed relative to that baseline, so header values that come later
 * have no effect.
 */
#include "font/Bdf.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/UserError.h"
#include "font/FontFile.h"

namespace quillfax {
namespace {

// Must agree with appendRow, which packs two bits a pixel.
constexpr int kWrittenDepth = 2;
// Widths and heights end up in std::uint8_t members, so they are checked against this before the
// casts.
constexpr int kMaxGlyphSize = 255;
// Keeps sums and products of parsed numbers, such as box width times depth, far from overflow.
constexpr long long kMaxNumber = 1'000'000;
// Holds '\r', so the CR of a CR LF ending is dropped as a separator. '\n' is left out because
// nextLine cuts lines there first.
constexpr std::string_view kWhitespace = " \t\r\v\f";

// --- writing -----------------------------------------------------------------

// An XLFD field may not hold '-' and is best kept to plain letters and digits.
std::string xlfdField(const std::string& text)
{
    std::string field;
    for (const char c : text) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
        // Other characters are dropped, not replaced: "My-Font_2" becomes "MyFont2". Bytes of
        // non-ASCII letters fail the ranges above and go too.
        if (plain) {
            field += c;
        }
    }
    return field.empty() ? "Untitled" : field;
}

// The scalable width in 1/1000 of the point size, which is the pixel size at 72 dpi.
int scalableWidth(int width, int height)
{
    // Half the height is added to round to nearest: width 7 at height 16 gives 7008 / 16 = 438. A
    // font of height 0 would divide by zero, hence the 0.
    return height > 0 ? (width * 1000 + height / 2) / height : 0;
}

// Packs four pixels into a byte, leftmost in the top bits, and pads the last byte with zeros. A
// row of five pixels 1 2 3 0 2 becomes 01101100 10000000, written as 6C80.
void appendRow(std::string& out, const TLetter& letter, int y)
{
    static constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    for (int x = 0; x < letter.width; x += 4) {
        unsigned byte = 0;
        for (int k = 0; k < 4; ++k) {
            if (x + k < letter.width) {
                byte |= (letter.pixels[pixelIndex(letter.width, x + k, y)] & 3u) << (6 - 2 * k);
            }
        }
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 15u];
    }
    out += '\n';
}

// Writes the glyph as a box filling its whole cell, with the font's height rather than the
// letter's own. A glyph of width 0 gets no rows, so it needs no pixels.
void appendGlyph(std::string& out, const TLetter& letter, int index, int fontHeight)
{
    const int code = glyphCode(index);
    const int width = letter.width;
    const int rows = width > 0 ? fontHeight : 0;
    // Checked before anything is appended: appendRow indexes the pixels without a bounds check of
    // its own.
    if (letter.pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(rows)) {
        throw std::logic_error("glyph " + std::to_string(index) +
                               " has fewer pixels than its width times the font height");
    }
    out += "STARTCHAR code" + std::to_string(code) + "\n";
    out += "ENCODING " + std::to_string(code) + "\n";
    out += "SWIDTH " + std::to_string(scalableWidth(width, fontHeight)) + " 0\n";
    out += "DWIDTH " + std::to_string(width) + " 0\n";
    out += "BBX " + std::to_string(width) + " " + std::to_string(rows) + " 0 0\n";
    out += "BITMAP\n";
    for (int y = 0; y < rows; ++y) {
        appendRow(out, letter, y);
    }
    out += "ENDCHAR\n";
}

// --- reading -----------------------------------------------------------------

// Where a glyph's DWIDTH and BBX stand, for messages about them.
struct GlyphLines {
    // Both members start as the STARTCHAR line and move when the keyword is met, so a message
    // always has a line to name.
    int advance = 0;
    int bbx = 0;
};

// The four numbers of a BBX or FONTBOUNDINGBOX line. The offsets run from the glyph's origin on
// the baseline to the box's lower left corner, so a negative yOffset reaches below the baseline.
struct Box {
    long long width = 0;
    long long height = 0;
    long long xOffset = 0;
    long long yOffset = 0;
};

// A glyph's name as messages show it: a name of any length fits on a line.
std::string shownName(std::string_view name)
{
    constexpr std::size_t kMostShown = 60;
    return name.size() <= kMostShown ? std::string(name)
                                     : std::string(name.substr(0, kMostShown)) + "...";
}

// Takes both cases. Empty for any other character, which placeRow relies on to reject a bad row
// before pixelOf decodes it.
std::optional<int> hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// Holds the state of one parse: the current line and its tokens, the header values and the font
// built so far. The tokens are views into the caller's text and the file name is a reference, so
// both must outlive the reader. read() moves the result out and is meant to be called once.
class BdfReader {
public:
    BdfReader(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName)
    {
    }

    BdfImport read()
    {
        if (!nextLine() || keyword() != "STARTFONT") {
            failFont("this is not a BDF font: it does not begin with STARTFONT");
        }
        result_.font.glyphCount = kGlyphSlots;
        while (nextLine()) {
            const std::string_view word = keyword();
            if (word == "ENDFONT") {
                // A font without glyphs has not had its metrics settled yet; here it still gets
                // its height and the same checks.
                settleMetrics();
                return std::move(result_);
            }
            // The keyword is token 0, so the depth is token 4. A SIZE line without it is passed
            // over and leaves the depth to BITS_PER_PIXEL or the default of 1.
            if (word == "SIZE" && tokens_.size() >= 5) {
                sizeDepth_ = number(4, "the depth in SIZE");
            } else if (word == "FONTBOUNDINGBOX") {
                boundingBox_ = box("FONTBOUNDINGBOX");
            } else if (word == "STARTPROPERTIES") {
                readProperties();
            } else if (word == "STARTCHAR") {
                readGlyph();
            }
        }
        fail("the file ends before ENDFONT; it may have been cut short");
    }

private:
    // Moves to the next line that holds a token; false at the end of the text.
    bool nextLine()
    {
        while (position_ < text_.size()) {
            // find gives npos when the last line has no newline; the minimum then ends the line at
            // the end of the text.
            const std::size_t end = std::min(text_.find('\n', position_), text_.size());
            line_ = text_.substr(position_, end - position_);
            position_ = end + 1;
            // Blank lines are counted as well, so that messages give the line number an editor
            // shows.
            ++lineNumber_;
            tokens_.clear();
            std::size_t start = line_.find_first_not_of(kWhitespace);
            while (start != std::string_view::npos) {
                const std::size_t stop =
                    std::min(line_.find_first_of(kWhitespace, start), line_.size());
                tokens_.push_back(line_.substr(start, stop - start));
                start = line_.find_first_not_of(kWhitespace, stop);
            }
            if (!tokens_.empty()) {
                return true;
            }
        }
        return false;
    }

    // Valid only after nextLine() has returned true, which guarantees at least one token.
    std::string_view keyword() const { return tokens_.front(); }

    // The line after its keyword, without the whitespace around it: a glyph's name.
    std::string_view restOfLine() const
    {
        if (tokens_.size() < 2) {
            return {};
        }
        // Tokens are views into line_, so the pointer difference is the offset of the first one
        // after the keyword. Spaces inside the name survive, which joining the tokens would lose.
        const std::size_t start = static_cast<std::size_t>(tokens_[1].data() - line_.data());
        return line_.substr(start, line_.find_last_not_of(kWhitespace) + 1 - start);
    }

    [[noreturn]] void fail(const std::string& what, ErrorKind kind = ErrorKind::InvalidImport) const
    {
        failAt(lineNumber_, what, kind);
    }

    // For a problem noticed after its line has gone by, such as a bad DWIDTH found once the
    // glyph's header is complete. glyphContext_ is empty outside a glyph.
    [[noreturn]] void failAt(int line, const std::string& what,
                             ErrorKind kind = ErrorKind::InvalidImport) const
    {
        throw importError(fileName_, "line " + std::to_string(line) + ": " + glyphContext_ + what,
                          kind);
    }

    // A whole-font problem found at the first glyph: no line to point at.
    [[noreturn]] void failFont(const std::string& what,
                               ErrorKind kind = ErrorKind::InvalidImport) const
    {
        throw importError(fileName_, what, kind);
    }

    // Parses the token at `index`, counting the keyword as 0, and fails with `what` as the subject
    // of the message.
    long long number(std::size_t index, const std::string& what) const
    {
        if (index >= tokens_.size()) {
            fail(what + " is missing");
        }
        std::string_view token = tokens_[index];
        // std::from_chars takes a minus sign but no plus sign, so a leading plus is removed first.
        if (token.size() > 1 && token.front() == '+') {
            token.remove_prefix(1);
        }
        long long value = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // The end check refuses tokens that only begin with a number, such as "12x".
        if (error != std::errc{} || end != token.data() + token.size()) {
            fail(what + " is not a number: \"" + std::string(tokens_[index]) + "\"");
        }
        if (value < -kMaxNumber || value > kMaxNumber) {
            fail(what + " is out of range: " + std::string(tokens_[index]));
        }
        return value;
    }

    Box box(const std::string& what) const
    {
        // A braced list is evaluated left to right, so the first missing or bad field is the one
        // reported.
        return {number(1, what + " width"), number(2, what + " height"),
                number(3, what + " x offset"), number(4, what + " y offset")};
    }

    void readProperties()
    {
        while (nextLine()) {
            const std::string_view name = keyword();
            if (name == "ENDPROPERTIES") {
                return;
            }
            if (name == "FONT_ASCENT") {
                ascent_ = number(1, "FONT_ASCENT");
            } else if (name == "FONT_DESCENT") {
                descent_ = number(1, "FONT_DESCENT");
            } else if (name == "BITS_PER_PIXEL") {
                bitsPerPixel_ = number(1, "BITS_PER_PIXEL");
            }
        }
        fail("the file ends inside the properties");
    }

    // Depth and cell height, fixed at the first glyph from what the header gave.
    void settleMetrics()
    {
        // Runs before each glyph and at ENDFONT, but works once: a depth_ of 0 means not settled
        // yet.
        if (depth_ != 0) {
            return;
        }
        const long long depth = sizeDepth_.value_or(bitsPerPixel_.value_or(1));
        if (depth != 1 && depth != 2) {
            failFont("the font has " + std::to_string(depth) +
                     " bits per pixel; only 1 and 2 can be imported");
        }
        depth_ = static_cast<int>(depth);
        long long height = 0;
        std::string source;
        // Both values are needed; with one alone the bounding box decides. baseline_ counts the
        // cell rows above the baseline. Ascent 12 and descent 4 give height 16 and baseline 12,
        // and so does a bounding box 16 high with y offset -4.
        if (ascent_ && descent_) {
            height = *ascent_ + *descent_;
            baseline_ = *ascent_;
            source = "FONT_ASCENT + FONT_DESCENT";
        } else if (boundingBox_) {
            height = boundingBox_->height;
            baseline_ = boundingBox_->height + boundingBox_->yOffset;
            source = "the FONTBOUNDINGBOX height";
        } else {
            failFont("the font has neither FONT_ASCENT and FONT_DESCENT nor a "
                     "FONTBOUNDINGBOX, so its height is unknown");
        }
        if (height < 0 || height > kMaxGlyphSize) {
            failFont("the font is " + std::to_string(height) + " pixels high (" + source +
                         "); a font file holds heights of 0 to 255",
                     ErrorKind::TooLarge);
        }
        result_.font.height = static_cast<std::uint8_t>(height);
    }

    // Collects the glyph's header lines in whatever order they come, up to BITMAP or ENDCHAR, and
    // only then decides whether to keep the glyph. By that point its ENCODING, width and box are
    // known, or known to be absent.
    void readGlyph()
    {
        settleMetrics();
        const std::string name = shownName(restOfLine());
        glyphContext_ = "glyph \"" + name + "\": ";
        std::optional<long long> encoding;
        std::optional<long long> advance;
        std::optional<Box> bbx;
        GlyphLines lines{lineNumber_, lineNumber_};
        bool hasBitmap = false;
        while (!hasBitmap) {
            if (!nextLine()) {
                fail("the file ends inside the glyph");
            }
            const std::string_view word = keyword();
            if (word == "ENCODING") {
                encoding = number(1, "ENCODING");
                glyphContext_ =
                    "glyph \"" + name + "\" (ENCODING " + std::to_string(*encoding) + "): ";
            } else if (word == "DWIDTH") {
                advance = number(1, "the DWIDTH width");
                lines.advance = lineNumber_;
            } else if (word == "BBX") {
                bbx = box("BBX");
                lines.bbx = lineNumber_;
            } else if (word == "BITMAP") {
                hasBitmap = true;
            } else if (word == "ENDCHAR") {
                // A glyph without BITMAP ends here with its ENDCHAR already consumed, which
                // hasBitmap == false tells the code below.
                break;
            }
        }
        // A skipped glyph's size and rows are not checked, so an odd glyph outside the range does
        // not stop the import.
        if (!encoding || *encoding < 1 || *encoding > kGlyphSlots) {
            ++result_.skippedGlyphs;
            // Without a BITMAP the ENDCHAR is already behind us, and skipping on would swallow the
            // next glyph.
            if (hasBitmap) {
                skipToEndOfGlyph();
            }
        } else {
            readIncludedGlyph(glyphIndexOfCode(static_cast<int>(*encoding)), name, advance, bbx,
                              lines, hasBitmap);
        }
        // Otherwise messages about later lines would still carry this glyph's name.
        glyphContext_.clear();
    }

    void skipToEndOfGlyph()
    {
        while (nextLine()) {
            if (keyword() == "ENDCHAR") {
                return;
            }
        }
        fail("the file ends inside the glyph");
    }

    // Checks the header values, reads the rows up to ENDCHAR and stores the letter in its slot.
    // The width is bounded before the pixels are allocated, so a cell is at most 255 x 255.
    void readIncludedGlyph(int index, const std::string& name, std::optional<long long> advance,
                           std::optional<Box> bbx, GlyphLines lines, bool hasBitmap)
    {
        const auto slot = static_cast<std::size_t>(index);
        if (!advance) {
            fail("it has no DWIDTH");
        }
        if (!bbx) {
            fail("it has no BBX");
        }
        if (*advance < 0 || *advance > kMaxGlyphSize) {
            failAt(lines.advance,
                   "it is " + std::to_string(*advance) +
                       " pixels wide (DWIDTH); a font file holds widths of 0 to 255",
                   ErrorKind::TooLarge);
        }
        if (bbx->width < 0 || bbx->height < 0) {
            failAt(lines.bbx, "its BBX has a negative size");
        }
        if (seen_[slot]) {
            fail("its ENCODING is taken by the glyph \"" + seenNames_[slot] + "\" already");
        }
        seen_[slot] = true;
        seenNames_[slot] = name;

        TLetter letter;
        letter.width = static_cast<std::uint8_t>(*advance);
        if (letter.width > 0) {
            letter.present = 1;
            letter.height = result_.font.height;
            // Starts as all background, so the parts of the cell that the box does not cover stay
            // 0.
            letter.pixels.assign(static_cast<std::size_t>(letter.width) * letter.height, 0);
        }
        long long rows = 0;
        // With no BITMAP the loop is passed over and rows stays 0, which the check after it
        // accepts only for a BBX height of 0.
        while (hasBitmap) {
            if (!nextLine()) {
                fail("the file ends inside the glyph");
            }
            if (keyword() == "ENDCHAR") {
                break;
            }
            // Tested before the row is placed, so the message points at the first surplus row.
            if (rows == bbx->height) {
                fail("it has more bitmap rows than its BBX height of " +
                     std::to_string(bbx->height));
            }
            placeRow(letter, *bbx, rows);
            ++rows;
        }
        if (rows != bbx->height) {
            fail("it has " + std::to_string(rows) + " bitmap rows, its BBX height is " +
                 std::to_string(bbx->height));
        }
        result_.font.widths[slot] = letter.width;
        result_.font.maxWidth = std::max(result_.font.maxWidth, letter.width);
        result_.font.letters[slot] = std::move(letter);
    }

    // One bitmap row, the current line's tokens taken together.
    void placeRow(TLetter& letter, const Box& bbx, long long row) const
    {
        std::string digits;
        // Digits split by whitespace count as one row: "6C 80" reads as "6C80".
        for (const std::string_view token : tokens_) {
            digits += token;
        }
        for (const char c : digits) {
            if (!hexValue(c)) {
                fail("bitmap row " + std::to_string(row + 1) + " holds \"" + std::string(1, c) +
                     "\", which is no hex digit");
            }
        }
        // Rows are padded to whole bytes: width 5 at 2 bits is 10 bits, so 2 bytes or 4 digits.
        // Digits beyond that are ignored.
        const long long neededDigits = 2 * ((bbx.width * depth_ + 7) / 8);
        if (static_cast<long long>(digits.size()) < neededDigits) {
            fail("bitmap row " + std::to_string(row + 1) + " has " + std::to_string(digits.size()) +
                 " hex digits; its BBX width of " + std::to_string(bbx.width) + " needs " +
                 std::to_string(neededDigits));
        }
        // Bitmap rows run from the top of the box; the cell's top row is just under the ascent.
        const long long cellRow = baseline_ - bbx.yOffset - bbx.height + row;
        // With baseline_ 12, a box 8 high with y offset -2 starts at cell row 12 + 2 - 8 = 6 and
        // fills rows 6 to 13.
        for (long long column = 0; column < bbx.width; ++column) {
            const std::uint8_t value = pixelOf(digits, column);
            // Skipping zeros before the bounds test is what lets a box reach outside its cell as
            // long as there is no ink there.
            if (value == 0) {
                continue;
            }
            const long long cellColumn = bbx.xOffset + column;
            if (cellColumn < 0 || cellColumn >= letter.width || cellRow < 0 ||
                cellRow >= letter.height) {
                fail("it has ink at column " + std::to_string(cellColumn) + ", row " +
                         std::to_string(cellRow) + " of its cell, outside the cell of " +
                         std::to_string(letter.width) + " x " + std::to_string(letter.height) +
                         " pixels (DWIDTH x font height)",
                     ErrorKind::TooLarge);
            }
            letter.pixels[pixelIndex(letter.width, static_cast<int>(cellColumn),
                                     static_cast<int>(cellRow))] = value;
        }
    }

    // Reads one pixel from the digits, top bits first. A depth of 1 or 2 divides a digit's 4 bits
    // evenly, so a pixel never spans two digits. At depth 2, column 1 of "6C" starts at bit 2:
    // shift 0 on 0110 gives 2.
    std::uint8_t pixelOf(const std::string& digits, long long column) const
    {
        const long long bit = column * depth_;
        const int nibble = *hexValue(digits[static_cast<std::size_t>(bit / 4)]);
        const int shift = 4 - depth_ - static_cast<int>(bit % 4);
        const int value = (nibble >> shift) & ((1 << depth_) - 1);
        if (depth_ == 1) {
            return value != 0 ? kBdfOneBitInk : 0;
        }
        return static_cast<std::uint8_t>(value);
    }

    std::string_view text_;
    const std::string& fileName_;
    std::size_t position_ = 0;
    int lineNumber_ = 0;
    std::string_view line_;
    std::vector<std::string_view> tokens_;
    std::string glyphContext_;

    // Optional so that a value given as 0 differs from one not given, on which the fallbacks in
    // settleMetrics depend.
    std::optional<long long> sizeDepth_;
    std::optional<long long> bitsPerPixel_;
    std::optional<long long> ascent_;
    std::optional<long long> descent_;
    std::optional<Box> boundingBox_;
    int depth_ = 0;
    long long baseline_ = 0;

    // Kept apart from the letters because a glyph of width 0 also takes its ENCODING, though it is
    // not marked present.
    std::array<bool, kGlyphSlots> seen_{};
    std::array<std::string, kGlyphSlots> seenNames_{};
    BdfImport result_;
};

}  // namespace

std::string writeBdf(const Ttipofont1& font, const std::string& familyName)
{
    const int height = font.height;
    int presentCount = 0;
    // Starts from the font's stated maximum and grows if a letter is wider, so the bounding box
    // covers every letter.
    int widest = font.maxWidth;
    for (const TLetter& letter : font.letters) {
        presentCount += letter.present != 0 ? 1 : 0;
        widest = std::max<int>(widest, letter.width);
    }
    const std::string size = std::to_string(height);
    std::string out;
    out += "STARTFONT 2.3\n";
    // The field after the pixel size is the point size in tenths; at 72 dpi a point is a pixel, so
    // height 16 gives 160.
    out += "FONT -Quillfax-" + xlfdField(familyName) + "-Medium-R-Normal--" + size + "-" +
           std::to_string(height * 10) + "-72-72-P-0-FontSpecific-0\n";
    out += "SIZE " + size + " 72 72 " + std::to_string(kWrittenDepth) + "\n";
    out += "FONTBOUNDINGBOX " + std::to_string(widest) + " " + size + " 0 0\n";
    // The count must match the number of property lines up to ENDPROPERTIES.
    out += "STARTPROPERTIES 4\n";
    out += "PIXEL_SIZE " + size + "\n";
    // With the whole height as ascent, full-cell boxes at offset 0 start at cell row 0 when
    // readBdf places them.
    out += "FONT_ASCENT " + size + "\n";
    out += "FONT_DESCENT 0\n";
    out += "BITS_PER_PIXEL " + std::to_string(kWrittenDepth) + "\n";
    out += "ENDPROPERTIES\n";
    out += "CHARS " + std::to_string(presentCount) + "\n";
    for (int i = 0; i < kGlyphSlots; ++i) {
        const TLetter& letter = font.letters[static_cast<std::size_t>(i)];
        if (letter.present != 0) {
            appendGlyph(out, letter, i, height);
        }
    }
    out += "ENDFONT\n";
    return out;
}

BdfImport readBdf(std::string_view text, const std::string& fileName)
{
    return BdfReader(text, fileName).read();
}

}  // namespace quillfax
