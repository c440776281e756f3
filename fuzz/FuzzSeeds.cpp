/*
 * Writes the seed corpus and the dictionary of a fuzz target. main makes a SeedWriter from its two
 * arguments and passes it to writeSeeds; seeds reach the disk at once, while dictionary entries
 * gather in memory until the writer is destroyed. The remaining functions make the material:
 * sample fonts with computed pixel patterns, shared dictionary entries, and FAB bodies in which
 * repeated bytes become copy tokens.
 */
#include "fuzz/FuzzSeeds.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "pack/Madspack.h"
#include "tests/support/FabStreamBuilder.h"

namespace quillfax::fuzz {

namespace {

// A dictionary line: every byte outside plain printable ASCII as \xNN.
std::string dictionaryLine(std::span<const std::uint8_t> bytes)
{
    std::string line = "\"";
    for (const std::uint8_t b : bytes) {
        // Quote and backslash are escaped too, as they would end the quoted entry or start an
        // escape. The bytes F, A, B, 0x0C become "FAB\x0C".
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            line += static_cast<char>(b);
        } else {
            // Holds the backslash, the x, two hex digits and the closing null.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            line += hex;
        }
    }
    return line + "\"";
}

// A fixed pattern of all four inks for glyphs that are large enough. The k / 5 term breaks the
// period of four: salt 1 starts 1, 0, 3, 2, 1, 1.
TLetter glyph(int width, int height, int salt)
{
    TLetter letter;
    letter.present = 1;
    letter.width = static_cast<std::uint8_t>(width);
    letter.height = static_cast<std::uint8_t>(height);
    for (int k = 0; k < width * height; ++k) {
        letter.pixels.push_back(static_cast<std::uint8_t>((k * 7 + salt + k / 5) % 4));
    }
    return letter;
}

// The glyph count is 128 even with every slot absent, as it is after a load.
Ttipofont1 emptyFont(int height)
{
    Ttipofont1 font;
    font.height = static_cast<std::uint8_t>(height);
    font.glyphCount = kGlyphSlots;
    return font;
}

// Takes the glyph's height from the font, so that must be set first. Width table and record change
// together to stay equal, and the max width only ever rises.
void setGlyph(Ttipofont1& font, int slot, int width, int salt)
{
    const auto i = static_cast<std::size_t>(slot);
    font.widths[i] = static_cast<std::uint8_t>(width);
    font.letters[i] = glyph(width, font.height, salt);
    font.maxWidth = std::max(font.maxWidth, font.widths[i]);
}

// The longest earlier match for position `at`: {distance, length}.
std::pair<unsigned, unsigned> longestMatch(std::span<const std::uint8_t> data, std::size_t at)
{
    unsigned bestDistance = 0;
    unsigned bestLength = 0;
    // At position 0 there is nothing to search, so the result is {0, 0} and the caller writes a
    // literal.
    const std::size_t farthest = std::min<std::size_t>(at, 4096);
    for (std::size_t distance = 1; distance <= farthest; ++distance) {
        unsigned length = 0;
        // The match may run on past `at` into the bytes it produces itself, so a run of equal
        // bytes matches at distance 1.
        while (length < 256 && at + length < data.size() &&
               data[at + length] == data[at + length - distance]) {
            ++length;
        }
        // Strictly longer, so among equal lengths the nearest wins, which favours the short copy
        // with its limit of 256.
        if (length > bestLength) {
            bestLength = length;
            bestDistance = static_cast<unsigned>(distance);
        }
    }
    return {bestDistance, bestLength};
}

}  // namespace

SeedWriter::SeedWriter(std::string folder, std::string dictionaryPath)
    : folder_(std::move(folder)), dictionaryPath_(std::move(dictionaryPath))
{
}

// This also runs when writeSeeds throws, as main catches the exception; the entries gathered so
// far are then still written.
SeedWriter::~SeedWriter()
{
    std::ofstream dictionary(dictionaryPath_, std::ios::trunc);
    for (const std::string& entry : entries_) {
        dictionary << entry << '\n';
    }
}

