// Imports from a file on disk: FreeType reads only the parts of an open file
// it needs, every other kind and every stream is read whole, and the result
// is the one an import of the same bytes in memory gives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/FileSystem.h"
#include "exchange/Bdf.h"
#include "exchange/FontImport.h"
#include "exchange/ImportSource.h"
#include "exchange/SheetPng.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/GzipBytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestUtil.h"
#include "tests/support/TrueTypeFont.h"

namespace quillfax {
namespace {

using test::gzip;

using test::CaseName;
using test::FaultyFileSystem;
using test::FsStep;
using test::TtFont;
using Bytes = std::vector<std::uint8_t>;

// Letters A to Z, each a box, in a font of 1000 units to the em.
TtFont letters(const std::string& family)
{
    TtFont font;
    font.family = family;
    // Glyph 0 gets no character, so the letters take the indices 1 (A) to 26 (Z).
    font.glyphs.push_back({500, {}, {}});
    for (char c = 'A'; c <= 'Z'; ++c) {
        // Makes each box differ: A runs from x 50 to 550 and is 700 high, Z has an inset of 250
        // and runs from 300 to 550 at a height of 450. A mix-up of letters therefore shows in the
        // imported font.
        const int inset = 10 * (c - 'A');
        font.glyphs.push_back({600, {test::ttRectangle(50 + inset, 0, 550, 700 - inset)}, {}});
        // The glyph has just been appended, so its index is the size less one.
        font.cmap[static_cast<std::uint16_t>(c)] = static_cast<int>(font.glyphs.size()) - 1;
    }
    return font;
}

// The letters, and besides them `extra` glyphs of `points` points each that
// no character maps to, as the thousands of glyphs of a large collection.
TtFont lettersAndMore(const std::string& family, int extra, int points)
{
    TtFont font = letters(family);
    std::vector<test::TtPoint> zigzag;
    for (int i = 0; i < points; ++i) {
        // x starts again at 0 after 900 points and y alternates between 0 and 700, which keeps the
        // coordinates within the em however many points are asked for.
        zigzag.push_back({i % 900, i % 2 == 0 ? 0 : 700, true});
    }
    // Appended after the letters, so the indices already in the character map stay right.
    for (int i = 0; i < extra; ++i) {
        font.glyphs.push_back({600, {zigzag}, {}});
    }
    return font;
}

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

ImportOptions atSize(int size)
{
    ImportOptions options;
    options.size = size;
    return options;
}

// What an import gave: the font and the notices, or the error and its kind.
struct Outcome {
    // Set when the import returned; otherwise `error` and `kind` are set instead.
    std::optional<FontImport> imported;
    std::string error;
    std::optional<ErrorKind> kind;
};

// Turns a UserError into a value so that two imports can be compared whether they succeed or fail.
// Other exceptions pass through and fail the test.
Outcome outcomeOf(const std::function<FontImport()>& import)
{
    Outcome outcome;
    try {
        outcome.imported = import();
    } catch (const UserError& e) {
        outcome.error = e.what();
        outcome.kind = e.kind();
    }
    return outcome;
}

void expectSame(const Outcome& got, const Outcome& expected)
{
    EXPECT_EQ(got.error, expected.error);
    EXPECT_EQ(got.kind, expected.kind);
    // Guards the dereferences below. As an assertion in a helper it leaves only this function, and
    // the calling test goes on.
    ASSERT_EQ(got.imported.has_value(), expected.imported.has_value());
    if (got.imported) {
        EXPECT_EQ(got.imported->font, expected.imported->font);
        EXPECT_EQ(got.imported->notices, expected.imported->notices);
        EXPECT_EQ(got.imported->choices, expected.imported->choices);
    }
}

// Takes the path twice: to open the file, and as the name that messages use. Comparisons with an
// import from memory pass the same path, or the error texts would differ.
FontImport importFile(const std::string& path, FileSystem& fs, const ImportOptions& options)
{
    return importFont(ImportSource::open(path, fs), path, options);
}

// --- every kind, from a file as from memory ----------------------------------

struct KindCase {
    const char* name;
    std::function<Bytes()> file;
    ImportOptions options;
    bool streamed;  // FreeType reads the open file; otherwise it is read whole
    bool imports;   // false: refused
    friend void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }
};

Bytes trueType() { return test::writeTrueType(letters("Letters")); }

Bytes bdf()
{
    // Made from the TrueType letters at size 12, so the BDF case needs no font file of its own.
    return bytesOf(writeBdf(importFont(trueType(), "in.ttf", atSize(12)).font, "Letters", {}));
}

Bytes psf1()
{
    // The last header byte, 8, is the number of rows per glyph and must match the inner loop: 4 +
    // 256 x 8 = 2052 bytes in all.
    Bytes file = {0x36, 0x04, 0x00, 8};
    for (int glyph = 0; glyph < 256; ++glyph) {
        for (int row = 0; row < 8; ++row) {
            // Varies with both glyph and row, so misplaced rows or glyphs change the result: row 1
            // of glyph 3 is 2, row 1 of glyph 2 is 3.
            file.push_back(static_cast<std::uint8_t>(glyph ^ row));
        }
    }
    return file;
}

class ImportSourceKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ImportSourceKindTest, ImportsAsTheSameBytesInMemoryDo)
{
    const KindCase& c = GetParam();
    const test::TempDir dir;
    const std::string path = dir.file("in");
    const Bytes file = c.file();
    dir.write("in", file);
    // No failure is set here; it serves to count the steps and bytes of the import from file.
    FaultyFileSystem fs;

