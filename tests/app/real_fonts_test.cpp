// Fonts that nobody here made, as a user has them: Debian's X11 bitmap fonts,
// DejaVu and Liberation TrueType fonts, FontForge's rasterisations of them.
// Every import is checked against what the source font itself says: each
// glyph's ink at its place, its advance, one baseline for all.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "charcodes/OemCode.h"
#include "exchange/InkMapping.h"
#include "font/FontFile.h"
#include "tests/app/Peers.h"
#include "tests/app/SourceFont.h"
#include "tests/app/ToolTest.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"
#include "tests/support/TrueTypeFont.h"

namespace quillfax {
namespace {

using test::CaseName;
using test::SourceGlyph;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// The trailing slash matters: a case's relative path is appended by plain concatenation, so
// "misc/6x13.pcf.gz" becomes /usr/share/fonts/X11/misc/6x13.pcf.gz.
constexpr const char* kX11Fonts = "/usr/share/fonts/X11/";
constexpr const char* kPcf2Bdf = "/usr/bin/pcf2bdf";

// An outline font of a Debian package, found through fontconfig: its folder,
// and even the package that holds it, differ between releases (Liberation 2 is
// fonts-liberation2's, in truetype/liberation2/, on Debian 12, and
// fonts-liberation's, in truetype/liberation/, on Debian 13).
struct PackagedFont {
    // Given to fc-list as the pattern. A family usually covers several files (bold, italic), so it
    // narrows the search and the file name decides.
    const char* family;
    const char* file;  // the file name, without its folder
    // Named in the message about a missing font and nowhere else; the lookup itself does not
    // depend on it.
    const char* package;
};

constexpr PackagedFont kDejaVuSans{"DejaVu Sans", "DejaVuSans.ttf", "fonts-dejavu-core"};
constexpr PackagedFont kLiberationSans{"Liberation Sans", "LiberationSans-Regular.ttf",
                                       "fonts-liberation2"};
constexpr PackagedFont kLiberationSerifItalic{"Liberation Serif", "LiberationSerif-Italic.ttf",
                                              "fonts-liberation2"};

// Common ground of the tests below: finds installed fonts, opens what an import wrote, and reads a
// source font by a route that does not go through the importer, so that an importer bug cannot
// hide in the expected values.
class RealFontTest : public test::ToolTest {
protected:
    // The font's path, the first in order of those fontconfig lists; "" when
    // it lists none.
    std::string pathOf(const PackagedFont& font) const
    {
        // The format prints one path per line, which is what the getline loop below relies on. The
        // exit code is not examined: no output simply gives "", and callers hand that to
        // QUILLFAX_REQUIRE_PEER.
        const test::ToolRun listed =
            test::runProgram({"/usr/bin/fc-list", "-f", "%{file}\n", font.family}, scratch_.path());
        // Ordered, so that the choice does not follow fontconfig's listing order when the same
        // file name is installed in two folders.
        std::set<std::string> found;
        std::istringstream files(listed.out);
        for (std::string file; std::getline(files, file);) {
            // Compares the whole file name. "DejaVu Sans" also lists files such as
            // DejaVuSans-Bold.ttf, and rendering one of those as the reference would make every
            // comparison wrong.
            if (std::filesystem::path(file).filename() == font.file) {
                found.insert(file);
            }
        }
        return found.empty() ? "" : *found.begin();
    }

    // Takes a name inside the test's folder, not a full path; a font elsewhere has to go through
    // openFontFile directly, as the sample font does below.
    Ttipofont1 openFont(const std::string& name) const
    {
        PosixFileSystem files;
        return openFontFile(path(name), files).font;
    }

    // The PCF as pcf2bdf writes it out: what the font itself says.
    test::SourceFont sourceOfPcf(const std::string& pcf) const
    {
        // The decompressed bytes land in source.pcf, where pcf2bdf picks them up. The file is left
        // there on purpose of later steps: the import test reads it again as the uncompressed
        // font, so this method has to run before that import.
        const test::ToolRun unzipped =
            test::runProgram({"/bin/gzip", "-dc", pcf}, scratch_.path(), path("source.pcf"));
        // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. A failure is recorded here and the method
        // goes on.
        EXPECT_EQ(unzipped.exitCode, 0) << unzipped.err;
        const test::ToolRun converted = test::runProgram(
            {kPcf2Bdf, "-o", path("source.bdf"), path("source.pcf")}, scratch_.path());
        EXPECT_EQ(converted.exitCode, 0) << converted.err;
        return sourceOfBdf(path("source.bdf"));
    }

