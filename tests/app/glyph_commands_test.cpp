// quillfax-font's glyph commands (edit, copy, restore, widths, diff) and
// preview --colours, run as a process on font files made by our own code.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "exchange/Png.h"
#include "exchange/Preview.h"
#include "font/FontFile.h"
#include "font/GlyphOps.h"
#include "font/GlyphTransforms.h"
#include "tests/app/ToolProcess.h"
#include "tests/app/ToolTest.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

namespace fs = std::filesystem;
using test::CaseName;
using test::readFileBytes;
using test::ToolRun;
using test::writeFileBytes;
using Rows = std::vector<std::string>;

// Runs quillfax-font as a process on small fonts written to a scratch folder and judges it from
// outside, by exit code, standard output, standard error, the bytes of the files and the listing
// of the folder. A test writes a font, runs one or more commands on it, reads the file back
// through loadFont and compares it with a font changed in memory through the core's own glyph
// functions. Table-driven suites share one test body per kind of outcome. A usage error exits with
// 2 and a failed command with 1, but diff uses 1 for fonts that differ and 2 for errors. Codes on
// the command line are one above the indexes in letters and widths.
constexpr const char* kUsageStart = "Usage: quillfax-font ";

// Reads a font back with the core's own loader, so a test judges what reached the disk and not
// what the tool says about it. Code N of a command line is letters[N - 1] in the result.
Ttipofont1 loadFont(const std::string& path)
{
    PosixFileSystem files;
    return openFontFile(path, files).font;
}

// Every glyph present, each different from its neighbours.
Ttipofont1 fullFont() { return test::makeUniformFont(3, 4); }

// Glyphs 32 to 127 (codes 33 to 128) present, of several widths.
Ttipofont1 textFont()
{
    // A width of 0 makes a glyph absent, so codes 1 to 32 stay absent unless the loop below gives
    // them a width.
    std::vector<int> widths(128, 0);
    for (int glyph = 32; glyph < 128; ++glyph) {
        // The widths run through 1 to 6. Glyph 64 (A) gets 1 + 64 % 6 = 5, B gets 6, C gets 1 and
        // D gets 2; the edit and diff tests below lean on these numbers.
        widths[static_cast<std::size_t>(glyph)] = 1 + glyph % 6;
    }
    // Height 4 matters to the copy and restore tests, since both commands refuse a source of
    // another height.
    return test::makeFont(4, widths);
}

// Adds two helpers to the scratch folder and process runner of ToolTest. Tests that expect a
// warning or a failure call run() directly, as runQuietly() accepts neither.
class GlyphCommandTest : public test::ToolTest {
protected:
    // Writes the font and returns its full path, so a call can stand right inside an argument
    // list. Two fonts in one test need two names, or the second overwrites the first.
    std::string font(const Ttipofont1& f, const std::string& name = "font.ff")
    {
        test::writeFontFile(path(name), f);
        return path(name);
    }

    // Runs a command that must succeed without a word on standard error.
    void runQuietly(const std::vector<std::string>& args)
    {
        // A failed ASSERT here leaves only this helper and not the test that called it, so the
        // caller's later checks still run and may fail as well.
        const ToolRun result = run(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Warnings go to standard error too, so a command that skips an absent glyph or saves
        // nothing fails here even though it exits with 0.
        EXPECT_EQ(result.err, "");
    }
};

// --- usage errors: nothing is touched -----------------------------------------

struct UsageCase {
    const char* name;
    std::vector<std::string> args;  // "@" is the font, "@2" a second one
    // The whole first line of standard error after "quillfax-font: ", without its newline. The
    // test appends the newline, so a text that is only the start of the message does not match.
    const char* problem;
};

// One body serves the four tables below: GLYPHS, shell comments, ops and options. A new usage
// error needs only a new row.
class GlyphUsageTest : public GlyphCommandTest, public ::testing::WithParamInterface<UsageCase> {};

// Added where the shell may have taken a "#65" and the rest of the line for a comment.
#define SHELL_COMMENT                                                                              \
    " (a # that starts a word begins a shell comment unless it is quoted, as in '#65')"

// Replaces the placeholders with real paths, runs the command and checks the message, the usage
// text and the untouched folder.
TEST_P(GlyphUsageTest, PrintsTheProblemAndTheUsageAndChangesNothing)
{
    const std::string fontPath = font(fullFont());
    // This font is narrower than the first, so a copy that went ahead in spite of the error would
    // show in the bytes of font.ff.
    font(test::makeUniformFont(3, 2), "other.ff");
    const auto bytes = readFileBytes(fontPath);
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        // Only an argument that is exactly "@" or "@2" is replaced; everything else, the empty
        // string included, reaches the tool as written.
        args.push_back(arg == "@" ? fontPath : arg == "@2" ? path("other.ff") : arg);
    }
    const ToolRun result = run(args);
    // 2 means the command line itself was refused. Commands that are well formed but fail in their
    // work exit with 1, as WritingFailureTest checks.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
    // The usage text may follow after the newline.
    EXPECT_EQ(result.err.rfind(std::string("quillfax-font: ") + GetParam().problem + "\n", 0), 0u)
        << result.err;
    EXPECT_NE(result.err.find(kUsageStart), std::string::npos);
    EXPECT_EQ(readFileBytes(fontPath), bytes);
    // The exact listing also catches a backup, a temporary file or an output file left behind by a
    // command that should have stopped before writing.
    EXPECT_EQ(folder(), (std::set<std::string>{"font.ff", "other.ff"}));
}

// Items are counted from 1, and an empty one is reported with its number: "A,,B" fails at item 2.
// The shell note appears only where GLYPHS ends in a comma or a dash, as an unquoted # could have
// cut it there; "A,,B" and "Z-A" get none. SHELL_COMMENT has to stay a string literal, because the
// rows join it to the message by placing the two side by side.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, GlyphUsageTest,
    ::testing::Values(
        UsageCase{"Empty",
                  {"edit", "@", "", "clear"},
                  "GLYPHS \"\": item 1 is empty (#44 names the comma)"},
        UsageCase{"EmptyItem",
                  {"edit", "@", "A,,B", "clear"},
                  "GLYPHS \"A,,B\": item 2 is empty (#44 names the comma)"},
        UsageCase{"TrailingComma",
                  {"edit", "@", "A,", "clear"},
                  "GLYPHS \"A,\": item 2 is empty (#44 names the comma)" SHELL_COMMENT},
        UsageCase{"CodeAbove128",
                  {"edit", "@", "A,#129", "clear"},
                  "GLYPHS: \"#129\" names no glyph: codes are 1 to 128"},
        UsageCase{"CodeZero",
                  {"edit", "@", "#0", "clear"},
                  "GLYPHS: \"#0\" names no glyph: codes are 1 to 128"},
        UsageCase{"CodeNotANumber",
                  {"edit", "@", "#6x", "clear"},
                  "GLYPHS: \"#6x\" is not a glyph code: write #1 to #128"},
        UsageCase{"CodeRangeToACharacter",
                  {"edit", "@", "#5-9", "clear"},
                  "GLYPHS: \"#5-9\" is not a range of codes: write #N-#M"},
        UsageCase{"CharacterPastTheGlyphs",
                  {"edit", "@", "\xC3\xA9", "clear"},
                  "GLYPHS: \"\xC3\xA9\" is code 130 in code page 850, past the 128 glyphs"},
        UsageCase{"CharacterWithoutACode",
                  {"edit", "@", "\xE2\x82\xAC", "clear"},
                  "GLYPHS: \"\xE2\x82\xAC\" has no code in code page 850"},
        UsageCase{"RangeEndingPastTheGlyphs",
                  {"edit", "@", "a-\xC3\xA9", "clear"},
                  "GLYPHS: \"\xC3\xA9\" is code 130 in code page 850, past the 128 glyphs"},
        UsageCase{"Backwards",
                  {"edit", "@", "Z-A", "clear"},
                  "GLYPHS: \"Z-A\" runs backwards, from #90 down to #65"},
        UsageCase{"CodesBackwards",
                  {"edit", "@", "#9-#3", "clear"},
                  "GLYPHS: \"#9-#3\" runs backwards, from #9 down to #3"},
        UsageCase{"Word",
                  {"edit", "@", "abc", "clear"},
                  "GLYPHS: \"abc\" names no glyph: write a character, X-Y, #N, #N-#M or all"},
        UsageCase{"NotUtf8", {"edit", "@", "\xFF", "clear"}, "GLYPHS: \"\xFF\" is not valid UTF-8"},
        UsageCase{"OfCopy",
                  {"copy", "@2", "@", "#200"},
                  "GLYPHS: \"#200\" names no glyph: codes are 1 to 128"},
        UsageCase{"OfRestore",
                  {"restore", "@", "A-"},
                  "GLYPHS: \"A-\" names no glyph: write a character, X-Y, #N, #N-#M or "
                  "all" SHELL_COMMENT}),
    CaseName{});