    const Outcome fromFile = outcomeOf([&] { return importFile(path, fs, c.options); });
    const Outcome fromMemory = outcomeOf([&] { return importFont(file, path, c.options); });
    expectSame(fromFile, fromMemory);
    // Without this, a case in which both imports fail alike would pass as a match.
    EXPECT_EQ(fromFile.imported.has_value(), c.imports) << fromFile.error;

    EXPECT_EQ(fs.count(FsStep::OpenToRead), 1);
    // With one open and none of these steps, the content can only have come through reads at a
    // position.
    EXPECT_EQ(fs.count(FsStep::ReadStream) + fs.count(FsStep::Read), 0);
    // Read whole: the peek, then the rest in one read.
    if (!c.streamed) {
        // The peeked bytes count twice, as the sum adds the full size to the peek. A file no
        // longer than the peek thus costs twice its size, and an empty one costs 0.
        EXPECT_EQ(fs.bytesRead(), std::min(file.size(), kImportPeekSize) + file.size());
    }
}

// The streamed flag follows the content and not the outcome: plain text that is no font still goes
// to FreeType, while a gzipped BDF is read whole although a plain one is not. The refused cases
// matter as much as the others, since their messages must agree too. NoSize shows that TrueType
// needs a size, where the BDF case imports without one.
INSTANTIATE_TEST_SUITE_P(
    , ImportSourceKindTest,
    ::testing::Values(
        KindCase{"TrueType", trueType, atSize(12), true, true},
        KindCase{"Collection",
                 [] {
                     // Two fonts with the same letters but different family names, with face 1
                     // chosen below.
                     const std::vector<Bytes> fonts = {trueType(),
                                                       test::writeTrueType(letters("Second"))};
                     return test::writeCollection(fonts);
                 },
                 [] {
                     // This lambda is called on the spot and yields the options themselves,
                     // whereas the one above is kept and run inside the test.
                     ImportOptions options = atSize(20);
                     options.face = 1;
                     return options;
                 }(),
                 true, true},
        KindCase{"Bdf", bdf, {}, true, true},
        KindCase{"GzipBdf", [] { return gzip(bdf()); }, {}, false, true},
        KindCase{"GlyphSheet",
                 [] { return encodeSheetPng(importFont(trueType(), "in.ttf", atSize(12)).font); },
                 {},
                 false,
                 true},
        KindCase{"Psf", psf1, {}, false, true},
        KindCase{"UnifontHex",
                 [] { return bytesOf("0041:00000000182424427E42424242000000\n"); },
                 {},
                 false,
                 true},
        // Errors: the same message whichever way the file is read.
        KindCase{"Empty", [] { return Bytes{}; }, {}, false, false},
        KindCase{
            "NoFont", [] { return bytesOf("hello, this is no font at all\n"); }, {}, true, false},
        KindCase{"CutShort",
                 [] {
                     Bytes file = trueType();
                     file.resize(file.size() / 2);
                     return file;
                 },
                 atSize(12), true, false},
        KindCase{"NoSuchFace",
                 [] {
                     const std::vector<Bytes> fonts = {trueType(), trueType()};
                     return test::writeCollection(fonts);
                 },
                 [] {
                     // The collection has two faces, so 5 is out of range.
                     ImportOptions options = atSize(12);
                     options.face = 5;
                     return options;
                 }(),
                 true, false},
        KindCase{"NoSize", trueType, {}, true, false}),
    CaseName());

