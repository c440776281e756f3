/*
 * Builds TrueType files in memory as big-endian byte vectors, and joins finished font files into
 * one collection. The writer walks the glyphs once, filling the outline and offset tables while
 * gathering boxes and maxima, and the header and metrics tables are made from those results
 * afterwards. Finished tables go to a shared directory builder, which sorts them, appends them to
 * a body buffer and records absolute offsets, so the size of what precedes the body must be known
 * beforehand. The whole-file checksum comes last, because it covers the other bytes. A collection
 * takes its input fonts apart again and passes their tables through the same builder.
 */
#include "tests/support/TrueTypeFont.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quillfax::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The cast keeps the low 16 bits, so signed and unsigned fields share this helper: -1 is stored as
// FF FF, and a value outside 16 bits wraps without an error.
void put16(Bytes& out, int value)
{
    const auto v = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put32(Bytes& out, std::uint32_t value)
{
    put16(out, static_cast<int>(value >> 16));
    put16(out, static_cast<int>(value & 0xFFFF));
}

// Overwrites in place, so `out` must already hold four bytes from `at` on.
void set32(Bytes& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

// The caller guarantees four readable bytes at `at`. The casts come before the shifts because a
// byte would otherwise be promoted to a signed int, too small for a high byte shifted by 24.
std::uint32_t get32(std::span<const std::uint8_t> in, std::size_t at)
{
    return static_cast<std::uint32_t>(in[at]) << 24 | static_cast<std::uint32_t>(in[at + 1]) << 16 |
           static_cast<std::uint32_t>(in[at + 2]) << 8 | in[at + 3];
}

// The result is 0 to 65535: a negative number stored by put16 does not come back negative.
int get16(std::span<const std::uint8_t> in, std::size_t at) { return in[at] << 8 | in[at + 1]; }

void pad4(Bytes& out)
{
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

// The sum of the table's big-endian 32-bit words, wrapping at 32 bits. Padding is done on a copy
// so that the table keeps its true length, which the directory records.
std::uint32_t checksum(const Bytes& table)
{
    Bytes padded = table;
    pad4(padded);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < padded.size(); i += 4) {
        sum += get32(padded, i);
    }
    return sum;
}

struct Box {
    int xMin = 0;
    int yMin = 0;
    int xMax = 0;
    int yMax = 0;
};

// The tag must be four characters long: tableDirectory writes it out as it stands, and another
// length would shift the remaining fields of the 16-byte record.
struct Table {
    std::string tag;
    Bytes data;
};

// The tables laid out one after the other behind a table directory that
// starts at `base` of the whole file.
Bytes tableDirectory(std::vector<Table> tables, std::size_t base, std::uint32_t version,
                     Bytes& body)
{
    // Readers may look tables up by binary search, so the records must ascend by tag. The vector
    // is the function's own copy; the caller's order stays as it was.
    std::sort(tables.begin(), tables.end(),
              [](const Table& a, const Table& b) { return a.tag < b.tag; });
    Bytes directory;
    put32(directory, version);
    const int count = static_cast<int>(tables.size());
    int power = 1;
    int log = 0;
    // Finds the largest power of two not above the count. Nine tables give power 8 and log 3, so
    // the search fields become 128, 3 and 9 * 16 - 128 = 16.
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    put16(directory, count);
    put16(directory, power * 16);
    put16(directory, log);
    put16(directory, count * 16 - power * 16);
    for (const Table& table : tables) {
        for (char c : table.tag) {
            directory.push_back(static_cast<std::uint8_t>(c));
        }
        put32(directory, checksum(table.data));
        // Must be taken before the table is appended, while the body's size is still this table's
        // start. The body may already hold tables of earlier fonts in a collection.
        put32(directory, static_cast<std::uint32_t>(base + body.size()));
        put32(directory, static_cast<std::uint32_t>(table.data.size()));
        body.insert(body.end(), table.data.begin(), table.data.end());
        // The padding is left out of the recorded length but moves the next table to a multiple of
        // four, given that `base` is one too.
        pad4(body);
    }
    return directory;
}

Bytes nameTable(const TtFont& font)
{
    const std::vector<std::pair<int, std::string>> names = {
        {1, font.family}, {2, font.style}, {4, font.family + " " + font.style}};
    Bytes records;
    Bytes strings;
    for (const auto& [id, text] : names) {
        put16(records, 3);      // Windows
        put16(records, 1);      // Unicode BMP
        put16(records, 0x409);  // English
        put16(records, id);
        // The length is in bytes, and a character takes two of them in UTF-16.
        put16(records, static_cast<int>(text.size() * 2));
        put16(records, static_cast<int>(strings.size()));
        for (char c : text) {
            // Goes through unsigned char so that a byte such as 0xE9 becomes 00 E9 instead of
            // being sign-extended to FF E9. Bytes are widened one by one, so multi-byte UTF-8 is
            // not decoded.
            put16(strings, static_cast<unsigned char>(c));
        }
    }
    Bytes table;
    put16(table, 0);
    put16(table, static_cast<int>(names.size()));
    // Where the strings begin: 6 bytes of header and three records of 12 bytes make 42.
    put16(table, 6 + static_cast<int>(records.size()));
    table.insert(table.end(), records.begin(), records.end());
    table.insert(table.end(), strings.begin(), strings.end());
    return table;
}

Bytes cmapTable(const TtFont& font)
{
    // Format 4, one segment a character and the closing one.
    const int segments = static_cast<int>(font.cmap.size()) + 1;
    Bytes sub;
    put16(sub, 4);
    put16(sub, 0);  // length, set below
    put16(sub, 0);
    put16(sub, segments * 2);
    int power = 1;
    int log = 0;
    // With two characters there are three segments, so power is 2 and log 1, and the search fields
    // become 4, 1 and 2.
    while (power * 2 <= segments) {
        power *= 2;
        ++log;
    }
    put16(sub, power * 2);
    put16(sub, log);
    put16(sub, segments * 2 - power * 2);
    // End codes must ascend, which the map's key order provides. The start codes below repeat
    // them, as a segment covers a single character.
    for (const auto& [code, glyph] : font.cmap) {
        put16(sub, code);
    }
    put16(sub, 0xFFFF);
    put16(sub, 0);
    for (const auto& [code, glyph] : font.cmap) {
        put16(sub, code);
    }
    put16(sub, 0xFFFF);
    for (const auto& [code, glyph] : font.cmap) {
        // The delta is added to the code modulo 65536. Character 65 with glyph 1 stores -64 as
        // 0xFFC0, and 65 + 0xFFC0 wraps to 1.
        put16(sub, glyph - code);
    }
    // The closing segment's delta: 0xFFFF + 1 wraps to glyph 0.
    put16(sub, 1);
    // A zero range offset tells the reader to use the delta alone, so no glyph array follows.
    for (int i = 0; i < segments; ++i) {
        put16(sub, 0);
    }
    // The subtable takes 16 bytes and 8 more a segment, 40 for three segments. The field has 16
    // bits, which limits the map to 8188 characters.
    sub[2] = static_cast<std::uint8_t>(sub.size() >> 8);
    sub[3] = static_cast<std::uint8_t>(sub.size());
    Bytes table;
    put16(table, 0);
    put16(table, 1);
    put16(table, 3);
    put16(table, font.symbol ? 0 : 1);
    put32(table, 12);
    table.insert(table.end(), sub.begin(), sub.end());
    return table;
}

}  // namespace

// The corners run clockwise with y pointing up, the usual TrueType direction for a filled contour,
// and all are on the curve by default.
std::vector<TtPoint> ttRectangle(int left, int bottom, int right, int top)
{
    return {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
}

std::vector<std::uint8_t> writeTrueType(const TtFont& font)
{
    if (font.glyphs.empty()) {
        throw std::invalid_argument("a TrueType font needs glyph 0");
    }
    Bytes glyf;
    Bytes loca;
    std::vector<Box> boxes;
    // Starts inside out, so that the first box merged in replaces all four limits.
    Box fontBox{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
    int maxPoints = 0;
    int maxContours = 0;
    int maxComponents = 0;
    for (const TtGlyph& glyph : font.glyphs) {
        // Recorded before the glyph's bytes are added. A glyph without outline adds none, so its
        // offset equals the next one, which is how loca marks it as empty.
        put32(loca, static_cast<std::uint32_t>(glyf.size()));
        Box box{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
                std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
        for (const auto& contour : glyph.contours) {
            for (const TtPoint& p : contour) {
                box = {std::min(box.xMin, p.x), std::min(box.yMin, p.y), std::max(box.xMax, p.x),
                       std::max(box.yMax, p.y)};
            }
        }
        // A component naming the glyph itself, a later one or a negative index has no box yet and
        // counts as a zero box, so `boxes` is not read past its end.
        for (const TtComponent& c : glyph.components) {
            // Components reference earlier glyphs in the fonts made here.
            const Box& part = static_cast<std::size_t>(c.glyph) < boxes.size()
                                  ? boxes[static_cast<std::size_t>(c.glyph)]
                                  : Box{};
            box = {std::min(box.xMin, part.xMin + c.dx), std::min(box.yMin, part.yMin + c.dy),
                   std::max(box.xMax, part.xMax + c.dx), std::max(box.yMax, part.yMax + c.dy)};
        }
        if (glyph.contours.empty() && glyph.components.empty()) {
            // Keeps `boxes` in step with the glyph indices, which the component lookup and hmtx
            // rely on. The font's box is not widened by it.
            boxes.push_back({});
            continue;
        }
        boxes.push_back(box);
        fontBox = {std::min(fontBox.xMin, box.xMin), std::min(fontBox.yMin, box.yMin),
                   std::max(fontBox.xMax, box.xMax), std::max(fontBox.yMax, box.yMax)};
        if (!glyph.components.empty()) {
            // A negative contour count marks a composite. Components take precedence if a glyph
            // has contours too.
            put16(glyf, -1);
        } else {
            put16(glyf, static_cast<int>(glyph.contours.size()));
        }
        put16(glyf, box.xMin);
        put16(glyf, box.yMin);
        put16(glyf, box.xMax);
        put16(glyf, box.yMax);
        if (!glyph.components.empty()) {
            maxComponents = std::max(maxComponents, static_cast<int>(glyph.components.size()));
            for (std::size_t i = 0; i < glyph.components.size(); ++i) {
                const bool more = i + 1 < glyph.components.size();
                // Arguments are words and offsets; more components follow.
                put16(glyf, 0x0001 | 0x0002 | (more ? 0x0020 : 0));
                put16(glyf, glyph.components[i].glyph);
                put16(glyf, glyph.components[i].dx);
                put16(glyf, glyph.components[i].dy);
            }
        } else {
            int points = 0;
            for (const auto& contour : glyph.contours) {
                points += static_cast<int>(contour.size());
                // Stores the index of the contour's last point, counted through the whole glyph:
                // two rectangles give 3 and 7.
                put16(glyf, points - 1);
            }
            maxPoints = std::max(maxPoints, points);
            maxContours = std::max(maxContours, static_cast<int>(glyph.contours.size()));
            put16(glyf, 0);  // no instructions
            for (const auto& contour : glyph.contours) {
                for (const TtPoint& p : contour) {
                    // Only the on-curve bit is ever set. With the short and repeat bits clear, the
                    // reader expects one flag a point and 16-bit coordinate differences.
                    glyf.push_back(p.onCurve ? 1 : 0);
                }
            }
            // Coordinates are differences from the previous point, carried across contours. A
            // rectangle from x 100 to 600 gives 100, 0, 500, 0.
            int last = 0;
            for (const auto& contour : glyph.contours) {
                for (const TtPoint& p : contour) {
                    put16(glyf, p.x - last);
                    last = p.x;
                }
            }
            // The y values form their own run and start from 0 again.
            last = 0;
            for (const auto& contour : glyph.contours) {
                for (const TtPoint& p : contour) {
                    put16(glyf, p.y - last);
                    last = p.y;
                }
            }
        }
        pad4(glyf);
    }
    // The entry after the last glyph gives that glyph its end, so loca holds one offset more than
    // there are glyphs.
    put32(loca, static_cast<std::uint32_t>(glyf.size()));
    // Still inside out when no glyph has an outline; the limits of int would not fit the 16-bit
    // fields.
    if (fontBox.xMin > fontBox.xMax) {
        fontBox = {};
    }
    const int count = static_cast<int>(font.glyphs.size());
    int widest = 0;
    for (const TtGlyph& glyph : font.glyphs) {
        widest = std::max(widest, glyph.advance);
    }

    Bytes head;
    put32(head, 0x00010000);
    put32(head, 0x00010000);
    put32(head, 0);  // checkSumAdjustment, set below
    put32(head, 0x5F0F3CF5);
    put16(head, 0x000B);
    put16(head, font.unitsPerEm);
    for (int i = 0; i < 4; ++i) {
        put32(head, 0);  // created, modified
    }
    put16(head, fontBox.xMin);
    put16(head, fontBox.yMin);
    put16(head, fontBox.xMax);
    put16(head, fontBox.yMax);
    put16(head, 0);
    put16(head, 8);
    put16(head, 2);
    put16(head, 1);  // long offsets in loca
    put16(head, 0);

    Bytes hhea;
    put32(hhea, 0x00010000);
    put16(hhea, font.ascent);
    // The font gives descent as a positive distance, while hhea wants it negative: 200 is stored
    // as -200.
    put16(hhea, -font.descent);
    put16(hhea, 0);
    put16(hhea, widest);
    put16(hhea, fontBox.xMin);
    put16(hhea, 0);
    put16(hhea, fontBox.xMax);
    put16(hhea, 1);
    put16(hhea, 0);
    put16(hhea, 0);
    for (int i = 0; i < 4; ++i) {
        put16(hhea, 0);
    }
    put16(hhea, 0);
    // The number of full metrics in hmtx. It equals the glyph count because hmtx below writes an
    // advance and a bearing for each glyph.
    put16(hhea, count);

    Bytes hmtx;
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        put16(hmtx, font.glyphs[i].advance);
        // A left bearing equal to xMin keeps the outline at the coordinates it was given.
        put16(hmtx, boxes[i].xMin);
    }

    Bytes maxp;
    put32(maxp, 0x00010000);
    put16(maxp, count);
    put16(maxp, maxPoints);
    put16(maxp, maxContours);
    put16(maxp, maxPoints);
    put16(maxp, maxContours);
    put16(maxp, 2);
    put16(maxp, 0);
    put16(maxp, 0);
    put16(maxp, 0);
    put16(maxp, 0);
    put16(maxp, 0);
    put16(maxp, 0);
    put16(maxp, maxComponents);
    // As deep as the font's glyphs go: as a font made to hurt would claim.
    put16(maxp, count);

    Bytes post;
    // Version 3 carries no glyph names, so the table ends after its 32-byte header.
    put32(post, 0x00030000);
    for (int i = 0; i < 7; ++i) {
        put32(post, 0);
    }

    Bytes body;
    const std::vector<Table> tables = {{"cmap", cmapTable(font)},
                                       {"glyf", glyf},
                                       {"head", head},
                                       {"hhea", hhea},
                                       {"hmtx", hmtx},
                                       {"loca", loca},
                                       {"maxp", maxp},
                                       {"name", nameTable(font)},
                                       {"post", post}};
    // Must equal the size of the directory returned below, since table offsets count from the
    // start of the file: 12 + 16 * 9 = 156.
    const std::size_t directorySize = 12 + 16 * tables.size();
    Bytes file = tableDirectory(tables, directorySize, 0x00010000, body);
    file.insert(file.end(), body.begin(), body.end());
    // The head table's checkSumAdjustment: 0xB1B0AFBA less the file's sum.
    std::uint32_t sum = checksum(file);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (get32(file, 12 + 16 * i) == 0x68656164) {  // 'head'
            // The first + 8 reaches the offset field in the directory record, the second the
            // adjustment within head. The sum had to be taken while that field was zero; head's
            // own directory checksum also counts it as zero and stays as it is.
            set32(file, get32(file, 12 + 16 * i + 8) + 8, 0xB1B0AFBAu - sum);
        }
    }
    return file;
}

// The inputs must be complete font files, as counts, offsets and lengths are used without bounds
// checks.
std::vector<std::uint8_t> writeCollection(std::span<const std::vector<std::uint8_t>> fonts)
{
    Bytes header;
    put32(header, 0x74746366);  // 'ttcf'
    put32(header, 0x00010000);
    put32(header, static_cast<std::uint32_t>(fonts.size()));
    const std::size_t headerSize = 12 + 4 * fonts.size();
    std::vector<Bytes> directories;
    std::size_t directoriesSize = 0;
    for (const Bytes& font : fonts) {
        // All directories stand before the first table, so their total size is needed before any
        // offset can be written. Two fonts of nine tables give 20 + 2 * 156 = 332 as the start of
        // the body.
        directoriesSize += 12 + 16 * static_cast<std::size_t>(get16(font, 4));
    }
    Bytes body;
    std::size_t at = headerSize;
    for (const Bytes& font : fonts) {
        const int count = get16(font, 4);
        std::vector<Table> tables;
        for (int i = 0; i < count; ++i) {
            const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
            const std::uint32_t offset = get32(font, record + 8);
            const std::uint32_t length = get32(font, record + 12);
            // Copies the table by its unpadded length; tableDirectory pads it anew and works out
            // its checksum and offset again.
            tables.push_back({std::string(font.begin() + static_cast<long>(record),
                                          font.begin() + static_cast<long>(record) + 4),
                              Bytes(font.begin() + offset, font.begin() + offset + length)});
        }
        // Written before `at` moves on, so it points to this font's directory: 20 and then 176 for
        // two fonts of nine tables.
        put32(header, static_cast<std::uint32_t>(at));
        directories.push_back(
            tableDirectory(tables, headerSize + directoriesSize, get32(font, 0), body));
        at += directories.back().size();
    }
    // The order of header, directories and body must match the offsets worked out above.
    Bytes file = header;
    for (const Bytes& directory : directories) {
        file.insert(file.end(), directory.begin(), directory.end());
    }
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace quillfax::test