// What is left of a command line after a shell comment that began at an
// unquoted #N; an option other than --to gets no note (nor do commands without
// GLYPHS, or GLYPHS given whole: DiffOneFont, NoOp).
INSTANTIATE_TEST_SUITE_P(
    ShellComments, GlyphUsageTest,
    ::testing::Values(
        UsageCase{
            "EditOfACode", {"edit", "@"}, "edit takes at least 3 arguments, 1 given" SHELL_COMMENT},
        UsageCase{"EditOfAListCutAfterAComma",
                  {"edit", "@", "A-Z,"},
                  "edit takes at least 3 arguments, 2 given" SHELL_COMMENT},
        UsageCase{"EditOfARangeCutAfterTheDash",
                  {"edit", "@", "#1-", "clear"},
                  "GLYPHS: \"#1-\" is not a range of codes: write #N-#M" SHELL_COMMENT},
        UsageCase{
            "RestoreOfACode", {"restore", "@"}, "restore takes 2 arguments, 1 given" SHELL_COMMENT},
        UsageCase{"ValueMissingAfterAnotherOption",
                  {"restore", "@", "A", "--from"},
                  "--from needs a value"}),
    CaseName{});

// Ops that do not parse. In BadOpAfterAGoodOne the clear is valid and comes first, yet the font
// must keep its bytes, so no op may reach the file before the whole list has been accepted. A
// value after clear is refused with the same message as an unknown op, and so is an empty op.
INSTANTIATE_TEST_SUITE_P(
    Ops, GlyphUsageTest,
    ::testing::Values(
        UsageCase{"NoOp", {"edit", "@", "A"}, "edit takes at least 3 arguments, 2 given"},
        UsageCase{"Unknown",
                  {"edit", "@", "A", "rotate=90"},
                  "OP \"rotate=90\": is none of shift=DX,DY, roll=DX,DY, flip=h, flip=v, "
                  "inks=A,B,C, clear and width=N"},
        UsageCase{"EmptyOp",
                  {"edit", "@", "A", ""},
                  "OP \"\": is none of shift=DX,DY, roll=DX,DY, flip=h, flip=v, inks=A,B,C, "
                  "clear and width=N"},
        UsageCase{"BadOpAfterAGoodOne",
                  {"edit", "@", "A", "clear", "shift=1"},
                  "OP \"shift=1\": takes two whole numbers, DX,DY"},
        UsageCase{"ShiftNotNumbers",
                  {"edit", "@", "A", "shift=a,b"},
                  "OP \"shift=a,b\": takes two whole numbers, DX,DY"},
        UsageCase{"RollThreeNumbers",
                  {"edit", "@", "A", "roll=1,2,3"},
                  "OP \"roll=1,2,3\": takes two whole numbers, DX,DY"},
        UsageCase{"RollWithoutValue",
                  {"edit", "@", "A", "roll"},
                  "OP \"roll\": takes two whole numbers, DX,DY"},
        UsageCase{"FlipDiagonal",
                  {"edit", "@", "A", "flip=d"},
                  "OP \"flip=d\": takes h (left-right) or v (top-bottom)"},
        UsageCase{"InksTwo",
                  {"edit", "@", "A", "inks=2,1"},
                  "OP \"inks=2,1\": takes three pixel values 0 to 3, A,B,C for inks 1, 2 and 3"},
        UsageCase{"InkFour",
                  {"edit", "@", "A", "inks=1,4,3"},
                  "OP \"inks=1,4,3\": takes three pixel values 0 to 3, A,B,C for inks 1, 2 and 3"},
        UsageCase{"InkNegative",
                  {"edit", "@", "A", "inks=-1,2,3"},
                  "OP \"inks=-1,2,3\": takes three pixel values 0 to 3, A,B,C for inks 1, 2 "
                  "and 3"},
        UsageCase{"Width256",
                  {"edit", "@", "A", "width=256"},
                  "OP \"width=256\": takes a width from 0 to 255"},
        UsageCase{"WidthNegative",
                  {"edit", "@", "A", "width=-1"},
                  "OP \"width=-1\": takes a width from 0 to 255"},
        UsageCase{"ClearWithValue",
                  {"edit", "@", "A", "clear=1"},
                  "OP \"clear=1\": is none of shift=DX,DY, roll=DX,DY, flip=h, flip=v, "
                  "inks=A,B,C, clear and width=N"}),
    CaseName{});

