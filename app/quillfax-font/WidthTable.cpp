/*
 * Turns a font's glyph widths into CSV text, and CSV text back into checked entries. Writing walks
 * the glyph slots and quotes the character column where needed; reading cuts the text into lines,
 * splits each with a small CSV parser and converts the code and width columns with one shared,
 * range-checked number reader. The first bad line throws, so a caller gets either the full list or
 * nothing. Reading touches no font: applying the entries is left to the caller.
 */
#include "app/quillfax-font/WidthTable.h"

#include <charconv>
#include <optional>

#include "app/quillfax-font/GlyphSelection.h"
#include "base/UserError.h"

namespace quillfax {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Quotes a field only when it holds a comma, a quote or a space, and doubles inner quotes: a lone
// quote character becomes four quotes in a row. csvFields undoes this.
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\" ") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

// The fields of one CSV line; nullopt where a quoted field is not closed or
// text follows its closing quote.
std::optional<std::vector<std::string>> csvFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (true) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (true) {
                if (i >= line.size()) {
                    return std::nullopt;
                }
                if (line[i] == '"') {
                    // Two quotes in a row stand for one quote in the field; a single one closes
                    // it. The bound check makes a quote at the very end of the line a closing one.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (i < line.size() && line[i] != ',') {
                return std::nullopt;
            }
        } else {
            const std::size_t comma = line.find(',', i);
            const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
            field = std::string(line.substr(i, end - i));
            i = end;
        }
        fields.push_back(std::move(field));
        // A field stops at a comma or at the end of the line. After a trailing comma the loop runs
        // once more and adds an empty field, so 65,A, gives three fields.
        if (i >= line.size()) {
            return fields;
        }
        ++i;  // the comma
    }
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<int> numberIn(const std::string& field, int low, int high)
{
    const std::string text = trimmed(field);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check refuses 7x, and a
    // number too big for int arrives in error. It does take a minus sign, so -1 is refused by the
    // low bound.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string formatWidthTable(const Ttipofont1& font)
{
    std::string table = std::string(kWidthTableHeader) + "\n";
    for (int glyph = 0; glyph < kGlyphSlots; ++glyph) {
        const TLetter& letter = glyphAt(font, glyph);
        if (letter.present != 0) {
            table += std::to_string(glyphCode(glyph)) + "," + csvField(glyphCharacter(glyph)) +
                     "," + std::to_string(letter.width) + "\n";
        }
    }
    return table;
}

std::vector<WidthEntry> parseWidthTable(std::string_view text, const std::string& fileName)
{
    std::vector<WidthEntry> entries;
    // The line on which each code was listed, indexed by code - 1; 0 means not yet, as line
    // numbers start at 1.
    std::vector<int> listedOn(kGlyphSlots, 0);
    int lineNumber = 0;
    // Spreadsheets often begin their UTF-8 CSV with a byte order mark.
    std::size_t start = text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
    while (start < text.size()) {
        ++lineNumber;
        const std::size_t newline = text.find('\n', start);
        std::string_view line = text.substr(
            start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        // Moved on before any continue below, so that skipped lines cannot stall the loop. A
        // newline that ends the text leaves start at its size and adds no empty line.
        start = newline == std::string_view::npos ? text.size() : newline + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || (lineNumber == 1 && line == kWidthTableHeader)) {
            continue;
        }
        const auto fail = [&](const std::string& what) {
            return UserError(ErrorKind::InvalidImport,
                             "Cannot read the widths in \"" + fileName + "\": line " +
                                 std::to_string(lineNumber) + ": " + what);
        };
        const auto fields = csvFields(line);
        if (!fields) {
            throw fail("a quoted field is not closed where it should be");
        }
        if (fields->size() != 3) {
            throw fail("it has " + std::to_string(fields->size()) +
                       (fields->size() == 1 ? " field" : " fields") +
                       ", not the three of code,char,width");
        }
        const auto code = numberIn((*fields)[0], 1, kGlyphSlots);
        if (!code) {
            throw fail("the code \"" + (*fields)[0] + "\" is not 1 to 128");
        }
        const auto width = numberIn((*fields)[2], 0, 255);
        if (!width) {
            throw fail("the width \"" + (*fields)[2] + "\" is not 0 to 255");
        }
        int& seen = listedOn[static_cast<std::size_t>(*code - 1)];
        if (seen != 0) {
            throw fail("code " + std::to_string(*code) + " is listed on line " +
                       std::to_string(seen) + " already");
        }
        seen = lineNumber;
        entries.push_back({glyphIndexOfCode(*code), *width});
    }
    return entries;
}

}  // namespace quillfax