// --- a large collection costs what its glyphs cost ----------------------------

struct FaceCase {
    const char* name;
    long face;
    friend void PrintTo(const FaceCase& c, std::ostream* out) { *out << c.name; }
};

class LargeCollectionTest : public ::testing::TestWithParam<FaceCase> {};

// About 6 MiB: a face of 26 letters and one of 600 glyphs of 2,000 points each.
TEST_P(LargeCollectionTest, FreeTypeReadsOnlyWhatItNeeds)
{
    // Static, so the collection is built once and shared by both face cases.
    static const Bytes collection = [] {
        const std::vector<Bytes> fonts = {test::writeTrueType(letters("Small")),
                                          test::writeTrueType(lettersAndMore("Large", 600, 2000))};
        return test::writeCollection(fonts);
    }();
    // Keeps the limit below meaningful: at more than 5 MiB, 64 KiB is less than an eightieth of
    // the file.
    ASSERT_GT(collection.size(), 5u << 20);
    const test::TempDir dir;
    const std::string path = dir.file("large.ttc");
    dir.write("large.ttc", collection);
    ImportOptions options = atSize(16);
    options.face = GetParam().face;
    FaultyFileSystem fs;

    const Outcome fromFile = outcomeOf([&] { return importFile(path, fs, options); });
    // The import from memory does not touch `fs`, so the byte count below is that of the import
    // from file alone.
    expectSame(fromFile, outcomeOf([&] { return importFont(collection, path, options); }));
    ASSERT_TRUE(fromFile.imported) << fromFile.error;
    EXPECT_LT(fs.bytesRead(), 64u << 10) << "of " << collection.size();
}

// Face 0 must be imported without reading the large face behind it, and face 1 without reading the
// 600 large glyphs in it that no character maps to.
INSTANTIATE_TEST_SUITE_P(, LargeCollectionTest,
                         ::testing::Values(FaceCase{"FirstFace", 0}, FaceCase{"LargeFace", 1}),
                         CaseName());

// --- read errors ----------------------------------------------------------------

