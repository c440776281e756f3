/*
 * Opens two fonts, has them compared and prints the result a line at a time, drawing the differing
 * glyphs too when --png asks for it. The comparison's lines decide the exit status and its glyph
 * list decides whether there is a picture, so lines with no glyph behind them give status 1 and no
 * file.
 */
#include "app/quillfax-font/DiffCommand.h"

#include "app/quillfax-font/FontDiff.h"
#include "app/quillfax-font/ToolOptions.h"
#include "base/SafeSave.h"
#include "font/FontFile.h"

namespace quillfax {

const char* const kDiffCommandHelp =
    "  diff A B [--png OUT.png]\n"
    "                   print the differences of two fonts, a line each: the height,\n"
    "                   the max width and every glyph that differs (#65 A: width\n"
    "                   7 -> 8, 12 pixels differ); --png also draws the differing\n"
    "                   glyphs, A's above B's, changed pixels framed in orange (no\n"
    "                   picture is written when no glyph differs). Exit status 0\n"
    "                   when they are the same, 1 when they differ, 2 on trouble.\n"
    "                   Example: diff FONT.FF FONT.FF.bak\n";

const char* const kDiffOptionsHelp = "  --png OUT.png    diff: also draw the differing glyphs\n";

namespace {

std::string takePng(const std::string& value, ToolOptions& options)
{
    return takeFileName(value, options.diff.png);
}

constexpr ToolOption kOptions[] = {
    {"--png", false, takePng},
};

}  // namespace

std::span<const ToolOption> diffOptions() { return kOptions; }

int runDiff(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream&,
            FileSystem& fs)
{
    const Ttipofont1 a = openFontFile(args[0], fs).font;
    const Ttipofont1 b = openFontFile(args[1], fs).font;
    const FontDifferences differences = compareFonts(a, b);
    for (const std::string& line : differences.lines) {
        out << line << '\n';
    }
    // drawDifferences needs at least one glyph, so the emptiness test keeps its precondition. An
    // OUT.png left from an earlier run stays as it was when no glyph differs.
    if (!options.diff.png.empty() && !differences.glyphs.empty()) {
        writeOutputFile(options.diff.png,
                        encodeDifferencePng(drawDifferences(a, b, differences.glyphs)), fs);
    }
    // A change of height or max width alone also counts as a difference. Trouble leaves as an
    // exception before this point and gets the command's failure status from the caller.
    return differences.lines.empty() ? 0 : 1;
}

}  // namespace quillfax
