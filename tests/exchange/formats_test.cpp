// The one table of formats that import and export share, and what every
// entry of the exchange layer makes of options out of their range: errors in
// the layer's own words, with the options named as the caller names them.

#include "exchange/FontFormats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "exchange/Bdf.h"
#include "exchange/FontImport.h"
#include "exchange/GlyphPlacement.h"
#include "exchange/Preview.h"
#include "exchange/SheetPng.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"
#include "tests/support/TrueTypeFont.h"

namespace quillfax {
namespace {

using test::asSavedAndLoaded;
using test::CaseName;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Nothing is given to place, so the error shows that the overhang is checked even when no glyph
// could hang over.
void placeWithAnOverhangOfNoKind() { placeGlyphs({}, {3, 1}, static_cast<Overhang>(-1), "in.bdf"); }

// The start of a gzip stream, and no more.
Bytes gzipMagic() { return {0x1F, 0x8B, 8, 0}; }

// Inks and colours by value, so that the tables' lambdas hold no braced lists.
InkMapping inksOf(int level1, int level2, int level3)
{
    // The casts are needed because braces refuse to narrow an int to a byte. The values used here,
    // 0 to 3, pass through unchanged.
    return InkMapping{{static_cast<std::uint8_t>(level1), static_cast<std::uint8_t>(level2),
                       static_cast<std::uint8_t>(level3)}};
}

std::array<std::uint32_t, 4> colours(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2,
                                     std::uint32_t c3)
{
    return {c0, c1, c2, c3};
}

Bytes sheetFile() { return encodeSheetPng(test::makeFont(4, {3, 2})); }

// A BDF of one glyph "A" whose ink is a row above its 1 x 4 cell.
Bytes inkAboveTheCell()
{
    // The font's ascent of 3 covers the rows 0 to 2 above the baseline, while "BBX 1 1 0 3" puts a
    // bitmap of one pixel at row 3. The bitmap byte 80 sets its leftmost bit, so the glyph's only
    // ink lies outside the cell.
    return bytesOf("STARTFONT 2.1\nFONT -x-Test-Medium-R-Normal--4-40-72-72-C-10-ISO8859-1\n"
                   "SIZE 4 72 72\nFONTBOUNDINGBOX 1 5 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 3\n"
                   "FONT_DESCENT 1\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\n"
                   "SWIDTH 1000 0\nDWIDTH 1 0\nBBX 1 1 0 3\nBITMAP\n80\nENDCHAR\nENDFONT\n");
}

test::TtFont outlineFont(const std::string& family)
{
    test::TtFont font;
    font.family = family;
    // Glyph 0 is the one TrueType shows for unmapped characters. It stays blank and takes up the
    // index, so "A" is glyph 1.
    font.glyphs.push_back({500, {}, {}});
    font.glyphs.push_back({500, {test::ttRectangle(100, 0, 400, 600)}, {}});
    font.cmap['A'] = 1;
    return font;
}

Bytes twoFaceCollection()
{
    // The faces differ only in family name, which is how a message can show the one that was
    // taken.
    const std::array<Bytes, 2> faces = {test::writeTrueType(outlineFont("One")),
                                        test::writeTrueType(outlineFont("Two"))};
    return test::writeCollection(faces);
}

// --- options out of their range ---------------------------------------------

struct OptionRangeCase {
    const char* name;
    // Changes one option of a default set, so that a refusal can be put down to that option.
    std::function<void(ImportOptions&)> set;
    std::string message;  // after `Cannot import "in.png": `
};

class ImportOptionRangeTest : public ::testing::TestWithParam<OptionRangeCase> {};

// Refused before the file is looked at, even where the format would ignore
// the option (a glyph sheet keeps its own cells and inks).
TEST_P(ImportOptionRangeTest, IsRefusedInTheLayersOwnWords)
{
    ImportOptions options;
    GetParam().set(options);
    // The file itself imports without error, as the test of the range ends below shows with the
    // same bytes.
    const Bytes file = sheetFile();
    // The import runs twice, once for the kind of error and once for its words, so both calls must
    // fail alike.
    EXPECT_EQ(test::errorKindOf([&] { importFont(file, "in.png", options); }),
              ErrorKind::InvalidOption);
    EXPECT_EQ(test::errorOf([&] { importFont(file, "in.png", options); }),
              "Cannot import \"in.png\": " + GetParam().message);
}

// The values sit right at the limits: 0 and 256 around 1 to 255, -1 and 65536 around 0 to 65535.
// The two ink cases fail for different reasons: 1,1,2 stays within 1 to 3 but repeats a level,
// while 0,1,2 has no repeat but uses 0.
INSTANTIATE_TEST_SUITE_P(
    , ImportOptionRangeTest,
    ::testing::Values(
        OptionRangeCase{"SizeZero", [](ImportOptions& o) { o.size = 0; },
                        "the size of 0 pixels is outside 1 to 255, the heights a font file holds"},
        OptionRangeCase{"SizeNegative", [](ImportOptions& o) { o.size = -5; },
                        "the size of -5 pixels is outside 1 to 255, the heights a font file holds"},
        OptionRangeCase{"SizeJustPastAFontFile", [](ImportOptions& o) { o.size = 256; },
                        "the size of 256 pixels is outside 1 to 255, the heights a font file "
                        "holds"},
        OptionRangeCase{"SizeHuge", [](ImportOptions& o) { o.size = 100000; },
                        "the size of 100000 pixels is outside 1 to 255, the heights a font file "
                        "holds"},
        OptionRangeCase{"FaceNegative", [](ImportOptions& o) { o.face = -1; },
                        "the face -1 is outside 0 to 65535, the faces a font file can number"},
        OptionRangeCase{"FacePastSixteenBits", [](ImportOptions& o) { o.face = 65536; },
                        "the face 65536 is outside 0 to 65535, the faces a font file can number"},
        OptionRangeCase{"InksTwice", [](ImportOptions& o) { o.inks = inksOf(1, 1, 2); },
                        "the inks 1,1,2 are not 1, 2 and 3 in some order"},
        OptionRangeCase{"InkOfTheBackground", [](ImportOptions& o) { o.inks = inksOf(0, 1, 2); },
                        "the inks 0,1,2 are not 1, 2 and 3 in some order"},
        OptionRangeCase{"OverhangOfNoKind",
                        [](ImportOptions& o) { o.overhang = static_cast<Overhang>(7); },
                        "the overhang 7 is none of fit, clip and refuse"}),
    CaseName{});

TEST(ImportOptionRange, TheEndsOfEachRangeAreTaken)
{
    const Bytes file = sheetFile();
    // Only the range is tested here. A glyph sheet has no face 65535, yet the option is accepted
    // because the number is one a font file can have.
    for (const auto& set : std::vector<std::function<void(ImportOptions&)>>{
             [](ImportOptions& o) { o.size = 1; }, [](ImportOptions& o) { o.size = 255; },
             [](ImportOptions& o) { o.face = 0; }, [](ImportOptions& o) { o.face = 65535; },
             [](ImportOptions& o) { o.inks = inksOf(1, 2, 3); }}) {
        // Made anew for each setter, so no value is carried over from the one before.
        ImportOptions options;
        set(options);
        EXPECT_NO_THROW(importFont(file, "in.png", options));
    }
}

TEST(OptionRange, EveryOtherEntryRefusesWhatIsOutsideItsRange)
{
    const Ttipofont1 font = test::previewFont();
    // The entries capture the font by reference and are called only inside this test. In each one
    // everything but the named option is valid: the colour case, for instance, renders at scale 1
    // and then passes 0x1000000, the first value that needs more than the 24 bits of an RGB
    // colour.
    const std::vector<std::pair<const char*, std::function<void()>>> entries = {
        {"preview scale 0", [&] { renderPreview(font, U"A", 0); }},
        {"preview scale 33", [&] { renderPreview(font, U"A", kMaxPreviewScale + 1); }},
        {"preview colour",
         [&] { encodePreviewPng(renderPreview(font, U"A", 1), colours(0, 0x1000000, 0, 0)); }},
        {"BDF inks", [&] { writeBdf(font, "F", inksOf(3, 3, 3)); }},
        {"export inks", [&] { exportFont(font, "F.FF", "f.bdf", ExportOptions{inksOf(2, 2, 1)}); }},
        {"placement overhang", placeWithAnOverhangOfNoKind},
    };
    for (const auto& [name, entry] : entries) {
        EXPECT_EQ(test::errorKindOf(entry), ErrorKind::InvalidOption) << name;
        // The layer must not speak of command line switches. An entry that raised nothing would
        // pass this line with its empty text; the comparison of kinds above is what catches that.
        EXPECT_THAT(test::errorOf(entry).value_or(""), Not(HasSubstr("--"))) << name;
    }
}

// --- options named as the caller names them ----------------------------------

struct NamingCase {
    const char* name;
    std::function<Bytes()> file;
    ImportOptions options;
    std::string inOwnWords;  // with the layer's names
    std::string inCallers;   // with kCallersNames
};

// Words in capitals that the layer's own sentences do not contain, so finding one proves that the
// caller's name was put in. The cases below check the names for size, face, fit and clip.
const ImportOptionNames kCallersNames{"SIZE", "FACE", "INSTANCE", "FIT", "CLIP"};

// The error or the first choice told.
std::string saysOf(const NamingCase& c, const ImportOptionNames& names)
{
    // A copy, since the case is shared by both calls of the test and only the names may differ
    // between them.
    ImportOptions options = c.options;
    options.names = names;
    const Bytes file = c.file();
    // An import that succeeds here is run again below for its choices. If there is neither an
    // error nor a choice the result is empty, which fails the test, as each expected text has at
    // least one character.
    if (const std::optional<std::string> error =
            test::errorOf([&] { importFont(file, "in", options); })) {
        return *error;
    }
    const FontImport imported = importFont(file, "in", options);
    return imported.choices.empty() ? "" : imported.choices.front();
}

class OptionNamingTest : public ::testing::TestWithParam<NamingCase> {};

TEST_P(OptionNamingTest, MessagesNameTheOptionAsTheCallerDoes)
{
    // Empty braces leave the names at their defaults, the layer's own words.
    const std::string own = saysOf(GetParam(), {});
    EXPECT_THAT(own, HasSubstr(GetParam().inOwnWords));
    EXPECT_THAT(own, Not(HasSubstr("--")));
    EXPECT_THAT(saysOf(GetParam(), kCallersNames), HasSubstr(GetParam().inCallers));
}

ImportOptions withSize(int size)
{
    ImportOptions options;
    options.size = size;
    return options;
}

ImportOptions refusing()
{
    ImportOptions options;
    options.overhang = Overhang::Refuse;
    return options;
}

// The first three cases end in an error and the last in a choice, so both routes by which names
// reach the user are covered. The collection is given a size because outlines are refused without
// one, as the second case shows, and the choice of face would then never be told.
INSTANTIATE_TEST_SUITE_P(
    , OptionNamingTest,
    ::testing::Values(NamingCase{"BitmapSizeItDoesNotHave",
                                 [] { return bytesOf(writeBdf(test::makeFont(4, {3}), "F")); },
                                 withSize(9), "; the size option picks one", "; SIZE picks one"},
                      NamingCase{"OutlineWithoutSize",
                                 [] { return test::writeTrueType(outlineFont("One")); },
                                 {},
                                 "give the pixel size to render it at with the size option",
                                 "give the pixel size to render it at with SIZE"},
                      NamingCase{"RefusedOverhang", inkAboveTheCell, refusing(),
                                 "; overhang fit keeps it, overhang clip cuts it",
                                 "; FIT keeps it, CLIP cuts it"},
                      NamingCase{"FaceTakenOfACollection", twoFaceCollection, withSize(10),
                                 "using face 0 of 2, One; the face option picks another",
                                 "using face 0 of 2, One; FACE picks another"}),
    CaseName{});

// --- the table ---------------------------------------------------------------

struct ImportFormatCase {
    const char* name;
    std::function<Bytes()> file;
    std::string format;
    bool takesImportOptions;
};

class ImportFormatTest : public ::testing::TestWithParam<ImportFormatCase> {};

TEST_P(ImportFormatTest, IsToldByTheContent)
{
    // The format is told from the bytes alone, with no file name to help. The bytes are gone after
    // this line, so the entry referred to must live on without them.
    const FontFormat& format = importFormatOf(GetParam().file());
    EXPECT_EQ(format.name, GetParam().format);
    EXPECT_EQ(format.takesImportOptions, GetParam().takesImportOptions);
}

// Four bytes are enough for gzip, so nothing is unpacked to tell the format. The FreeType entry
// takes what no other entry claims: even an empty file lands there instead of giving an error at
// this point.
INSTANTIATE_TEST_SUITE_P(
    , ImportFormatTest,
    ::testing::Values(
        ImportFormatCase{"GlyphSheet", sheetFile, "glyph sheet", false},
        ImportFormatCase{"Bdf", [] { return bytesOf(writeBdf(test::makeFont(4, {3}), "F")); },
                         "BDF", true},
        ImportFormatCase{"Gzip", gzipMagic, "gzip-compressed font", true},
        ImportFormatCase{"TrueType", [] { return test::writeTrueType(outlineFont("One")); },
                         "font FreeType reads", true},
        ImportFormatCase{"Empty", [] { return Bytes(); }, "font FreeType reads", true}),
    CaseName{});

struct ExportNameCase {
    const char* name;
    std::string fileName;
    const char* format;  // nullptr: none
};

class ExportNameTest : public ::testing::TestWithParam<ExportNameCase> {};

TEST_P(ExportNameTest, TheExtensionNamesTheFormat)
{
    const FontFormat* format = exportFormatOf(GetParam().fileName);
    const Ttipofont1 font = test::makeFont(5, {3, 4});
    // Without a format the lookup gives a null pointer and the export an error that names the
    // file. The return keeps the checks below from using that pointer.
    if (GetParam().format == nullptr) {
        EXPECT_EQ(format, nullptr);
        EXPECT_EQ(test::errorOf([&] { exportFont(font, "F.FF", GetParam().fileName, {}); }),
                  "Cannot export to \"" + GetParam().fileName +
                      "\": the format follows the extension, .bdf or .png");
        return;
    }
    ASSERT_NE(format, nullptr);
    // Compares the characters; comparing the two pointers would say nothing about the names.
    EXPECT_STREQ(format->name, GetParam().format);
    const Bytes written = exportFont(font, "F.FF", GetParam().fileName, {});
    // The export has to be byte for byte what the format's writer gives when called directly. The
    // family "F" is what remains of the font's name "F.FF".
    EXPECT_EQ(written, std::string(format->name) == "BDF" ? bytesOf(writeBdf(font, "F"))
                                                          : encodeSheetPng(font));
}

// Only the last part of the path counts, and there the last dot: "dir.bdf/out.png" is a PNG and
// "dir.bdf/out" has no extension. ".png" counts as an extension with nothing before it, while the
// empty one of "out." matches no format.
INSTANTIATE_TEST_SUITE_P(, ExportNameTest,
                         ::testing::Values(ExportNameCase{"Bdf", "out.bdf", "BDF"},
                                           ExportNameCase{"BdfInCapitals", "OUT.BDF", "BDF"},
                                           ExportNameCase{"Png", "dir.bdf/out.png", "glyph sheet"},
                                           ExportNameCase{"OnlyAnExtension", ".png", "glyph sheet"},
                                           ExportNameCase{"OtherExtension", "out.txt", nullptr},
                                           ExportNameCase{"NoExtension", "out", nullptr},
                                           ExportNameCase{"DotInTheFolderOnly", "dir.bdf/out",
                                                          nullptr},
                                           ExportNameCase{"DotAtTheEnd", "out.", nullptr}),
                         CaseName{});

// The same list closes the message of a refused export, so the two change together when a format
// is added.
TEST(ExportFormats, AreListedForPeople) { EXPECT_EQ(exportExtensions(), ".bdf or .png"); }

TEST(ExportFormats, TheBdfFamilyIsTheFontsNameWithoutFolderAndExtension)
{
    const Ttipofont1 font = test::makeFont(5, {3});
    // Only the last extension is removed: "My.Font.FF" keeps its first dot and gives "My.Font".
    EXPECT_EQ(exportFont(font, "fonts/My.Font.FF", "out.bdf", {}),
              bytesOf(writeBdf(font, "My.Font")));
    // Removing the extension here would leave an empty family, so the name stays whole. This
    // differs from the file name ".png" above, which does count as an extension.
    EXPECT_EQ(exportFont(font, ".FF", "out.bdf", {}), bytesOf(writeBdf(font, ".FF")));
}

// Every format written reads back as the font it was written from, under the
// same inks (which a glyph sheet keeps as they are).
TEST(ExportFormats, ImportReadsBackWhatExportWrote)
{
    const Ttipofont1 font = test::makeFont(6, {1, 4, 5, 0, 8});
    ImportOptions options;
    // Swaps levels 2 and 3, so inks applied on only one of the two ways would change the font. An
    // order of 1, 2, 3 could not show that.
    options.inks = {{1, 3, 2}};
    // Turns ink that a writer put outside its cell into an error instead of a silent change.
    options.overhang = Overhang::Refuse;
    for (const FontFormat& format : fontFormats()) {
        // Formats without an extension can only be imported, so there is no written file to read
        // back.
        if (format.extension == nullptr) {
            continue;
        }
        const std::string fileName = std::string("out.") + format.extension;
        // The export gets the same inks as the import below; each format's writer and reader have
        // to agree on which way the mapping goes.
        const Bytes written = exportFont(font, "F.FF", fileName, {options.inks});
        EXPECT_EQ(asSavedAndLoaded(importFont(written, fileName, options).font),
                  asSavedAndLoaded(font))
            << format.name;
    }
}

}  // namespace
}  // namespace quillfax