// Wherever a read of the open file fails (the peek, the table directory,
// inside FreeType as it opens the face or loads a glyph), the import fails
// with the read error naming the file, not with what FreeType makes of it.
TEST(ImportSourceReadError, NamesTheFileWhereverItComes)
{
    const test::TempDir dir;
    const std::string path = dir.file("in.ttf");
    dir.write("in.ttf", trueType());
    int reads = 0;
    {
        // A run without failures counts the reads, so the failing positions below follow the real
        // number and not a fixed one.
        FaultyFileSystem fs;
        importFile(path, fs, atSize(12));
        reads = fs.count(FsStep::ReadAt);
    }
    // The loop uses reads 1 to 4 by number, and a failure set for a read that never happens would
    // let the import succeed.
    ASSERT_GT(reads, 4);
    // Covers the start, the middle and the very last read, where most of the work is done but the
    // import must still fail as a whole.
    for (const int nth : {1, 2, 3, 4, reads / 2, reads - 1, reads}) {
        SCOPED_TRACE("read " + std::to_string(nth) + " of " + std::to_string(reads));
        // A fresh one each time, so the count of reads starts again from the first.
        FaultyFileSystem fs;
        fs.failAt(FsStep::ReadAt, nth);
        const Outcome outcome = outcomeOf([&] { return importFile(path, fs, atSize(12)); });
        EXPECT_EQ(outcome.error, streamReadMessage(path, test::kInjectedReason));
        EXPECT_EQ(outcome.kind, ErrorKind::FileIo);
    }
}

TEST(ImportSourceReadError, AFileThatCannotBeOpenedIsRefusedAsBefore)
{
    const test::TempDir dir;
    FaultyFileSystem fs;
    // Never created, so opening it fails for real; the error must be the one `readImportFile`
    // gives for the same path.
    const std::string missing = dir.file("missing.ttf");
    EXPECT_EQ(test::errorOf([&] { ImportSource::open(missing, fs); }),
              test::errorOf([&] { readImportFile(missing, fs); }));

    dir.write("in.ttf", trueType());
    fs.failAt(FsStep::OpenToRead, 1, EACCES);
    EXPECT_EQ(test::errorOf([&] { ImportSource::open(dir.file("in.ttf"), fs); }),
              cannotOpenMessage(dir.file("in.ttf"), "Permission denied"));
}

// --- what is not read at a position -------------------------------------------

TEST(ImportSourceLimits, AFileTooLargeIsRefusedByItsSizeUnread)
{
    const test::TempDir dir;
    const std::string path = dir.file("huge.ttf");
    {
        // Creates an empty file and closes it at the end of the block, before its size is changed.
        std::ofstream out(path, std::ios::binary);
    }
    // Extends the file to one byte over the limit without writing any data, which on most file
    // systems takes up next to no disk space.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kImportMaxFileSize) + 1), 0);
    FaultyFileSystem fs;
    const std::optional<std::string> error = test::errorOf([&] { ImportSource::open(path, fs); });
    // The comparison runs on a file system of its own, so that the counts checked below belong to
    // `ImportSource::open` alone.
    PosixFileSystem real;
    EXPECT_EQ(error, test::errorOf([&] { readImportFile(path, real); }));
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, ::testing::HasSubstr("it is larger than 256 MiB"));
    // No read of any sort took place, so the size alone led to the refusal.
    EXPECT_EQ(fs.count(FsStep::ReadAt) + fs.count(FsStep::ReadStream) + fs.count(FsStep::Read), 0);
}

TEST(ImportSourceLimits, AFifoIsReadWholeAsAStream)
{
    const test::TempDir dir;
    const std::string path = dir.file("in.fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const Bytes file = trueType();
    // Needs its own thread: opening a FIFO to write blocks until a reader opens it, and a pipe
    // holds only a limited amount before the writer has to wait.
    std::thread writer([&] {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
    });
    FaultyFileSystem fs;
    const Outcome fromFifo = outcomeOf([&] { return importFile(path, fs, atSize(12)); });
    // Joined before `file` and `path`, which the thread uses by reference, go out of scope.
    writer.join();
    // A FIFO gives its bytes only once, so the comparison uses the copy in memory.
    expectSame(fromFifo, outcomeOf([&] { return importFont(file, path, atSize(12)); }));
    EXPECT_EQ(fs.count(FsStep::ReadStream), 1);
    EXPECT_EQ(fs.count(FsStep::OpenToRead), 0);
}

}  // namespace
}  // namespace quillfax