    // Also called directly for BDF files that FontForge wrote, where there is no PCF to convert
    // first.
    static test::SourceFont sourceOfBdf(const std::string& bdf)
    {
        const auto bytes = test::readFileBytes(bdf);
        return test::parseSourceBdf(std::string(bytes.begin(), bytes.end()));
    }
};

// The source's glyph of each code 1..128 by the font's charset.
std::map<int, SourceGlyph> glyphsByCode(const test::SourceFont& font)
{
    // The glyph map is keyed by the font's own encoding numbers. In an ISO10646 font these are
    // Unicode code points, so code 128 is looked up as U+20AC; in any other charset, such as
    // KOI8-R, code 128 is looked up as 128 itself.
    const bool unicode = font.registry == "ISO10646";
    std::map<int, SourceGlyph> glyphs;
    // Codes start at 1, so a glyph the source has at encoding 0 is never expected in the import.
    for (int code = 1; code <= kGlyphSlots; ++code) {
        const long encoding =
            unicode ? static_cast<long>(ansiToUnicode(static_cast<std::uint8_t>(code))) : code;
        const auto found = font.glyphs.find(encoding);
        // A code the source lacks gets no entry. That is information, not an omission:
        // expectEveryGlyphKept demands that such a code be absent from the imported font.
        if (found != font.glyphs.end()) {
            glyphs[code] = found->second;
        }
    }
    return glyphs;
}

// Every glyph of the source in its cell with its ink exactly, on one baseline;
// every other code absent.
void expectEveryGlyphKept(const Ttipofont1& font, const std::map<int, SourceGlyph>& source,
                          const InkMapping& inks = {})
{
    // Holds each distinct baseline once. Glyphs on rows 12, 12 and 13 leave two entries, and the
    // size check at the end fails.
    std::set<int> baselines;
    for (int code = 1; code <= kGlyphSlots; ++code) {
        // Letters and widths are stored by slot, not by character code, so every access converts
        // the code first.
        const TLetter& letter = font.letters[static_cast<std::size_t>(glyphIndexOfCode(code))];
        const auto glyph = source.find(code);
        if (glyph == source.end()) {
            EXPECT_EQ(letter.present, 0) << "code " << code;
            continue;
        }
        // The width comes first because ink can only be compared inside a cell of the right size.
        // An ASSERT here leaves this helper only: the calling test goes on, with the failure
        // recorded.
        ASSERT_EQ(letter.width, test::cellWidthOf(glyph->second)) << "code " << code;
        // A cell without columns has no pixels to compare and no baseline to contribute.
        if (letter.width == 0) {
            continue;
        }
        // An empty result means that no baseline reproduces the source's ink exactly. A negative
        // one passes as a match but is kept out of the set, where it would look like a second
        // baseline.
        const std::optional<int> baseline = test::baselineOfExactInk(letter, glyph->second, inks);
        ASSERT_TRUE(baseline.has_value()) << "code " << code << " lost or moved ink";
        if (*baseline >= 0) {
            baselines.insert(*baseline);
        }
    }
    // Exactly one, so the check also fails when no glyph yielded a baseline at all; an import of
    // nothing but blank cells cannot pass for a source that has ink.
    EXPECT_EQ(baselines.size(), 1u) << "the glyphs stand on different baselines";
}

// True when the cell starts at the origin and is exactly as wide as the advance. With an advance
// of 7, ink that needs a cell of 8, or a cell that starts at -1, makes it false; those are the
// glyphs for which the importer's overhang handling matters.
bool inkInsideAdvance(const SourceGlyph& glyph)
{
    return test::cellLeftOf(glyph) == 0 && test::cellWidthOf(glyph) == glyph.advance;
}

// --- X11 bitmap fonts -------------------------------------------------------------

struct PcfCase {
    const char* name;
    const char* file;   // under /usr/share/fonts/X11/
    // Must be true whenever leftOfOrigin is, because a cell that starts left of the origin already
    // fails inkInsideAdvance. The flag also decides which notes the import is expected to print.
    bool overhangs;     // some glyph has ink past its advance or left of its origin
    bool leftOfOrigin;  // some glyph has ink left of its origin
};

class PcfTest : public RealFontTest, public ::testing::WithParamInterface<PcfCase> {
protected:
    // Runs before each test body, which can therefore use font_ and pcf2bdf without checking
    // again. Each missing piece is reported with the Debian package that brings it.
    void SetUp() override
    {
        font_ = std::string(kX11Fonts) + GetParam().file;
        QUILLFAX_REQUIRE_PEER(std::filesystem::exists(font_),
                              font_ << " is not installed (Debian: xfonts-base xfonts-75dpi)");
        QUILLFAX_REQUIRE_PEER(std::filesystem::exists(kPcf2Bdf),
                              "pcf2bdf is not installed (Debian: pcf2bdf)");
    }