void SeedWriter::seed(const std::string& name, std::span<const std::uint8_t> bytes)
{
    // The folder must already exist, since opening a file does not create it; a failed open shows
    // up in the check below. A seed of the same name is replaced.
    std::ofstream file(folder_ + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write seed " + name + " in " + folder_);
    }
}

void SeedWriter::dictionaryEntry(std::span<const std::uint8_t> bytes)
{
    entries_.push_back(dictionaryLine(bytes));
}

void SeedWriter::dictionaryEntry(const std::string& text)
{
    dictionaryEntry(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void addContainerDictionary(SeedWriter& out)
{
    out.dictionaryEntry(kMadspackSignature);
    out.dictionaryEntry("MADSPACK 2.0");
    out.dictionaryEntry(std::vector<std::uint8_t>{'F', 'A', 'B', 0x0C});
    out.dictionaryEntry(std::vector<std::uint8_t>{0x01, 0x00, 0x01, 0x00});  // offsets 14..17
    out.dictionaryEntry(std::vector<std::uint8_t>{0x82, 0x01, 0x00, 0x00});  // 386
    out.dictionaryEntry(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F});  // largest size
    out.dictionaryEntry(std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x80});  // negative size
    out.dictionaryEntry(std::vector<std::uint8_t>{0x00, 0xF0, 0x00});        // end marker
    out.dictionaryEntry(std::vector<std::uint8_t>{0x00, 0xF0, 0x01});        // no-op token
    out.dictionaryEntry(std::vector<std::uint8_t>{0xFF, 0xFF});              // 16 literals
}

// Seed programs pick fonts by position: [2] for the odd headers, [3] for shared glyph data, [4]
// for the cut FF file, and the last for the cut BDF. Keep the order when adding one.
std::vector<Ttipofont1> sampleFonts()
{
    std::vector<Ttipofont1> fonts;
    fonts.push_back(emptyFont(0));
    fonts.push_back(emptyFont(12));

    Ttipofont1 one = emptyFont(9);
    setGlyph(one, 64, 5, 1);
    fonts.push_back(one);

    Ttipofont1 every = emptyFont(11);
    for (int slot = 0; slot < kGlyphSlots; ++slot) {
        // Widths run 1..9 and repeat: slot 8 gets 9, slot 9 gets 1.
        setGlyph(every, slot, 1 + slot % 9, slot);
    }
    fonts.push_back(every);

    Ttipofont1 tall = emptyFont(40);
    setGlyph(tall, 0, 33, 2);
    setGlyph(tall, 127, 3, 3);
    fonts.push_back(tall);

    Ttipofont1 narrowMax = emptyFont(6);
    setGlyph(narrowMax, 10, 13, 4);
    // Must follow setGlyph, which has just raised the field to 13.
    narrowMax.maxWidth = 2;  // the decoder raises it
    fonts.push_back(narrowMax);
    return fonts;
}

ByteBuffer fabBodyWithCopies(std::span<const std::uint8_t> data)
{
    test::FabStreamBuilder body;
    body.noOp();
    // Greedy: each step takes the longest match and skips all it covers. 3,000 equal bytes become
    // one literal, eleven copies of 256 and one of 183.
    for (std::size_t at = 0; at < data.size();) {
        const auto [distance, length] = longestMatch(data, at);
        // The order picks the form: length 4 at distance 200 is a short copy, at distance 300 a
        // long one. Length 2 beyond 256 fits no copy branch and falls through to a literal.
        if (length >= 2 && length <= 5 && distance <= 256) {
            body.shortCopy(distance, length);
        } else if (length >= 3 && length <= 17) {
            body.longCopy(distance, length);
        } else if (length > 17) {
            body.longCopyExtended(distance, length);
        } else {
            body.literal(data[at]);
            at += 1;
            continue;
        }
        at += length;
    }
    body.end();
    return body.body();
}

}  // namespace quillfax::fuzz

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " SEED_FOLDER DICTIONARY\n";
        return 2;
    }
    try {
        // Declared inside the try block, so the dictionary is written before main returns or
        // reports an error.
        quillfax::fuzz::SeedWriter out(argv[1], argv[2]);
        quillfax::fuzz::writeSeeds(out);
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << '\n';
        return 1;
    }
    return 0;
}
