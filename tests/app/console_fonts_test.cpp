// Console fonts and compressed fonts that nobody here made, as a user has
// them: Debian's console fonts (PSF), GNU Unifont's .hex, X11 fonts gzipped.
// Each is checked against the same font from another source: Terminus and
// Unifont as X11 PCF, PSF that bdf2psf writes from an X11 font, and, for
// every console font, a decoding of its own (scripts/sweep-console-fonts,
// with kbd's psfxtable reading the Unicode table).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "font/FontFile.h"
#include "tests/app/Peers.h"
#include "tests/app/ToolTest.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::CaseName;
using ::testing::HasSubstr;

// Both folder constants end in a slash because file names are appended to them directly.
constexpr const char* kConsoleFonts = "/usr/share/consolefonts/";
constexpr const char* kX11Misc = "/usr/share/fonts/X11/misc/";
constexpr const char* kUnifontHex = "/usr/share/unifont/unifont.hex";
constexpr const char* kPcf2Bdf = "/usr/bin/pcf2bdf";
constexpr const char* kBdf2Psf = "/usr/bin/bdf2psf";
constexpr const char* kPsfxtable = "/usr/bin/psfxtable";
constexpr const char* kGzip = "/bin/gzip";

// Has the tool import a font in a child process, then opens the written file in the test itself,
// so the comparisons are between fonts as they were saved. Fonts and results are in the files
// folder, captured output in the scratch folder.
class ConsoleFontTest : public test::ToolTest {
protected:
    Ttipofont1 openFont(const std::string& name) const
    {
        PosixFileSystem files;
        return openFontFile(path(name), files).font;
    }

    // Imports `font` into NAME and opens it; the run must succeed.
    Ttipofont1 imported(const std::string& font, const std::string& name,
                        std::vector<std::string> options = {}) const
    {
        // The tool gets the source, then the target, then options such as --size 16.
        std::vector<std::string> args = {"import", font, path(name)};
        args.insert(args.end(), options.begin(), options.end());
        const test::ToolRun result = run(args);
        // An EXPECT, since ASSERT macros need a function that returns void. After a failed run the
        // file is still opened, so the tool's error text is reported first.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return openFont(name);
    }