// Errors in options and in argument counts. For CopyPastThe128Glyphs, a-z names 26 glyphs, and
// from code 110 the last would land on 110 + 26 - 1 = 135. An option with nothing after it "needs
// a value", while "--from=" does give a value, an empty one, and is refused as a file name.
INSTANTIATE_TEST_SUITE_P(
    Options, GlyphUsageTest,
    ::testing::Values(
        UsageCase{"CopyPastThe128Glyphs",
                  {"copy", "@2", "@", "a-z", "--to", "#110"},
                  "--to #110 n: 26 glyphs from there would end at code 135, past the 128 glyphs"},
        UsageCase{"CopyToARange",
                  {"copy", "@2", "@", "a", "--to", "A-B"},
                  "--to: \"A-B\" is more than one glyph: write a character or #N"},
        UsageCase{"CopyToNothing",
                  {"copy", "@2", "@", "a", "--to", "#0"},
                  "--to: \"#0\" names no glyph: codes are 1 to 128"},
        UsageCase{"CopyToWithoutValue",
                  {"copy", "@2", "@", "a", "--to"},
                  "--to needs a value" SHELL_COMMENT},
        UsageCase{
            "CopyOneFont", {"copy", "@", "A"}, "copy takes 3 arguments, 2 given" SHELL_COMMENT},
        UsageCase{"RestoreFromNothing", {"restore", "@", "A", "--from="}, "a file name is empty"},
        UsageCase{"WidthsSetNothing", {"widths", "@", "--set", ""}, "a file name is empty"},
        UsageCase{"WidthsTwoFonts", {"widths", "@", "@2"}, "widths takes 1 argument, 2 given"},
        UsageCase{"DiffOneFont", {"diff", "@"}, "diff takes 2 arguments, 1 given"},
        UsageCase{"DiffPngWithoutValue", {"diff", "@", "@2", "--png"}, "--png needs a value"},
        UsageCase{"ColoursThree",
                  {"preview", "@", "A", "out.png", "--colours", "000000,FFFFFF,AAAAAA"},
                  "--colours takes four colours C0,C1,C2,C3 (background, inks 1 to 3), not "
                  "\"000000,FFFFFF,AAAAAA\""},
        UsageCase{"ColoursFive",
                  {"preview", "@", "A", "out.png", "--colours", "000000,FFFFFF,AAAAAA,555555,1"},
                  "--colours takes four colours C0,C1,C2,C3 (background, inks 1 to 3), not "
                  "\"000000,FFFFFF,AAAAAA,555555,1\""},
        UsageCase{"ColourShort",
                  {"preview", "@", "A", "out.png", "--colours", "000,FFFFFF,AAAAAA,555555"},
                  "--colours: \"000\" is not a colour RRGGBB in hex"},
        UsageCase{"ColourNotHex",
                  {"preview", "@", "A", "out.png", "--colours", "000000,FFFFFF,AAAAAG,555555"},
                  "--colours: \"AAAAAG\" is not a colour RRGGBB in hex"},
        UsageCase{"ScaleStillChecked",
                  {"preview", "@", "A", "out.png", "--scale", "33"},
                  "--scale takes a whole number from 1 to 32, not \"33\""}),
    CaseName{});

// --- GLYPHS names the glyphs it should ----------------------------------------

struct SelectionCase {
    const char* name;
    std::string glyphs;
    std::vector<int> codes;  // the glyph codes it names
};

// Takes fullFont() and not textFont(): with every glyph present, no selection can cause a warning
// about absent glyphs, which runQuietly() would reject.
class GlyphSelectionTest : public GlyphCommandTest,
                           public ::testing::WithParamInterface<SelectionCase> {};

// Uses clear as a probe for how GLYPHS is read. All 128 glyphs are compared, so a selection that
// names one glyph too many fails just as one that misses a glyph does.
TEST_P(GlyphSelectionTest, EditChangesExactlyTheNamedGlyphs)
{
    const Ttipofont1 original = fullFont();
    const std::string fontPath = font(original);
    runQuietly({"edit", fontPath, GetParam().glyphs, "clear"});

    const Ttipofont1 edited = loadFont(fontPath);
    // A set, so the expected codes say which glyphs are named and not how often: "A,A,#65" names
    // code 65 three times and expects it cleared once.
    const std::set<int> named(GetParam().codes.begin(), GetParam().codes.end());
    for (int glyph = 0; glyph < 128; ++glyph) {
        SCOPED_TRACE("code " + std::to_string(glyph + 1));
        TLetter expected = original.letters[static_cast<std::size_t>(glyph)];
        // The table holds codes and the loop runs over indexes, hence the + 1.
        if (named.count(glyph + 1) != 0) {
            clearLetter(expected);
        }
        EXPECT_EQ(edited.letters[static_cast<std::size_t>(glyph)], expected);
    }
}

// Both ends are included, so codesFrom(1, 128) gives all 128 codes. If first is above last the
// result is empty.
std::vector<int> codesFrom(int first, int last)
{
    std::vector<int> codes;
    for (int code = first; code <= last; ++code) {
        codes.push_back(code);
    }
    return codes;
}

// Mostly strings in which a separator is also a character. A # without digits is the character
// itself, so "!-#" runs from 33 to 35. In "+--" the first dash makes the range and the second is
// its end, which gives 43 to 45. A comma always separates items, so the comma glyph has to be
// written as #44.
INSTANTIATE_TEST_SUITE_P(
    , GlyphSelectionTest,
    ::testing::Values(SelectionCase{"Character", "A", {65}},
                      SelectionCase{"CharacterRange", "a-c", {97, 98, 99}},
                      SelectionCase{"RangeOfOne", "x-x", {120}}, SelectionCase{"Code", "#1", {1}},
                      SelectionCase{"CommaAndDash", "#44,#45", {44, 45}},
                      SelectionCase{"DashAlone", "-", {45}}, SelectionCase{"HashAlone", "#", {35}},
                      SelectionCase{"RangeOfPunctuation", "!-#", {33, 34, 35}},
                      SelectionCase{"RangeEndingWithTheDash", "+--", {43, 44, 45}},
                      SelectionCase{"CodeRange", "#126-#128", {126, 127, 128}},
                      // Code page 850: the last glyph, code 128, is C cedilla.
                      SelectionCase{"CedillaIsTheLastGlyph", "\xC3\x87", {128}},
                      SelectionCase{"NamedTwice", "A,A,#65", {65}},
                      SelectionCase{"Mixed", "#2,B,y-z", {2, 66, 121, 122}},
                      SelectionCase{"All", "all", codesFrom(1, 128)}),
    CaseName{});

// --- edit ---------------------------------------------------------------------

struct EditCase {
    const char* name;
    // Passed to the tool as separate arguments after GLYPHS, in this order.
    std::vector<std::string> ops;
    // Called once for each changed glyph with its index, not its code.
    std::function<void(Ttipofont1&, int)> expected;  // the same change, through the core
};

// Each case states the same change twice, as command line ops and as calls into the core, and the
// saved font must agree with the second.
class EditTest : public GlyphCommandTest, public ::testing::WithParamInterface<EditCase> {};