    std::string font_;
};

TEST_P(PcfTest, ImportsEveryGlyphWithAllItsInk)
{
    // Besides giving the expected glyphs, this call leaves source.pcf in the test's folder for the
    // second import further down.
    const std::map<int, SourceGlyph> source = glyphsByCode(sourceOfPcf(font_));
    // An empty map would make the loop below pass over nothing and would turn the glyph check into
    // "every code is absent".
    ASSERT_FALSE(source.empty());
    bool overhangs = false;
    bool leftOfOrigin = false;
    for (const auto& [code, glyph] : source) {
        // One glyph is enough to set a flag. Both are worked out from the source font, so a
        // distribution that ships a different font under the same name fails here and not in a
        // puzzling way later.
        overhangs = overhangs || !inkInsideAdvance(glyph);
        leftOfOrigin = leftOfOrigin || test::cellLeftOf(glyph) < 0;
    }
    // The case is the kind of font it claims to be.
    ASSERT_EQ(overhangs, GetParam().overhangs);
    ASSERT_EQ(leftOfOrigin, GetParam().leftOfOrigin);

    const test::ToolRun result = run({"import", font_, path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Compares two truth values, so it works both ways: a font with overhanging ink must be
    // reported as widened, and a font without any must not be.
    EXPECT_EQ(result.err.find("widened") != std::string::npos, GetParam().overhangs) << result.err;
    expectEveryGlyphKept(openFont("font.ff"), source);

    // The same font uncompressed reads the same.
    const test::ToolRun plain = run({"import", path("source.pcf"), path("plain.ff")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(openFont("plain.ff"), openFont("font.ff"));
}

// Clipping throws ink away, so the ink is not compared here as it is in the test above. What must
// survive is the advance of each glyph, even where the ink reaches past it.
TEST_P(PcfTest, ClipKeepsEveryAdvance)
{
    const std::map<int, SourceGlyph> source = glyphsByCode(sourceOfPcf(font_));
    const test::ToolRun result = run({"import", font_, path("font.ff"), "--overhang", "clip"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The note about cut ink must appear for the fonts with overhangs and stay away for the
    // others.
    EXPECT_EQ(result.err.find("cut ") != std::string::npos, GetParam().overhangs) << result.err;
    const Ttipofont1 font = openFont("font.ff");
    for (const auto& [code, glyph] : source) {
        EXPECT_EQ(font.widths[static_cast<std::size_t>(glyphIndexOfCode(code))], glyph.advance)
            << "code " << code;
    }
}

// The first argument is empty, so the test names carry no prefix and end in the case's own name.
// The rows cover both ways of looking up codes, and each combination of the two flags that can
// occur: none, past the advance only, and left of the origin.
INSTANTIATE_TEST_SUITE_P(
    , PcfTest,
    ::testing::Values(
        // ISO10646: code 128 is the euro sign.
        PcfCase{"FixedUnicode", "misc/6x13.pcf.gz", false, false},
        PcfCase{"FixedBoldUnicode", "misc/9x15B.pcf.gz", false, false},
        // KOI8-R: its own glyph 128, a box-drawing piece.
        PcfCase{"FixedOwnCharset", "misc/10x20-KOI8-R.pcf.gz", false, false},
        PcfCase{"ProportionalWithOverhangs", "75dpi/helvR12-ISO8859-1.pcf.gz", true, false},
        PcfCase{"ItalicLeftOfItsOrigin", "75dpi/timI12-ISO8859-1.pcf.gz", true, true},
        PcfCase{"LargeSerif", "75dpi/timR24-ISO8859-1.pcf.gz", true, true}),
    CaseName{});

TEST_F(RealFontTest, RefuseNamesTheFirstGlyphOutsideItsCellAndWritesNothing)
{
    const std::string font = std::string(kX11Fonts) + "75dpi/helvR12-ISO8859-1.pcf.gz";
    QUILLFAX_REQUIRE_PEER(std::filesystem::exists(font),
                          font << " is not installed (Debian: xfonts-75dpi)");
    // A valid font stands at the target beforehand. That way the test shows that a refusal leaves
    // an existing font byte for byte as it was, which is more than not creating a new one.
    const auto before = test::fontFileBytes(test::twoGlyphFont());
    test::writeFileBytes(path("font.ff"), before);
    const test::ToolRun result = run({"import", font, path("font.ff"), "--overhang", "refuse"});
    EXPECT_EQ(result.exitCode, 1);
    // Stops after "code " because which glyph comes first depends on the installed font.
    EXPECT_THAT(result.err, HasSubstr("Cannot import \"" + font + "\": code "));
    EXPECT_THAT(result.err, HasSubstr("outside the cell"));
    EXPECT_EQ(test::readFileBytes(path("font.ff")), before);
    // Compares the entire folder listing, so a backup or a temporary file left behind by the
    // refused import would fail the test too.
    EXPECT_EQ(folder(), (std::set<std::string>{"font.ff"}));
}

TEST_F(RealFontTest, AFontWithNoGlyphOfTheCodesIsRefusedAndTheFontLeftAlone)
{
    // A Japanese kanji font: every glyph beyond the 128 codes.
    const std::string font = std::string(kX11Fonts) + "misc/k14.pcf.gz";
    QUILLFAX_REQUIRE_PEER(std::filesystem::exists(font),
                          font << " is not installed (Debian: xfonts-base)");
    const auto before = test::fontFileBytes(test::twoGlyphFont());
    test::writeFileBytes(path("font.ff"), before);
    // Takes the default treatment of overhangs, so the refusal can only come from the missing
    // codes.
    const test::ToolRun result = run({"import", font, path("font.ff")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("it has no glyph for any of the codes 1 to 128"));
    EXPECT_EQ(test::readFileBytes(path("font.ff")), before);
    EXPECT_EQ(folder(), (std::set<std::string>{"font.ff"}));
}

// --- TrueType fonts --------------------------------------------------------------

struct OutlineCase {
    // A bare pointer, so the characters must outlive the registered test cases. Literals do;
    // generated names need the static storage in outlineCases().
    const char* name;
    PackagedFont font;
    int pixels;
    bool mono;
    // Left at its default, the mapping also means that the tool is run without --inks.
    InkMapping inks = {};
};

class OutlineTest : public RealFontTest, public ::testing::WithParamInterface<OutlineCase> {
protected:
    void SetUp() override
    {
        file_ = pathOf(GetParam().font);
        QUILLFAX_REQUIRE_PEER(!file_.empty(), GetParam().font.file << " is not installed (Debian: "
                                                                   << GetParam().font.package
                                                                   << ")");
    }

    std::string file_;
};

TEST_P(OutlineTest, GivesEveryPrintableCharacterAtItsAdvanceWithFullCoverageTheFirstInk)
{
    const OutlineCase& c = GetParam();
    std::vector<std::string> args = {"import", file_, path("font.ff"), "--size",
                                     std::to_string(c.pixels)};
    if (c.mono) {
        args.push_back("--mono");
    }
    // The option is passed only for a mapping that differs from the default, so the other cases
    // test the tool's own default and not a spelled-out copy of it.
    if (!(c.inks == InkMapping{})) {
        // The inks go in order of level. The mapping {2, 3, 1} becomes --inks=2,3,1: level 1 is
        // drawn in ink 2, level 2 in ink 3, and full coverage, level 3, in ink 1.
        args.push_back("--inks=" + std::to_string(c.inks.inkOfLevel[0]) + "," +
                       std::to_string(c.inks.inkOfLevel[1]) + "," +
                       std::to_string(c.inks.inkOfLevel[2]));
    }
    const test::ToolRun result = run(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Ttipofont1 font = openFont("font.ff");
    // Size and mode have to equal those given to the import, since the comparison below is pixel
    // for pixel.
    const std::map<int, SourceGlyph> source = test::renderOutlineGlyphs(file_, c.pixels, c.mono);

    // Covers codes 32 to 126. The lookup with at() throws if the reference rendering lacks one of
    // them, so a printable character cannot be skipped silently.
    for (int code = ' '; code <= '~'; ++code) {
        const SourceGlyph& glyph = source.at(code);
        const int width = font.widths[static_cast<std::size_t>(glyphIndexOfCode(code))];
        EXPECT_GT(width, 0) << "code " << code;
        // A glyph with overhanging ink gets a cell wider than its advance, so only the others are
        // held to it here. The exact cell width of every glyph is checked by expectEveryGlyphKept.
        if (inkInsideAdvance(glyph)) {
            EXPECT_LE(std::abs(width - glyph.advance), 1) << "code " << code;
        }
    }
    expectEveryGlyphKept(font, source, c.inks);
    // Full coverage, which the source has, is the ink of level 3 (1 by default).
    int fullInSource = 0;
    int fullImported = 0;
    for (const auto& [code, glyph] : source) {
        fullInSource += static_cast<int>(std::count_if(
            glyph.ink.begin(), glyph.ink.end(), [](const auto& p) { return p.second == 3; }));
        const TLetter& letter = font.letters[static_cast<std::size_t>(glyphIndexOfCode(code))];
        // Counts the pixels drawn in the ink of level 3. This equals the source's count only if
        // the three levels map to different inks: were level 2 to share that ink, its pixels would
        // be counted as well.
        fullImported += static_cast<int>(
            std::count(letter.pixels.begin(), letter.pixels.end(), c.inks.inkOfLevel[2]));
    }
    // Without this, a source with no fully covered pixel would let the next line pass as 0 == 0.
    EXPECT_GT(fullInSource, 0);
    EXPECT_EQ(fullImported, fullInSource);
}

// Liberation Sans at every size from 8 to 24 pixels, anti-aliased and in 1 bit.
std::vector<OutlineCase> outlineCases()
{
    // Static, because the cases keep c_str() pointers into these strings. The vector is also
    // complete before any pointer is taken: growing it afterwards would move the strings, and with
    // them the characters of short ones, leaving earlier pointers dangling.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (int pixels = 8; pixels <= 24; ++pixels) {
            all.push_back("LiberationSans" + std::to_string(pixels));
            all.push_back("LiberationSans" + std::to_string(pixels) + "Mono");
        }
        return all;
    }();
    std::vector<OutlineCase> cases = {
        {"DejaVuSans16", kDejaVuSans, 16, false},
        {"DejaVuSans16Mono", kDejaVuSans, 16, true},
        {"DejaVuSans16InksAsLevels", kDejaVuSans, 16, false, {{1, 2, 3}}},
        {"DejaVuSans12InksRotated", kDejaVuSans, 12, false, {{2, 3, 1}}},
        {"LiberationSerifItalic20", kLiberationSerifItalic, 20, false},
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Two names per size, so i / 2 gives the size and an odd i the 1-bit variant: i = 0 is 8
        // pixels anti-aliased, i = 1 is 8 pixels mono, and the last, i = 33, is 8 + 16 = 24 pixels
        // mono. The order must match the one in which the names were pushed.
        cases.push_back(
            {names[i].c_str(), kLiberationSans, 8 + static_cast<int>(i / 2), i % 2 == 1});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, OutlineTest, ::testing::ValuesIn(outlineCases()), CaseName{});

TEST_F(RealFontTest, AnOutlineFontNeedsASize)
{
    const std::string dejaVuSans = pathOf(kDejaVuSans);
    QUILLFAX_REQUIRE_PEER(!dejaVuSans.empty(),
                          kDejaVuSans.file << " is not installed (Debian: fonts-dejavu-core)");
    const test::ToolRun result = run({"import", dejaVuSans, path("font.ff")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("it is an outline font; give the pixel size to render it at "
                                      "with --size PX"));
    // The refusal happens without creating the output font or anything else in the folder.
    EXPECT_TRUE(folder().empty());
}

// --- symbol fonts, collections, variable fonts ---------------------------------

constexpr const char* kUrwType1 = "/usr/share/fonts/type1/urw-base35/";
constexpr const char* kUrwOpenType = "/usr/share/fonts/opentype/urw-base35/";

// Copies into a plain byte vector, the form that the tests cut short with resize() or hand to
// writeCollection.
std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    const auto bytes = test::readFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Reports character codes rather than slots, so that the result can be compared with a set of
// codes written out in a test.
std::set<int> presentCodes(const Ttipofont1& font)
{
    std::set<int> codes;
    for (int code = 1; code <= kGlyphSlots; ++code) {
        if (font.letters[static_cast<std::size_t>(glyphIndexOfCode(code))].present != 0) {
            codes.insert(code);
        }
    }
    return codes;
}

// One symbol font in two formats. The paths are std::string because most of them are joined from a
// folder and a file name when the cases are built.
struct SymbolCase {
    const char* name;
    std::string type1;
    std::string openType;
};

class SymbolFontTest : public RealFontTest, public ::testing::WithParamInterface<SymbolCase> {
protected:
    void SetUp() override
    {
        for (const std::string& file : {GetParam().type1, GetParam().openType}) {
            QUILLFAX_REQUIRE_PEER(std::filesystem::exists(file),
                                  file << " is not installed (Debian: fonts-urw-base35)");
        }
    }
};

TEST_P(SymbolFontTest, Type1KeepsItsOwnEncodingAsTheOpenTypeFontDoes)
{
    test::ToolRun result = run({"import", GetParam().type1, path("type1.ff"), "--size", "16"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = run({"import", GetParam().openType, path("otf.ff"), "--size", "16"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Ttipofont1 font = openFont("type1.ff");
    // Every printable code of the encoding, and its code 128.
    std::set<int> expected;
    // Codes 32 to 126 and 128 make 96 codes. The sets are compared for equality, so a glyph
    // imported at an extra code, such as 127, fails just as a missing one does.
    for (int code = ' '; code <= '~'; ++code) {
        expected.insert(code);
    }
    expected.insert(128);
    EXPECT_EQ(presentCodes(font), expected);
    EXPECT_EQ(presentCodes(openFont("otf.ff")), expected);
    // Each glyph as FreeType renders that code of the font's own encoding.
    expectEveryGlyphKept(font, test::renderFaceGlyphs(GetParam().type1, 0, 16, false,
                                                      test::SourceCodes::OwnEncoding));
}

INSTANTIATE_TEST_SUITE_P(
    , SymbolFontTest,
    ::testing::Values(SymbolCase{"Dingbats", std::string(kUrwType1) + "D050000L.t1",
                                 std::string(kUrwOpenType) + "D050000L.otf"},
                      SymbolCase{"DingbatsPfb", "/usr/share/fonts/X11/Type1/D050000L.pfb",
                                 std::string(kUrwOpenType) + "D050000L.otf"},
                      SymbolCase{"Symbol", std::string(kUrwType1) + "StandardSymbolsPS.t1",
                                 std::string(kUrwOpenType) + "StandardSymbolsPS.otf"}),
    CaseName{});

constexpr PackagedFont kDejaVuSerif{"DejaVu Serif", "DejaVuSerif.ttf", "fonts-dejavu-core"};
constexpr PackagedFont kDejaVuSansMono{"DejaVu Sans Mono", "DejaVuSansMono.ttf",
                                       "fonts-dejavu-core"};

class CollectionTest : public RealFontTest {
protected:
    void SetUp() override
    {
        // The list's order becomes the face order of the collection: 0 is DejaVu Sans, 1 DejaVu
        // Serif, 2 DejaVu Sans Mono. The expected messages and the indexes into files_ rely on it.
        std::vector<std::vector<std::uint8_t>> faces;
        for (const PackagedFont& font : {kDejaVuSans, kDejaVuSerif, kDejaVuSansMono}) {
            const std::string file = pathOf(font);
            QUILLFAX_REQUIRE_PEER(
                !file.empty(), font.file << " is not installed (Debian: " << font.package << ")");
            // Pushed in step with the face's bytes, so files_[n] is the file that face n was made
            // from.
            files_.push_back(file);
            faces.push_back(fileBytes(file));
        }
        test::writeFileBytes(path("dejavu.ttc"), test::writeCollection(faces));
    }

    std::vector<std::string> files_;  // of the faces, in their order
};

TEST_F(CollectionTest, TakesTheFirstFaceAndSaysSo)
{
    const test::ToolRun result =
        run({"import", path("dejavu.ttc"), path("font.ff"), "--size", "16"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(
        result.err,
        HasSubstr("quillfax-font: using face 0 of 3, DejaVu Sans; --face N picks another\n"));
    // The reference is rendered from the single font file, not from the collection, which shows
    // that face 0 really is the first font put in.
    expectEveryGlyphKept(openFont("font.ff"), test::renderOutlineGlyphs(files_[0], 16, false));
}

TEST_F(CollectionTest, FacePicksAFaceAsFreeTypeRendersIt)
{
    // Face 0 is left to the test above, where it is the default. The second pass imports over the
    // font.ff and alone.ff of the first.
    for (const long face : {1L, 2L}) {
        SCOPED_TRACE(face);
        const test::ToolRun result = run({"import", path("dejavu.ttc"), path("font.ff"), "--size",
                                          "16", "--face", std::to_string(face)});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The note about the chosen face is for users who did not choose; with --face it must not
        // appear.
        EXPECT_THAT(result.err, Not(HasSubstr("using face")));
        expectEveryGlyphKept(openFont("font.ff"),
                             test::renderFaceGlyphs(path("dejavu.ttc"), face, 16, false,
                                                    test::SourceCodes::Windows1252));
        // The same as the font file the face came from.
        const test::ToolRun alone = run(
            {"import", files_[static_cast<std::size_t>(face)], path("alone.ff"), "--size", "16"});
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
        EXPECT_EQ(openFont("font.ff"), openFont("alone.ff"));
    }
}

TEST_F(CollectionTest, AFaceItDoesNotHaveIsAnErrorListingThoseItHas)
{
    // Faces count from 0, so in a collection of three, 3 is the first number out of range.
    const test::ToolRun result =
        run({"import", path("dejavu.ttc"), path("font.ff"), "--size", "16", "--face", "3"});
    EXPECT_EQ(result.exitCode, 1);
    // Compares the whole error output, so the error must be the only thing printed, with every
    // face listed by number and name.
    EXPECT_EQ(result.err, "quillfax-font: Cannot import \"" + path("dejavu.ttc") +
                              "\": it has no face 3; it holds 3 faces: 0 DejaVu Sans, 1 DejaVu "
                              "Serif and 2 DejaVu Sans Mono\n");
    EXPECT_EQ(folder(), (std::set<std::string>{"dejavu.ttc"}));
}

// The upright variable Inter: its file's name as Debian 12 and Debian 13 install it.
constexpr PackagedFont kInterOfDebian12{"Inter", "Inter-roman.var.ttf", "fonts-inter-variable"};
constexpr PackagedFont kInterOfDebian13{"Inter", "InterVariable.ttf", "fonts-inter-variable"};

// Inter 3 names some instances in two words, Inter 4 in one ("Extra Light", "ExtraLight").
constexpr const char* kInterInstances = "Thin, Extra ?Light, Light, Regular, Medium, Semi ?Bold, "
                                        "Bold, Extra ?Bold and Black";

class VariableFontTest : public RealFontTest {
protected:
    void SetUp() override
    {
        // The two file names are tried in turn, the second only if the first is not listed, so one
        // test serves both releases.
        inter_ = pathOf(kInterOfDebian12);
        if (inter_.empty()) {
            inter_ = pathOf(kInterOfDebian13);
        }
        QUILLFAX_REQUIRE_PEER(!inter_.empty(),
                              "Inter is not installed (Debian: fonts-inter-variable)");
    }

    std::string inter_;
};

TEST_F(VariableFontTest, InstancePicksANamedInstanceAsFreeTypeRendersIt)
{
    test::ToolRun result = run({"import", inter_, path("default.ff"), "--size", "16"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A regular expression, unlike most message checks here, because the " ?" in kInterInstances
    // accepts instance names written with or without the space.
    EXPECT_THAT(result.err, ContainsRegex(std::string("quillfax-font: using the default instance "
                                                      "of Inter; it has 9 named instances, ") +
                                          kInterInstances + "; --instance NAME picks another\n"));
    // The lightest and the heaviest of the listed instances, neither of which can be mistaken for
    // the default.
    for (const char* name : {"Thin", "Black"}) {
        SCOPED_TRACE(name);
        std::string given = name;
        // The name is given in capitals, as THIN for Thin, so the test also requires that matching
        // ignores case. The lambda takes an unsigned char because toupper is undefined for
        // negative values.
        std::transform(given.begin(), given.end(), given.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        result = run({"import", inter_, path("font.ff"), "--size", "16", "--instance", given});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_THAT(result.err, Not(HasSubstr("using the default instance")));
        // The reference is looked up by the name as the font spells it. Index 0 would select the
        // font without a named instance, and the glyphs would then be compared with the default
        // ones.
        const long index = test::namedInstanceIndex(inter_, name);
        ASSERT_NE(index, 0);
        expectEveryGlyphKept(
            openFont("font.ff"),
            test::renderFaceGlyphs(inter_, index, 16, false, test::SourceCodes::Windows1252));
        // Rules out that --instance was accepted but had no effect. It needs default.ff, which is
        // why the default import comes before the loop.
        EXPECT_NE(openFont("font.ff"), openFont("default.ff"));
    }
}

TEST_F(VariableFontTest, AnInstanceItDoesNotHaveIsAnErrorListingThoseItHas)
{
    // One letter short of "Black": a near miss must be refused with the list of names, not
    // resolved to the closest one.
    const test::ToolRun result =
        run({"import", inter_, path("font.ff"), "--size", "16", "--instance", "Blak"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, ContainsRegex(std::string("it has no instance \"Blak\"; its named "
                                                      "instances are ") +
                                          kInterInstances + "\n"));
    EXPECT_TRUE(folder().empty());
}

TEST_F(RealFontTest, AnInstanceOfAFontThatIsNotVariableIsAnError)
{
    const std::string dejaVuSans = pathOf(kDejaVuSans);
    QUILLFAX_REQUIRE_PEER(!dejaVuSans.empty(),
                          kDejaVuSans.file << " is not installed (Debian: fonts-dejavu-core)");
    // DejaVu Sans has a size and is otherwise importable, so the instance is the only reason left
    // for the refusal. The message differs from that for a variable font, since there are no names
    // to list.
    const test::ToolRun result =
        run({"import", dejaVuSans, path("font.ff"), "--size", "16", "--instance", "Bold"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("it has no instance \"Bold\"; it is not a variable font"));
}

constexpr const char* kColourEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

TEST_F(RealFontTest, SizeOfAStrikeIsItsPixelSizeAndItsCellHeightStillWorks)
{
    QUILLFAX_REQUIRE_PEER(std::filesystem::exists(kColourEmoji),
                          kColourEmoji << " is not installed (Debian: fonts-noto-color-emoji)");
    // Its one strike: 109 pixels, as FreeType, PIL and fontconfig say, in cells 128 high.
    test::ToolRun result = run({"import", kColourEmoji, path("font.ff"), "--size", "109"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Ttipofont1 font = openFont("font.ff");
    EXPECT_GE(font.height, 128);
    EXPECT_FALSE(presentCodes(font).empty());
    // The same strike asked for by its cell height. The result is compared as a whole font, so 109
    // and 128 must lead to the same glyphs and measures.
    result = run({"import", kColourEmoji, path("cell.ff"), "--size", "128"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(openFont("cell.ff"), font);

    // 50 is neither the pixel size nor the cell height of the strike. The tool must refuse it and
    // name what exists, not scale the bitmaps.
    result = run({"import", kColourEmoji, path("other.ff"), "--size", "50"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("it has no size of 50 pixels; its size is 109 (cell 128 "
                                      "high); --size PX picks one"));
}

TEST_F(RealFontTest, AFontCutShortSaysSoWhateverItsKind)
{
    const std::string dejaVuSans = pathOf(kDejaVuSans);
    QUILLFAX_REQUIRE_PEER(!dejaVuSans.empty(),
                          kDejaVuSans.file << " is not installed (Debian: fonts-dejavu-core)");
    std::vector<std::uint8_t> bytes = fileBytes(dejaVuSans);
    // The table directory stands at the start of a TrueType file and survives the cut, while
    // tables it points to in the second half are gone. The import can thus still tell what kind of
    // file it is and which table is missing.
    bytes.resize(bytes.size() / 2);
    test::writeFileBytes(path("cut.ttf"), bytes);
    const test::ToolRun result = run({"import", path("cut.ttf"), path("font.ff"), "--size", "16"});
    EXPECT_EQ(result.exitCode, 1);
    // Ends before the table's name, as which table is reported depends on the font's layout.
    EXPECT_THAT(result.err, HasSubstr("Cannot import \"" + path("cut.ttf") +
                                      "\": it is damaged or cut short: its table "));
    // The size here is that after the cut: a font of 1001 bytes is cut to 500, and the message has
    // to say byte 500.
    EXPECT_THAT(result.err,
                HasSubstr(", past the end of the file at byte " + std::to_string(bytes.size())));
}

// --- FontForge --------------------------------------------------------------------

class FontForgeFontTest : public RealFontTest {
protected:
    void SetUp() override
    {
        // Both peers are needed: the Python module runs the scripts, and DejaVu Sans is the
        // outline they are given.
        QUILLFAX_REQUIRE_PEER(test::pythonHasModule("fontforge", scratch_.path()),
                              "FontForge's Python module is not installed (Debian: fontforge-nox "
                              "python3-fontforge)");
        dejaVuSans_ = pathOf(kDejaVuSans);
        QUILLFAX_REQUIRE_PEER(!dejaVuSans_.empty(),
                              kDejaVuSans.file << " is not installed (Debian: fonts-dejavu-core)");
    }

    std::string dejaVuSans_;
};

class GreymapTest : public FontForgeFontTest, public ::testing::WithParamInterface<int> {};

// The parameter is the bit depth handed to the script, up to 8 bits or 256 grey values. The
// expected ink is read from the same grey.bdf by the tests' own BDF parser, so the importer's
// reduction to a few levels is checked against a second one.
TEST_P(GreymapTest, QuantisesEveryLevelEvenlyAndKeepsTheInk)
{
    const int depth = GetParam();
    test::ToolRun result = test::runPeerScript(
        "fontforge_rasterise.py", {dejaVuSans_, "14", std::to_string(depth), path("grey.bdf")},
        scratch_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = run({"import", path("grey.bdf"), path("font.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    expectEveryGlyphKept(openFont("font.ff"), glyphsByCode(sourceOfBdf(path("grey.bdf"))));
}

INSTANTIATE_TEST_SUITE_P(, GreymapTest, ::testing::Values(1, 2, 4, 8),
                         [](const ::testing::TestParamInfo<int>& depth) {
                             // Names the tests by depth, as Depth4; GoogleTest would otherwise
                             // number them 0 to 3.
                             return "Depth" + std::to_string(depth.param);
                         });

TEST_F(FontForgeFontTest, TheSampleFontComesBackTheSameThroughFontForgesOwnFormat)
{
    const std::string sample = std::string(QUILLFAX_SOURCE_DIR) + "/samples/QuillfaxSans.FF";
    test::ToolRun result = run({"export", sample, path("sample.bdf")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // FontForge reads the exported BDF, saves it in its SFD format and writes a BDF from that,
    // which is then imported. Any property lost on the way makes the final comparison of the two
    // whole fonts fail.
    result = test::runPeerScript("fontforge_sfd_round_trip.py",
                                 {path("sample.bdf"), path("sample.sfd"), path("back.bdf")},
                                 scratch_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = run({"import", path("back.bdf"), path("back.ff")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Opened directly because openFont() looks in the test's folder, while the sample lies in the
    // source tree.
    PosixFileSystem files;
    EXPECT_EQ(openFont("back.ff"), openFontFile(sample, files).font);
}

// The parameter does double duty as the format asked of the script and as the extension of the
// file it writes.
class StrikesTest : public FontForgeFontTest, public ::testing::WithParamInterface<const char*> {};

// Kept as text, so the numbers can be given back to --size and built into the next expected
// message exactly as they were printed.
struct ListedSize {
    std::string pixels;
    std::string cell;
};

// The sizes a "pick one with --size PX" message lists:
// "2 sizes, 12 (cell 15 high) and 16 (cell 19 high); pick one".
std::vector<ListedSize> listedSizes(const std::string& message)
{
    std::vector<ListedSize> sizes;
    const std::size_t from = message.find("sizes, ");
    const std::size_t to = message.find("; pick one");
    // "sizes, " is 7 characters long, hence the two sevens. Both markers have to be present in the
    // message, since the positions are used without a check.
    const std::string list = message.substr(from + 7, to - from - 7);
    for (std::size_t at = 0; at < list.size();) {
        // For "12 (cell 15 high) and 16 (cell 19 high)" the first pass finds " (cell " at 2 and "
        // high)" at 11, giving "12" and, from 2 + 7 = 9, "15". The next digit is at 22, where the
        // second pass reads "16" and "19".
        const std::size_t cell = list.find(" (cell ", at);
        const std::size_t high = list.find(" high)", cell);
        // One test after both searches is enough: when the first finds nothing, the second starts
        // from npos and finds nothing either.
        if (cell == std::string::npos || high == std::string::npos) {
            break;
        }
        sizes.push_back({list.substr(at, cell - at), list.substr(cell + 7, high - cell - 7)});
        // Skips " and " or a comma to the next number. After the last size there is no digit left,
        // so at becomes npos, which is past the list's end and stops the loop.
        at = list.find_first_of("0123456789", high);
    }
    return sizes;
}

TEST_P(StrikesTest, SizeTakesOneOfTheSizesTheErrorLists)
{
    const std::string font = path(std::string("strikes.") + GetParam());
    test::ToolRun result = test::runPeerScript(
        "fontforge_strikes.py", {dejaVuSans_, GetParam(), font, "12", "16"}, scratch_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;

    result = run({"import", font, path("font.ff")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("it holds 2 sizes, "));
    EXPECT_THAT(result.err, HasSubstr(" high); pick one with --size PX"));
    const std::vector<ListedSize> sizes = listedSizes(result.err);
    // Has to be an ASSERT, as the lines below index the first two sizes.
    ASSERT_EQ(sizes.size(), 2u) << result.err;
    // The pixel sizes FontForge was asked for, as FreeType reports them.
    EXPECT_EQ(sizes[0].pixels, "12");
    EXPECT_EQ(sizes[1].pixels, "16");

    // A size picks its strike by its pixel size and by its cell height alike.
    std::vector<int> heights;
    for (const ListedSize& size : sizes) {
        // Both numbers from the message must be accepted. Each import replaces font.ff, so the
        // height noted after this loop is that of the font chosen by cell height.
        for (const std::string& given : {size.pixels, size.cell}) {
            result = run({"import", font, path("font.ff"), "--size", given});
            ASSERT_EQ(result.exitCode, 0) << given << ": " << result.err;
        }
        heights.push_back(openFont("font.ff").height);
    }
    // If every size led to the same strike, all four imports would still succeed; the different
    // heights show that two strikes were taken.
    EXPECT_LT(heights[0], heights[1]);

    result = run({"import", font, path("other.ff"), "--size", "99"});
    EXPECT_EQ(result.exitCode, 1);
    // Put together from the sizes parsed out of the first error, so the two messages must agree on
    // pixel sizes, cell heights and order.
    EXPECT_THAT(result.err,
                HasSubstr("it has no size of 99 pixels; its sizes are " + sizes[0].pixels +
                          " (cell " + sizes[0].cell + " high) and " + sizes[1].pixels + " (cell " +
                          sizes[1].cell + " high); --size PX picks one"));
}

TEST_P(StrikesTest, AFileCutInHalfIsDamagedNotOfAnotherKind)
{
    const std::string font = path(std::string("strikes.") + GetParam());
    test::ToolRun result = test::runPeerScript(
        "fontforge_strikes.py", {dejaVuSans_, GetParam(), font, "12", "16"}, scratch_.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::uint8_t> bytes = fileBytes(font);
    // Half of the file leaves its beginning intact, which is what the import has to recognise the
    // format by.
    bytes.resize(bytes.size() / 2);
    test::writeFileBytes(path("cut"), bytes);
    // The file is called "cut", without an extension, so its name gives no hint of the format. A
    // size is given so that the question of which strike to take does not get in the way of the
    // damage.
    result = run({"import", path("cut"), path("font.ff"), "--size", "12"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("Cannot import \"" + path("cut") + "\": "));
    EXPECT_THAT(result.err, HasSubstr("damaged or cut short: ")) << result.err;
}

// No name generator here, so the cases are numbered: 0 is otb and 1 is fon.
INSTANTIATE_TEST_SUITE_P(, StrikesTest, ::testing::Values("otb", "fon"));

}  // namespace
}  // namespace quillfax