    // The X11 font (a .pcf.gz) as BDF, as pcf2bdf writes it.
    std::string bdfOf(const std::string& pcf) const
    {
        // gzip -dc writes the unpacked font to standard output, which goes straight into
        // source.pcf. The names source.pcf and source.bdf are fixed, so a second call in the same
        // test replaces the first font.
        test::ToolRun result =
            test::runProgram({kGzip, "-dc", pcf}, scratch_.path(), path("source.pcf"));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        result = test::runProgram({kPcf2Bdf, "-o", path("source.bdf"), path("source.pcf")},
                                  scratch_.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return path("source.bdf");
    }
};

// The letters are not indexed by the code itself, so the code goes through glyphIndexOfCode first.
bool present(const Ttipofont1& font, int code)
{
    return font.letters[static_cast<std::size_t>(glyphIndexOfCode(code))].present != 0;
}

// --- every console font ---------------------------------------------------------

TEST_F(ConsoleFontTest, EveryConsoleFontImportsWithEveryGlyphsInkExact)
{
    // The macro pastes its second argument behind a <<, which is why the message may itself be a
    // chain of << operands.
    QUILLFAX_REQUIRE_PEER(std::filesystem::exists(kConsoleFonts),
                          kConsoleFonts << " is not installed (Debian: console-setup-linux)");
    QUILLFAX_REQUIRE_PEER(std::filesystem::exists(kPsfxtable),
                          "psfxtable is not installed (Debian: kbd)");
    // The script runs the tool on the fonts of the folder and does the comparing. What is left to
    // the test is the exit status and the two counts in the summary.
    const test::ToolRun sweep = test::runProgram(
        {test::kSystemPython, std::string(QUILLFAX_SOURCE_DIR) + "/scripts/sweep-console-fonts",
         test::toolPath(), kConsoleFonts},
        scratch_.path());
    EXPECT_EQ(sweep.exitCode, 0) << sweep.out << sweep.err;
    // console-setup-linux alone has 456 of them.
    int swept = 0;
    int exact = 0;
    // sscanf returns the number of values it read, so 2 means that both counts were found.
    ASSERT_EQ(std::sscanf(sweep.out.c_str() + sweep.out.find("swept "),
                          "swept %d console fonts: %d imported", &swept, &exact),
              2)
        << sweep.out;
    // A lower bound, because other packages may put more fonts into the same folder.
    EXPECT_GE(swept, 456);
    // Both counts come from the same run, so a single font that is swept but not imported makes
    // them differ.
    EXPECT_EQ(exact, swept) << sweep.out;
    std::printf("%s", sweep.out.c_str());
}

TEST_F(ConsoleFontTest, TheDosFontOfTheReadmeBecomesAGameFont)
{
    const std::string font = std::string(kConsoleFonts) + "Lat15-VGA16.psf.gz";
    QUILLFAX_REQUIRE_PEER(std::filesystem::exists(font),
                          font << " is not installed (Debian: console-setup-linux)");
    // The whole error text is compared below, so a further warning would fail the test as well.
    // The 32 codes are the 31 from 1 to 31 and code 127.
    const test::ToolRun result = run({"import", font, path("Vga16.FF")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Its Unicode table gives no glyph to the control characters 1..31 and 127.
    EXPECT_EQ(result.err, "quillfax-font: warning: 32 codes of 1 to 128 have no glyph in \"" +
                              font + "\" and stay absent\n");
    const Ttipofont1 vga = openFont("Vga16.FF");
    EXPECT_EQ(vga.height, 16);
    EXPECT_EQ(vga.maxWidth, 8);
    for (int code = 1; code <= kGlyphSlots; ++code) {
        // Codes 32 to 126 and code 128 make 95 + 1 = 96 glyphs, which together with the 32 absent
        // ones cover 1 to 128.
        const bool printable = (code >= 32 && code < 127) || code == 128;
        EXPECT_EQ(present(vga, code), printable) << "code " << code;
        // An absent glyph must have width 0, not the 8 columns of the font's cell.
        EXPECT_EQ(vga.widths[static_cast<std::size_t>(glyphIndexOfCode(code))], printable ? 8 : 0)
            << "code " << code;
    }
}

// --- the same font from another source ---------------------------------------------

struct SameFontCase {
    const char* name;
    const char* font;   // a console font, or Unifont's .hex
    const char* other;  // the same as X11 PCF, under /usr/share/fonts/X11/misc/
    bool controls;      // the font has glyphs for the control characters 1..31 too
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const SameFontCase& c, std::ostream* out) { *out << c.name; }

class SameFontTest : public ConsoleFontTest, public ::testing::WithParamInterface<SameFontCase> {
protected:
    // A skip or failure in SetUp keeps the test body from running, so the body can rely on both
    // files being there.
    void SetUp() override
    {
        QUILLFAX_REQUIRE_PEER(std::filesystem::exists(GetParam().font),
                              GetParam().font << " is not installed (Debian: console-setup-linux "
                                                 "unifont)");
        QUILLFAX_REQUIRE_PEER(std::filesystem::exists(std::string(kX11Misc) + GetParam().other),
                              GetParam().other << " is not installed (Debian: xfonts-terminus "
                                                  "xfonts-unifont)");
    }
};

// Both sources go through the same tool into separate files, and the results are compared code by
// code. The heights are asserted first, since glyphs of different cell heights could not match.
TEST_P(SameFontTest, EveryGlyphIsTheOtherSourcesPixelForPixel)
{
    const SameFontCase& c = GetParam();
    const Ttipofont1 font = imported(c.font, "font.ff");
    const Ttipofont1 other = imported(std::string(kX11Misc) + c.other, "other.ff");
    ASSERT_EQ(font.height, other.height);
    int compared = 0;
    for (int code = 1; code <= kGlyphSlots; ++code) {
        const auto i = static_cast<std::size_t>(glyphIndexOfCode(code));
        // Without controls, codes 1 to 31 must be absent from the console font and are not
        // compared, whatever the X11 font has there.
        if (!c.controls && code < 32) {
            // The PSF's table names no control character; the X11 font draws some.
            EXPECT_FALSE(present(font, code)) << "code " << code;
            continue;
        }
        // Presence is asserted on its own, so a glyph missing on one side stops the test with a
        // short message before the letters are compared.
        ASSERT_EQ(font.letters[i].present, other.letters[i].present) << "code " << code;
        EXPECT_EQ(font.letters[i], other.letters[i]) << "code " << code;
        // Codes absent from both fonts compare as equal but add nothing here.
        compared += font.letters[i].present;
    }
    // Guards against two nearly empty fonts passing as equal: 96 is the number of codes 32 to 126
    // plus code 128.
    EXPECT_GE(compared, 96);
}

// The empty first argument leaves the test names without a prefix; this suite is instantiated only
// once, so none is needed to tell cases apart.
INSTANTIATE_TEST_SUITE_P(
    , SameFontTest,
    ::testing::Values(
        // PSF 1, 8 x 16, 512 glyphs.
        SameFontCase{"Terminus16Psf1", "/usr/share/consolefonts/Uni2-Terminus16.psf.gz",
                     "ter-u16n_unicode.pcf.gz", false},
        // PSF 2, 16 x 32 and 10 x 20 bold.
        SameFontCase{"Terminus32x16Psf2", "/usr/share/consolefonts/Lat15-Terminus32x16.psf.gz",
                     "ter-u32n_unicode.pcf.gz", false},
        SameFontCase{"TerminusBold20x10Psf2",
                     "/usr/share/consolefonts/Lat15-TerminusBold20x10.psf.gz",
                     "ter-u20b_unicode.pcf.gz", false},
        // 8 and 16 wide, every control character drawn.
        SameFontCase{"UnifontHex", kUnifontHex, "unifont.pcf.gz", true}),
    CaseName{});

// --- PSF that bdf2psf writes from an X11 font ---------------------------------------

struct Bdf2PsfCase {
    const char* name;
    const char* x11;   // under /usr/share/fonts/X11/misc/
    bool framebuffer;  // --fb: wider than 8, which makes PSF 2
    // The first byte of the PSF file, which tells its two versions apart: 0x36 for PSF 1 and 0x72
    // for PSF 2.
    std::uint8_t magic;
};

void PrintTo(const Bdf2PsfCase& c, std::ostream* out) { *out << c.name; }

class Bdf2PsfTest : public ConsoleFontTest, public ::testing::WithParamInterface<Bdf2PsfCase> {
protected:
    // The X11 font is named by the case, so one case can be skipped while the other runs.
    void SetUp() override
    {
        QUILLFAX_REQUIRE_PEER(std::filesystem::exists(kBdf2Psf),
                              "bdf2psf is not installed (Debian: bdf2psf)");
        QUILLFAX_REQUIRE_PEER(std::filesystem::exists(kPcf2Bdf),
                              "pcf2bdf is not installed (Debian: pcf2bdf)");
        QUILLFAX_REQUIRE_PEER(std::filesystem::exists(std::string(kX11Misc) + GetParam().x11),
                              GetParam().x11 << " is not installed (Debian: xfonts-base)");
    }
};

// Takes one X11 font through BDF to PSF and on to gzipped PSF. The import of the BDF is the
// reference that both PSF imports must equal.
TEST_P(Bdf2PsfTest, ThePsfIsTheFontItWasMadeFromPlainOrCompressed)
{
    const Bdf2PsfCase& c = GetParam();
    const std::string bdf = bdfOf(std::string(kX11Misc) + c.x11);
    std::vector<std::string> convert = {kBdf2Psf};
    if (c.framebuffer) {
        convert.push_back("--fb");
    }
    const std::string sets = "/usr/share/bdf2psf/ascii.set+/usr/share/bdf2psf/useful.set";
    // After the options bdf2psf takes its arguments by position: the BDF, the equivalents, the
    // symbol sets joined by +, the number of glyphs and the output file. The literals are wrapped
    // in std::string so that the braced list has one element type.
    for (const std::string& arg : {bdf, std::string("/usr/share/bdf2psf/standard.equivalents"),
                                   sets, std::string("256"), path("font.psf")}) {
        convert.push_back(arg);
    }
    const test::ToolRun made = test::runProgram(convert, scratch_.path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Makes sure the case really produced the PSF version it is meant to cover. On an empty file
    // at(0) throws instead of reading past the end.
    ASSERT_EQ(test::readFileBytes(path("font.psf")).at(0), c.magic);

    const Ttipofont1 fromBdf = imported(bdf, "bdf.ff");
    EXPECT_EQ(imported(path("font.psf"), "psf.ff"), fromBdf);
    // With -k gzip keeps font.psf and writes font.psf.gz beside it.
    const test::ToolRun zipped =
        test::runProgram({kGzip, "-9", "-k", path("font.psf")}, scratch_.path());
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
    EXPECT_EQ(imported(path("font.psf.gz"), "psfgz.ff"), fromBdf);
}

INSTANTIATE_TEST_SUITE_P(, Bdf2PsfTest,
                         ::testing::Values(Bdf2PsfCase{"Fixed8x13Psf1", "8x13.pcf.gz", false, 0x36},
                                           Bdf2PsfCase{"Fixed10x20Psf2", "10x20.pcf.gz", true,
                                                       0x72}),
                         CaseName{});

// --- gzip ------------------------------------------------------------------------

TEST_F(ConsoleFontTest, AGzippedBdfAndAGzippedTrueTypeFontReadAsThePlainOnes)
{
    const std::string pcf = std::string(kX11Misc) + "6x13.pcf.gz";
    const std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    QUILLFAX_REQUIRE_PEER(std::filesystem::exists(pcf),
                          pcf << " is not installed (Debian: xfonts-base)");
    QUILLFAX_REQUIRE_PEER(std::filesystem::exists(kPcf2Bdf),
                          "pcf2bdf is not installed (Debian: pcf2bdf)");
    QUILLFAX_REQUIRE_PEER(std::filesystem::exists(ttf),
                          ttf << " is not installed (Debian: fonts-dejavu-core)");
    const std::string bdf = bdfOf(pcf);
    const Ttipofont1 plain = imported(bdf, "plain.ff");
    // Here the tool reads the .pcf.gz itself, so this checks its own unpacking and PCF reading
    // against the BDF from gzip and pcf2bdf.
    EXPECT_EQ(imported(pcf, "pcf.ff"), plain);
    test::ToolRun zipped = test::runProgram({kGzip, "-k", bdf}, scratch_.path());
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
    EXPECT_EQ(imported(bdf + ".gz", "bdfgz.ff"), plain);

    // Compressed to standard output with -c, so the result lands in the test's folder and nothing
    // is written next to the installed font.
    zipped = test::runProgram({kGzip, "-c", ttf}, scratch_.path(), path("DejaVuSans.ttf.gz"));
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
    // An outline font has no pixel size of its own, so both imports are given the same one.
    EXPECT_EQ(imported(path("DejaVuSans.ttf.gz"), "ttfgz.ff", {"--size", "16"}),
              imported(ttf, "ttf.ff", {"--size", "16"}));
}

TEST_F(ConsoleFontTest, AGzipBombIsRefusedAtTheLimitWithinOneAndAHalfTimesIt)
{
    // 512 MiB of zeros in about half a MiB.
    const std::string bomb = path("bomb.psf.gz");
    {
        gzFile out = gzopen(bomb.c_str(), "wb9");
        ASSERT_NE(out, nullptr);
        // A block of 1 << 20 bytes is 1 MiB; written 512 times it makes 512 MiB, twice the limit
        // of 256 MiB in the expected message.
        const std::vector<char> zeros(1 << 20, 0);
        for (int i = 0; i < 512; ++i) {
            // gzwrite returns the number of uncompressed bytes it took, and 0 on an error.
            ASSERT_EQ(gzwrite(out, zeros.data(), static_cast<unsigned>(zeros.size())),
                      static_cast<int>(zeros.size()));
        }
        // Closing writes out what zlib still holds, so the file is complete only after this and
        // must not be imported earlier.
        ASSERT_EQ(gzclose(out), Z_OK);
    }
    // The peak of a run that imports nothing, subtracted in effect from the import's peak below.
    // It is unused when the address sanitizer build leaves that check out.
    [[maybe_unused]] const long baselineKb = run({"--help"}).maxResidentKb;
    const test::ToolRun result = run({"import", bomb, path("font.ff")});
    // Status 1 is an orderly refusal; a tool ended by a signal, for instance when memory runs out,
    // would give a negative code.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: Cannot import \"" + bomb +
                              "\": decompressed it is larger than 256 MiB, far more than any "
                              "font needs\n");
#if !defined(__SANITIZE_ADDRESS__)  // its quarantine keeps the smaller blocks
    // One and a half times 256 MiB is 384 MiB, and the bound of 400 MiB leaves 16 MiB above that.
    // Both sides are in kilobytes, hence the factor 1024.
    EXPECT_LT(result.maxResidentKb, baselineKb + 400 * 1024);  // 384 MiB and the file
#endif
    std::printf("import of a gzip of 512 MiB: %ld KB peak memory\n", result.maxResidentKb);
    // Neither font.ff nor a temporary file may remain after the refusal. The captured output does
    // not show up here, because it goes to the scratch folder.
    EXPECT_EQ(folder(), (std::set<std::string>{"bomb.psf.gz"}));
}

}  // namespace
}  // namespace quillfax