// Checks the result in the file, the warning for the absent glyph, and the backup that the save
// leaves.
TEST_P(EditTest, SavesTheGlyphsChangedInOrderAndKeepsTheOldFileAsBackup)
{
    const Ttipofont1 original = textFont();
    const std::string fontPath = font(original);
    const auto before = readFileBytes(fontPath);
    // Three present glyphs of widths 5, 6 and 1, and one absent code. The one absent glyph is also
    // what makes the warning below use the singular.
    std::vector<std::string> args{"edit", fontPath, "A-C,#1"};
    args.insert(args.end(), GetParam().ops.begin(), GetParam().ops.end());
    const ToolRun result = run(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    // #1 is absent in this font.
    EXPECT_EQ(result.err,
              "quillfax-font: warning: skipped 1 absent glyph of \"" + fontPath + "\"\n");

    Ttipofont1 expected = original;
    // Indexes of A, B and C. Index 0, code 1, is left out because the tool skips absent glyphs and
    // does not create them.
    for (const int glyph : {64, 65, 66}) {
        GetParam().expected(expected, glyph);
    }
    // The font in memory is first put into the form it has after a save and a load, because
    // loadFont() returns a font that has been through a file.
    EXPECT_EQ(loadFont(fontPath), test::asSavedAndLoaded(expected));
    // The backup must be the old file byte for byte, not the old font written out again.
    EXPECT_EQ(readFileBytes(fontPath + ".bak"), before);
    EXPECT_EQ(folder(), (std::set<std::string>{"font.ff", "font.ff.bak"}));
}

// Every case runs on glyphs of widths 5, 6 and 1, so width=1 cuts A and B but leaves C as it is,
// and width=9 and width=255 widen all three.
INSTANTIATE_TEST_SUITE_P(
    , EditTest,
    ::testing::Values(
        EditCase{"Shift",
                 {"shift=1,-1"},
                 [](Ttipofont1& f, int g) { shiftLetter(glyphAt(f, g), 1, -1); }},
        EditCase{
            "Roll", {"roll=-1,2"}, [](Ttipofont1& f, int g) { rollLetter(glyphAt(f, g), -1, 2); }},
        EditCase{"FlipH",
                 {"flip=h"},
                 [](Ttipofont1& f, int g) { flipLetter(glyphAt(f, g), FlipAxis::LeftRight); }},
        EditCase{"FlipV",
                 {"flip=v"},
                 [](Ttipofont1& f, int g) { flipLetter(glyphAt(f, g), FlipAxis::TopBottom); }},
        EditCase{"SwapInks",
                 {"inks=2,1,3"},
                 [](Ttipofont1& f, int g) {
                     // Position stands for the old ink and value for the new one: ink 1 becomes 2,
                     // ink 2 becomes 1 and ink 3 stays. The background is not in the list.
                     const std::array<std::uint8_t, 3> swapped{2, 1, 3};
                     remapInks(glyphAt(f, g), swapped);
                 }},
        EditCase{"Clear", {"clear"}, [](Ttipofont1& f, int g) { clearLetter(glyphAt(f, g)); }},
        EditCase{"Wider", {"width=9"}, [](Ttipofont1& f, int g) { setGlyphWidth(f, g, 9); }},
        EditCase{"Narrower", {"width=1"}, [](Ttipofont1& f, int g) { setGlyphWidth(f, g, 1); }},
        EditCase{"Widest", {"width=255"}, [](Ttipofont1& f, int g) { setGlyphWidth(f, g, 255); }},
        // In order: widened first, the shift has room to the right.
        EditCase{"WidenThenShift",
                 {"width=8", "shift=3,0"},
                 [](Ttipofont1& f, int g) {
                     setGlyphWidth(f, g, 8);
                     shiftLetter(glyphAt(f, g), 3, 0);
                 }},
        EditCase{"ShiftThenWiden",
                 {"shift=3,0", "width=8"},
                 [](Ttipofont1& f, int g) {
                     // The reverse order of the case above, with another result. A is still 5
                     // columns wide when it moves by 3, so only its first two columns have a place
                     // to go, columns 3 and 4. Widening to 8 afterwards comes too late for the
                     // rest.
                     shiftLetter(glyphAt(f, g), 3, 0);
                     setGlyphWidth(f, g, 8);
                 }}),
    CaseName{});

// Width 0 removes a glyph. The loaded glyph must equal a default TLetter, so no height or pixels
// may remain from the old one.
TEST_F(GlyphCommandTest, EditToWidthZeroLeavesTheGlyphsAbsentInTheSavedFile)
{
    const std::string fontPath = font(textFont());
    // A and B are present, so removing them is an ordinary change that is saved without a warning.
    runQuietly({"edit", fontPath, "A-B", "width=0"});
    const Ttipofont1 edited = loadFont(fontPath);
    EXPECT_EQ(edited.letters[64], TLetter{});
    EXPECT_EQ(edited.letters[65], TLetter{});
    // C lies just after the range and must come through unchanged.
    EXPECT_EQ(edited.letters[66], textFont().letters[66]);
}

// The tool has to compare the result with the original and not merely count the ops it ran:
// inks=1,2,3 maps each ink to itself, and roll=0,0 moves nothing. Without that check the save
// would replace a useful backup with a copy of the same font.
TEST_F(GlyphCommandTest, EditThatChangesNothingDoesNotSave)
{
    const std::string fontPath = font(textFont());
    const auto before = readFileBytes(fontPath);
    // Absent glyphs only, and ops that give the same glyph back.
    for (const std::vector<std::string>& ops :
         {std::vector<std::string>{"#1-#32", "clear"}, {"A", "inks=1,2,3"}, {"all", "roll=0,0"}}) {
        SCOPED_TRACE(ops.front());
        std::vector<std::string> args{"edit", fontPath};
        args.insert(args.end(), ops.begin(), ops.end());
        const ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // Searched for and not compared whole, since a warning about skipped glyphs may stand
        // beside it: #1-#32 names only absent glyphs, and "all" includes those 32.
        EXPECT_NE(result.err.find("quillfax-font: warning: no glyph changed, so \"" + fontPath +
                                  "\" was not saved\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(readFileBytes(fontPath), before);
        // No font.ff.bak, which shows that the font was not saved, even with equal bytes.
        EXPECT_EQ(folder(), (std::set<std::string>{"font.ff"}));
    }
}

// Codes 1 to 32 are absent in textFont(), so "all" skips 32 and the message takes the plural. The
// other 96 glyphs are still flipped, and skipping does not make the command fail.
TEST_F(GlyphCommandTest, EditCountsTheAbsentGlyphsItSkips)
{
    const std::string fontPath = font(textFont());
    const ToolRun result = run({"edit", fontPath, "all", "flip=h"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err,
              "quillfax-font: warning: skipped 32 absent glyphs of \"" + fontPath + "\"\n");
}

// --- writing commands that fail leave the font alone --------------------------

struct FailureCase {
    const char* name;
    std::vector<std::string> args;  // "@NAME" is the file NAME of the folder
    std::string message;            // the start of the message after "quillfax-font: "
};

// The commands here are well formed, so they pass the command line checks and fail only once the
// tool works with the files.
class WritingFailureTest : public GlyphCommandTest,
                           public ::testing::WithParamInterface<FailureCase> {};

// Each case finds the same four files in the folder and uses those it needs, so the checks
// afterwards can be the same for all.
TEST_P(WritingFailureTest, ExitsWith1AndChangesNoFile)
{
    test::writeFontFile(path("font.ff"), textFont());
    // Height 9 against the 4 of font.ff, for the cases where copy and restore must refuse.
    test::writeFontFile(path("tall.ff"), test::makeUniformFont(9, 2));
    // The single row "65,A,x": a valid code with a width that is no number.
    writeFileBytes(path("bad.csv"), std::vector<std::uint8_t>{'6', '5', ',', 'A', ',', 'x', '\n'});
    writeFileBytes(path("damaged.ff"), test::randomBytes(300, 4));
    const std::set<std::string> before = folder();
    const auto fontBytes = readFileBytes(path("font.ff"));

    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        // An argument is taken as a file name by its first character, so no other argument in this
        // table may begin with "@".
        args.push_back(arg[0] == '@' ? path(arg.substr(1)) : arg);
    }
    const ToolRun result = run(args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("quillfax-font: " + GetParam().message, 0), 0u) << result.err;
    EXPECT_EQ(readFileBytes(path("font.ff")), fontBytes);
    // The listing must not change at all: no backup of font.ff, and no file created under the
    // missing name none.ff or none.csv.
    EXPECT_EQ(folder(), before);
}

// The messages with a path in them stop at its opening quote, since the path of the scratch folder
// differs from run to run. MessagesNameBothFontsAndTheBackup checks some of them in full.
INSTANTIATE_TEST_SUITE_P(
    , WritingFailureTest,
    ::testing::Values(
        FailureCase{"EditAMissingFont", {"edit", "@none.ff", "A", "clear"}, "Cannot open file \""},
        FailureCase{"EditADamagedFont", {"edit", "@damaged.ff", "A", "clear"}, ""},
        FailureCase{"CopyBetweenHeights",
                    {"copy", "@tall.ff", "@font.ff", "A"},
                    "Cannot copy glyphs from \""},
        FailureCase{"CopyFromADamagedFont", {"copy", "@damaged.ff", "@font.ff", "A"}, ""},
        FailureCase{
            "CopyFromAMissingFont", {"copy", "@none.ff", "@font.ff", "A"}, "Cannot open file \""},
        FailureCase{"RestoreWithoutBackup", {"restore", "@font.ff", "A"}, "Cannot restore \""},
        FailureCase{"RestoreFromAnotherHeight",
                    {"restore", "@font.ff", "A", "--from", "@tall.ff"},
                    "Cannot restore glyphs from \""},
        FailureCase{"WidthsFromABadTable",
                    {"widths", "@font.ff", "--set", "@bad.csv"},
                    "Cannot read the widths in \""},
        FailureCase{"WidthsFromAMissingTable",
                    {"widths", "@font.ff", "--set", "@none.csv"},
                    "Cannot open file \""}),
    CaseName{});

// Checks whole messages, with paths and heights, where the table above compares only their start.
TEST_F(GlyphCommandTest, MessagesNameBothFontsAndTheBackup)
{
    const std::string fontPath = font(textFont());
    const std::string tall = font(test::makeUniformFont(9, 2), "tall.ff");
    ToolRun result = run({"copy", tall, fontPath, "A"});
    EXPECT_EQ(result.err, "quillfax-font: Cannot copy glyphs from \"" + tall +
                              "\" (height 9) into \"" + fontPath +
                              "\" (height 4): the heights differ\n");
    result = run({"restore", fontPath, "A"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: Cannot restore \"" + fontPath +
                              "\": there is no backup \"" + fontPath + ".bak\"\n");
    // A backup named with --from is reported with the same words as the default one, but under the
    // name the user gave.
    result = run({"restore", fontPath, "A", "--from", path("old.ff")});
    EXPECT_EQ(result.err, "quillfax-font: Cannot restore \"" + fontPath +
                              "\": there is no backup \"" + path("old.ff") + "\"\n");
}

// A backup that is there but is no font file is named for what it is.
TEST_F(GlyphCommandTest, RestoreSaysWhatABackupThatIsNoFileIs)
{
    const std::string fontPath = font(textFont());
    const std::string backup = fontPath + ".bak";
    // Each entry pairs an action that puts something other than a regular file at the backup's
    // path with the words the message must use for it.
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
        {[&] { ASSERT_EQ(::mkfifo(backup.c_str(), 0600), 0); }, "a FIFO"},
        {[&] { std::filesystem::create_directory(backup); }, "a folder"},
        {[&] { ASSERT_EQ(::mknod(backup.c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0); },
         "a character device"},
        {[&] { std::filesystem::create_symlink(backup, backup); },
         "a symbolic link that leads round in a loop"},
    };
    const ByteBuffer before = test::readFileBytes(fontPath);
    for (const auto& [make, kind] : cases) {
        SCOPED_TRACE(kind);
        // Clears the path for the next kind, as mkfifo and the other calls fail on a name that
        // exists. In the first round there is nothing to remove, which is no error. A symbolic
        // link is removed itself and not followed.
        std::filesystem::remove(backup);
        make();
        // The kind has to be found out before the backup is read: a plain open of a FIFO for
        // reading waits until something opens it for writing, so the command would hang here.
        const ToolRun result = run({"restore", fontPath, "A"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "quillfax-font: Cannot restore \"" + fontPath + "\": its backup \"" +
                                  backup + "\" is " + kind + ", not a font file\n");
        EXPECT_EQ(test::readFileBytes(fontPath), before);
    }
    std::filesystem::remove(backup);
}

// --- copy ---------------------------------------------------------------------

TEST_F(GlyphCommandTest, CopyPutsTheGlyphsIntoTheSameSlots)
{
    // The same height as textFont(), without which the copy would be refused, but other widths and
    // pixels.
    const Ttipofont1 from = test::makeUniformFont(4, 6);
    const Ttipofont1 into = textFont();
    const std::string fromPath = font(from, "from.ff");
    const std::string intoPath = font(into);
    runQuietly({"copy", fromPath, intoPath, "#2,a-c"});

    Ttipofont1 expected = into;
    // Indexes of #2 and a-c. Code 2 is absent in the target, so this also shows that a copy can
    // add a glyph, where edit would skip it.
    for (const int glyph : {1, 96, 97, 98}) {
        putGlyph(expected, glyph, from.letters[static_cast<std::size_t>(glyph)]);
    }
    EXPECT_EQ(loadFont(intoPath), test::asSavedAndLoaded(expected));
    // The source is only read and must be the same font afterwards.
    EXPECT_EQ(loadFont(fromPath), from);
    EXPECT_TRUE(fs::exists(intoPath + ".bak"));
}

TEST_F(GlyphCommandTest, CopyToPutsTheGlyphsIntoConsecutiveSlotsInTheOrderNamed)
{
    const Ttipofont1 from = test::makeUniformFont(4, 6);
    const Ttipofont1 into = textFont();
    const std::string intoPath = font(into);
    // Four glyphs from code 125 end at 125 + 4 - 1 = 128, the last slot that exists. The list is
    // out of code order on purpose of the check: sorting it would put a first instead of c.
    runQuietly({"copy", font(from, "from.ff"), intoPath, "c,a-b,#128", "--to", "#125"});

    Ttipofont1 expected = into;
    putGlyph(expected, 124, from.letters[98]);
    putGlyph(expected, 125, from.letters[96]);
    putGlyph(expected, 126, from.letters[97]);
    putGlyph(expected, 127, from.letters[127]);
    EXPECT_EQ(loadFont(intoPath), test::asSavedAndLoaded(expected));
}

TEST_F(GlyphCommandTest, CopyOfAbsentGlyphsEmptiesTheirTargets)
{
    // Source codes 1 to 3 go to A, B and C, which are all present before the copy. An absent
    // source glyph is copied as absent and not skipped, and it causes no warning, unlike in edit.
    const Ttipofont1 into = textFont();
    const std::string intoPath = font(into);
    // Only glyphs 0 and 2 are present in the source.
    runQuietly(
        {"copy", font(test::makeFont(4, {3, 0, 5}), "from.ff"), intoPath, "#1-#3", "--to=A"});
    const Ttipofont1 copied = loadFont(intoPath);
    EXPECT_EQ(copied.letters[64].width, 3);
    EXPECT_EQ(copied.letters[65], TLetter{});
    // The glyph and the width table both record absence, so both have to be emptied.
    EXPECT_EQ(copied.widths[65], 0);
    EXPECT_EQ(copied.letters[66].width, 5);
    // D comes right after the three targets and must not be touched.
    EXPECT_EQ(copied.letters[67], into.letters[67]);
}

TEST_F(GlyphCommandTest, CopyWithinOneFontTakesTheGlyphsAsTheyWere)
{
    const Ttipofont1 original = textFont();
    const std::string fontPath = font(original);
    // Overlapping slots: B gets A's glyph, C gets B's old one.
    runQuietly({"copy", fontPath, fontPath, "A-B", "--to", "B"});
    const Ttipofont1 copied = loadFont(fontPath);
    EXPECT_EQ(copied.letters[65], original.letters[64]);
    // The copy has to take its glyphs from the font as it was before the first write. Copying slot
    // by slot in place would put A into B and then that same A into C.
    EXPECT_EQ(copied.letters[66], original.letters[65]);
}

// --- restore ------------------------------------------------------------------

TEST_F(GlyphCommandTest, RestoreTwiceGivesBackTheFontBeforeTheFirstRestore)
{
    const Ttipofont1 original = textFont();
    const std::string fontPath = font(original);
    // Both ops apply to all of A-Z; restoring only half of the range then shows that restore keeps
    // to the glyphs it is given.
    runQuietly({"edit", fontPath, "A-Z", "flip=h", "width=2"});
    const auto edited = readFileBytes(fontPath);

    runQuietly({"restore", fontPath, "A-M"});
    Ttipofont1 halfRestored = loadFont(fontPath);
    for (int glyph = 64; glyph < 90; ++glyph) {
        SCOPED_TRACE(glyph);
        // A-M are codes 65 to 77, so indexes 64 to 76 are restored. N-Z must still differ from the
        // original, which is why the comparison is tested against a flag and not simply expected
        // to hold.
        const bool restored = glyph < 77;
        EXPECT_EQ(halfRestored.letters[static_cast<std::size_t>(glyph)] ==
                      original.letters[static_cast<std::size_t>(glyph)],
                  restored);
    }
    // A restore saves like any other command, so the backup is now the font as it stood just
    // before it. The first restore has thereby become something the second can undo.
    EXPECT_EQ(readFileBytes(fontPath + ".bak"), edited);

    runQuietly({"restore", fontPath, "A-M"});
    // Takes A-M back from the new backup. N-Z were the same in both files, so the whole font
    // equals the edited one again, byte for byte.
    EXPECT_EQ(readFileBytes(fontPath), edited);
    const ToolRun diff = run({"diff", fontPath, fontPath + ".bak"});
    EXPECT_EQ(diff.exitCode, 1) << "the backup is the half-restored font";
    // The edited font exists only in memory by now, so it is written out under its own name for
    // diff to read.
    writeFileBytes(path("edited.ff"), edited);
    EXPECT_EQ(run({"diff", path("edited.ff"), fontPath}).exitCode, 0);
}

// The save keeps the backup beside the file a link leads to; restore looks there.
TEST_F(GlyphCommandTest, RestoreOfALinkedFontFindsTheBackupOfTheLinkedFile)
{
    const Ttipofont1 original = textFont();
    const std::string target = font(original, "real.ff");
    fs::create_symlink(target, path("link.ff"));
    // The save must replace the file the link leads to. Replacing the link would leave real.ff as
    // it was and put an ordinary file in the link's place.
    runQuietly({"edit", path("link.ff"), "A", "clear"});
    ASSERT_TRUE(fs::is_symlink(path("link.ff")));
    ASSERT_TRUE(fs::exists(target + ".bak"));
    // Without --from the backup's name comes from the linked file, real.ff.bak. No link.ff.bak
    // exists, so looking beside the link would fail.
    runQuietly({"restore", path("link.ff"), "A"});
    EXPECT_EQ(loadFont(target).letters[64], original.letters[64]);
    EXPECT_EQ(folder(), (std::set<std::string>{"real.ff", "real.ff.bak", "link.ff"}));
}

TEST_F(GlyphCommandTest, RestoreFromANamedBackup)
{
    const Ttipofont1 original = textFont();
    const std::string fontPath = font(original);
    font(original, "keep.ff");
    runQuietly({"edit", fontPath, "!-Z", "clear"});
    // The inks op finds nothing but background in cleared glyphs, so it is width=1 that changes
    // them and causes the save. That save pushes the original out of font.ff.bak and leaves
    // keep.ff as the only file that still has it.
    runQuietly({"edit", fontPath, "!-Z", "inks=3,3,3", "width=1"});  // the .bak is cleared now
    // "all" includes codes 1 to 32, which are absent in both fonts, and restoring those must cause
    // no warning.
    runQuietly({"restore", fontPath, "all", "--from", path("keep.ff")});
    EXPECT_EQ(loadFont(fontPath), loadFont(path("keep.ff")));
}

// --- widths -------------------------------------------------------------------

TEST_F(GlyphCommandTest, WidthsPrintsAQuotedCsvOfThePresentGlyphs)
{
    std::vector<int> widths(128, 0);
    for (const int code : {10, 32, 34, 44, 65, 128}) {
        // Gives each code a known width from 1 to 9: code 10 gets 10 % 9 + 1 = 2, and code 44 gets
        // 44 % 9 + 1 = 9.
        widths[static_cast<std::size_t>(code - 1)] = code % 9 + 1;
    }
    const ToolRun result = run({"widths", font(test::makeFont(2, widths))});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Code 10 has no printable character, so its field is empty. The space, the quote and the
    // comma are quoted, and the quote inside its field is doubled. Code 128 is written in UTF-8.
    EXPECT_EQ(result.out, "code,char,width\n"
                          "10,,2\n"
                          "32,\" \",6\n"
                          "34,\"\"\"\",8\n"
                          "44,\",\",9\n"
                          "65,A,3\n"
                          "128,\xC3\x87,3\n");
}

// What widths prints must be accepted by widths --set, with its header and its quoted space, quote
// and comma. Each width read is the one the glyph already has, so nothing is saved.
TEST_F(GlyphCommandTest, WidthsReadBackChangesNothing)
{
    const std::string fontPath = font(textFont());
    const auto before = readFileBytes(fontPath);
    const ToolRun table = run({"widths", fontPath});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    writeFileBytes(path("w.csv"), std::vector<std::uint8_t>(table.out.begin(), table.out.end()));

    const ToolRun result = run({"widths", fontPath, "--set", path("w.csv")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "quillfax-font: warning: no glyph changed, so \"" + fontPath + "\" was not saved\n");
    EXPECT_EQ(readFileBytes(fontPath), before);
    EXPECT_EQ(folder(), (std::set<std::string>{"font.ff", "w.csv"}));
}

struct WidthTableCase {
    const char* name;
    std::string csv;
    std::vector<std::pair<int, int>> widths;  // code, width after
    // The text between "warning: " and the name of the font. If it is empty, standard error must
    // be empty too.
    std::string warning;
};

class WidthsSetTest : public GlyphCommandTest,
                      public ::testing::WithParamInterface<WidthTableCase> {};

// Applies the table through the tool and the listed widths through the core, then compares the two
// fonts.
TEST_P(WidthsSetTest, GivesTheListedGlyphsTheirWidths)
{
    const Ttipofont1 original = textFont();
    const std::string fontPath = font(original);
    writeFileBytes(path("w.csv"),
                   std::vector<std::uint8_t>(GetParam().csv.begin(), GetParam().csv.end()));
    const ToolRun result = run({"widths", fontPath, "--set", path("w.csv")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              GetParam().warning.empty()
                  ? ""
                  : "quillfax-font: warning: " + GetParam().warning + " of \"" + fontPath + "\"\n");
    Ttipofont1 expected = original;
    for (const auto& [code, width] : GetParam().widths) {
        // The table gives codes and setGlyphWidth takes an index.
        setGlyphWidth(expected, code - 1, width);
    }
    EXPECT_EQ(loadFont(fontPath), test::asSavedAndLoaded(expected));
}

// Forms of the table that must be accepted. In ByteOrderMark the literal is split after \xBF
// because the c of "code" is a hex digit and would otherwise be read as part of the escape. In
// WidestAndAbsent codes 1 and 2 are not in the expected list: setting a width does not create an
// absent glyph, it is skipped with a warning.
INSTANTIATE_TEST_SUITE_P(
    , WidthsSetTest,
    ::testing::Values(
        WidthTableCase{"WithHeader", "code,char,width\n65,A,9\n66,B,0\n", {{65, 9}, {66, 0}}, ""},
        WidthTableCase{"WithoutHeader", "65,A,9\n", {{65, 9}}, ""},
        // The code decides; the char column may say anything.
        WidthTableCase{"CharColumnIgnored", "65,Z,1\n90,,12\n", {{65, 1}, {90, 12}}, ""},
        WidthTableCase{"QuotedChars",
                       "34,\"\"\"\",2\n44,\",\",3\n45,\" - \",4\n",
                       {{34, 2}, {44, 3}, {45, 4}},
                       ""},
        WidthTableCase{
            "CrLfAndNoLastNewline", "code,char,width\r\n65,A,9\r\n66,B,2", {{65, 9}, {66, 2}}, ""},
        WidthTableCase{"ByteOrderMark",
                       "\xEF\xBB\xBF"
                       "code,char,width\n65,A,9\n",
                       {{65, 9}},
                       ""},
        WidthTableCase{"BlankLinesAndSpaces", "\n 65 ,A, 9\n\n", {{65, 9}}, ""},
        WidthTableCase{
            "WidestAndAbsent", "128,,255\n1,,4\n2,,4\n", {{128, 255}}, "skipped 2 absent glyphs"}),
    CaseName{});

struct BadTableCase {
    const char* name;
    std::string csv;
    std::string problem;  // after "line N: "
};

class BadWidthTableTest : public GlyphCommandTest,
                          public ::testing::WithParamInterface<BadTableCase> {};

// Several tables have valid rows before the bad one, and none of these may take effect: the whole
// table must be read before the font is changed.
TEST_P(BadWidthTableTest, NamesTheLineAndChangesNothing)
{
    const std::string fontPath = font(textFont());
    const auto before = readFileBytes(fontPath);
    writeFileBytes(path("w.csv"),
                   std::vector<std::uint8_t>(GetParam().csv.begin(), GetParam().csv.end()));
    const ToolRun result = run({"widths", fontPath, "--set", path("w.csv")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "quillfax-font: Cannot read the widths in \"" + path("w.csv") +
                              "\": " + GetParam().problem + "\n");
    EXPECT_EQ(readFileBytes(fontPath), before);
    EXPECT_EQ(folder(), (std::set<std::string>{"font.ff", "w.csv"}));
}

INSTANTIATE_TEST_SUITE_P(
    , BadWidthTableTest,
    ::testing::Values(BadTableCase{"WidthNotANumber", "code,char,width\n65,A,9\n66,B,x\n",
                                   "line 3: the width \"x\" is not 0 to 255"},
                      BadTableCase{"WidthTooLarge", "65,A,256\n",
                                   "line 1: the width \"256\" is not 0 to 255"},
                      BadTableCase{"CodeZero", "0,,5\n", "line 1: the code \"0\" is not 1 to 128"},
                      BadTableCase{"CodeTooLarge", "code,char,width\n129,,5\n",
                                   "line 2: the code \"129\" is not 1 to 128"},
                      BadTableCase{"AnotherHeader", "Code,Char,Width\n65,A,5\n",
                                   "line 1: the code \"Code\" is not 1 to 128"},
                      BadTableCase{"TwoFields", "65,A,5\n66,7\n",
                                   "line 2: it has 2 fields, not the three of code,char,width"},
                      BadTableCase{"FourFields", "65,A,5,1\n",
                                   "line 1: it has 4 fields, not the three of code,char,width"},
                      BadTableCase{"UnquotedComma", "44,,,5\n",
                                   "line 1: it has 4 fields, not the three of code,char,width"},
                      BadTableCase{"OpenQuote", "34,\"\"\",5\n",
                                   "line 1: a quoted field is not closed where it should be"},
                      BadTableCase{"ListedTwice", "65,A,5\n66,B,5\n65,A,6\n",
                                   "line 3: code 65 is listed on line 1 already"}),
    CaseName{});

// --- diff ---------------------------------------------------------------------

TEST_F(GlyphCommandTest, DiffOfAFontAndItsResaveFindsNothing)
{
    Ttipofont1 font1 = textFont();
    font1.maxWidth = 40;  // above the widest glyph: kept by the save
    const std::string fontPath = font(font1);
    // A byte copy made before the resave, so that diff has both states to compare.
    writeFileBytes(path("copy.ff"), readFileBytes(fontPath));
    runQuietly({"resave", fontPath});
    // Equal fonts give 0 and no output at all, and --png then writes no file.
    const ToolRun result = run({"diff", path("copy.ff"), fontPath, "--png", path("d.png")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists(path("d.png"))) << "no picture of nothing";
}

TEST_F(GlyphCommandTest, DiffPrintsALinePerDifference)
{
    Ttipofont1 a = textFont();
    Ttipofont1 b = a;
    setGlyphWidth(b, 64, 7);       // A: wider, the new columns background
    setGlyphWidth(b, 65, 1);       // B: narrower
    // Flipping the lowest bit turns 0 into 1 and 2 into 3 or back, so the pixel changes whatever
    // it was and stays within 0 to 3.
    b.letters[66].pixels[0] ^= 1;  // C: one pixel
    b.letters[67] = TLetter{};     // D: gone
    // Goes with the line above: the width table must agree with the emptied glyph.
    b.widths[67] = 0;
    putGlyph(b, 9, a.letters[64]);   // code 10: new, no printable character
    putGlyph(b, 31, a.letters[64]);  // the space: new
    b.maxWidth = 30;

    const ToolRun result = run({"diff", font(a, "a.ff"), font(b, "b.ff")});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err, "");
    // Counts the inked pixels of a glyph of a from column width on, those that narrowing cuts off.
    // Lost background does not count as a difference.
    const auto pixelsOff = [&](int glyph, int width) {
        int count = 0;
        const TLetter& l = a.letters[static_cast<std::size_t>(glyph)];
        for (int y = 0; y < l.height; ++y) {
            for (int x = width; x < l.width; ++x) {
                count += l.pixels[pixelIndex(l.width, x, y)] != 0 ? 1 : 0;
            }
        }
        return count;
    };
    // Makes sure that the plural "pixels differ" expected below is right for this pattern; a count
    // of 1 would be printed as "1 pixel differs".
    ASSERT_GT(pixelsOff(65, 1), 1);
    // The maximum width comes first, then the glyphs by code. A is wider only by background
    // columns, so its line has no pixel count. Codes 10 and 32 are shown without a character.
    EXPECT_EQ(result.out, "max width: " + std::to_string(a.maxWidth) +
                              " -> 30\n"
                              "#10: absent -> present\n"
                              "#32: absent -> present\n"
                              "#65 A: width 5 -> 7\n"
                              "#66 B: width 6 -> 1, " +
                              std::to_string(pixelsOff(65, 1)) +
                              " pixels differ\n"
                              "#67 C: 1 pixel differs\n"
                              "#68 D: present -> absent\n");
}

TEST_F(GlyphCommandTest, DiffOfFontsOfDifferentHeights)
{
    const ToolRun result = run(
        {"diff", font(test::makeFont(2, {0, 3}), "a.ff"), font(test::makeFont(3, {0, 3}), "b.ff")});
    // Differing heights count as a difference and not as an error, whereas copy and restore refuse
    // them.
    EXPECT_EQ(result.exitCode, 1);
    // The third row of glyph 1 (pattern values 3 2 1) is new.
    EXPECT_EQ(result.out, "height: 2 -> 3\n#2: height 2 -> 3, 3 pixels differ\n");
}

// A script must be able to tell "the fonts differ" (1) from "could not compare" (2). The last case
// has fonts that differ and a picture that cannot be written, and the error must win.
TEST_F(GlyphCommandTest, DiffExitsWith2OnAnyError)
{
    const std::string good = font(textFont());
    writeFileBytes(path("damaged.ff"), test::randomBytes(300, 2));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"diff", good, path("none.ff")},
          {"diff", path("damaged.ff"), good},
          {"diff", good, font(test::makeFont(2, {1}), "other.ff"), "--png",
           path("no-such-folder/d.png")}}) {
        SCOPED_TRACE(args[2]);
        const ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err.rfind("quillfax-font: ", 0), 0u);
    }
}

TEST_F(GlyphCommandTest, DiffDrawsTheDifferingGlyphsAboveEachOther)
{
    Ttipofont1 a = test::makeFont(2, {0, 2, 3});
    Ttipofont1 b = a;
    // Set by hand so that exactly one pixel differs, the right one of the top row: 1 in A and 0 in
    // B.
    b.letters[1] = test::letterFromRows({"10", "00"});
    a.letters[1] = test::letterFromRows({"11", "00"});
    // Glyph 2 is present in A only, so B's half of its cell has nothing to draw.
    b.letters[2] = TLetter{};
    b.widths[2] = 0;
    const ToolRun result = run({"diff", font(a, "a.ff"), font(b, "b.ff"), "--png", path("d.png")});
    ASSERT_EQ(result.exitCode, 1) << result.err;

    const auto bytes = readFileBytes(path("d.png"));
    PngReader reader(bytes, path("d.png"), 1000, 1000);
    // Two cells of 3 columns (the widest glyph) with a gutter; A's 2 rows, a
    // gutter row and B's 2 rows; each font pixel a square of 5.
    ASSERT_EQ(reader.width(), (2 * 4 + 1) * 5);
    // The picture is 45 by 35. Counted in squares, glyph 1 has columns 1 to 3 and glyph 2 columns
    // 5 to 7, with gutters at 0, 4 and 8; A has rows 1 and 2 and B rows 4 and 5, with gutters at
    // 0, 3 and 6. The coordinates below are in these squares.
    ASSERT_EQ(reader.height(), (2 * 2 + 2 + 1) * 5);
    const std::array<std::uint32_t, 6> palette = {0x000000, 0x00FFFF, 0xB9D1EA, 0x0066CC, 0, 0};
    const MatchedPicture matched = reader.match(palette);
    // Reads the centre of a square, which lies inside any frame and so shows the font pixel's own
    // value. at(2, 4) reads picture pixel x 12, y 22.
    const auto at = [&](int x, int y) {
        return matched.picture.indices[static_cast<std::size_t>(y * 5 + 2) *
                                           static_cast<std::size_t>(reader.width()) +
                                       static_cast<std::size_t>(x * 5 + 2)];
    };
    // Reads the top left corner of a square, which is where a frame shows. frame(0, 0) lies in the
    // gutter and serves below as the sample of its grey.
    const auto frame = [&](int x, int y) {
        return matched.picture
            .indices[static_cast<std::size_t>(y * 5) * static_cast<std::size_t>(reader.width()) +
                     static_cast<std::size_t>(x * 5)];
    };
    // Glyph 1: A's row 0 is "11" above B's "10"; the right pixel is marked in both.
    EXPECT_EQ(at(1, 1), 1);
    EXPECT_EQ(at(2, 1), 1);
    EXPECT_EQ(at(1, 4), 1);
    EXPECT_EQ(at(2, 4), 0);
    EXPECT_EQ(frame(1, 1), at(1, 1)) << "an unchanged pixel is not framed";
    // The corner of the changed pixel differs from its centre, so the frame does not cover the
    // value it marks.
    EXPECT_NE(frame(2, 1), at(2, 1));
    EXPECT_EQ(frame(2, 1), frame(2, 4)) << "the changed pixel is framed in A and in B";
    // The column past glyph 1's width is grey, as is all of glyph 2 in B.
    EXPECT_EQ(at(3, 1), frame(0, 0));
    // The same glyph is drawn in A's half, so the grey below it comes from its absence in B and
    // not from the cell.
    EXPECT_NE(at(5, 1), frame(0, 0));
    EXPECT_EQ(at(5, 4), frame(0, 0));
}

// --- preview --colours --------------------------------------------------------

TEST_F(GlyphCommandTest, PreviewTakesTheGivenColours)
{
    const Ttipofont1 previewFont = test::previewFont();
    const std::string fontPath = font(previewFont);
    struct Case {
        std::string colours;
        // In the order of the option: the background, then inks 1 to 3.
        std::array<std::uint32_t, 4> rgb;
    };
    // The first case leaves the option out and expects the default colours. The second mixes upper
    // and lower case and puts a # before one colour, all of which must be accepted.
    for (const Case& c :
         {Case{"", kEditorPreviewColours},
          Case{"102030,FFFFFF,aaaaaa,#555555", {0x102030, 0xFFFFFF, 0xAAAAAA, 0x555555}}}) {
        SCOPED_TRACE(c.colours);
        std::vector<std::string> args{"preview", fontPath, "Ab?", path("p.png")};
        if (!c.colours.empty()) {
            args.insert(args.end(), {"--colours", c.colours});
        }
        const ToolRun result = run(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::u32string text = U"Ab?";
        // Compares the whole PNG with one made in this process by the same renderer and encoder at
        // scale 1. This shows that the option's colours arrive in the right order; it does not
        // test the drawing itself.
        EXPECT_EQ(readFileBytes(path("p.png")),
                  encodePreviewPng(renderPreview(previewFont, text, 1), c.rgb));
    }
}

}  // namespace
}  // namespace quillfax
