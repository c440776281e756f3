/*
 * Turns the option texts of the exchange commands into ToolOptions and runs export, import and
 * preview with them. The take functions are reached through kOptions; each returns an empty string
 * when it accepts the value, otherwise the message, and writes to options.exchange only once the
 * whole value has passed. The usage problem functions look at the arguments alone and have to
 * accept them before the matching run function is called. What depends on the content of the input
 * is checked inside the run function, which then throws.
 */
#include "app/quillfax-font/ExchangeCommands.h"

#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

#include "app/quillfax-font/ToolOptions.h"
#include "app/quillfax-font/UnchangedSave.h"
#include "base/SafeSave.h"
#include "base/UserError.h"
#include "exchange/FontFormats.h"
#include "exchange/ImportError.h"
#include "exchange/ImportSource.h"
#include "exchange/Preview.h"
#include "font/FontFile.h"

namespace quillfax {

const char* const kExchangeCommandsHelp =
    "  export FILE OUT.bdf [--inks A,B,C]\n"
    "                   write the font as a BDF of 2 bits per pixel (a greymap that\n"
    "                   FontForge and gbdfed open with all four pixel values): one\n"
    "                   glyph per present glyph, ENCODING its character code (glyph\n"
    "                   index + 1), DWIDTH its width, full cells, FONT_ASCENT the\n"
    "                   font height, FONT_DESCENT 0 and the charset ISO8859-1, which\n"
    "                   FontForge keeps. Each pixel's grey level is the coverage\n"
    "                   level whose ink it is under --inks, so ink 1 is full black\n"
    "  export FILE OUT.png\n"
    "                   write the font as a glyph sheet (below)\n"
    "  import IN FONT [--size PX] [--face N] [--instance NAME] [--mono]\n"
    "                 [--overhang fit|clip|refuse] [--inks A,B,C]\n"
    "                   read a font of another program and write it to the font file\n"
    "                   FONT as Save And Compress does (a previous FONT is kept as\n"
    "                   FONT.bak; FONT need not exist). IN is told by its content: a\n"
    "                   BDF (1, 2, 4 or 8 bits a pixel), a PCF, a Windows .FON or\n"
    "                   .FNT, an OpenType bitmap font (.otb), a TrueType, OpenType,\n"
    "                   Type 1, WOFF, WOFF2 or .dfont outline font, a console font\n"
    "                   (PSF 1 or 2), a GNU Unifont .hex, any of them also\n"
    "                   gzip-compressed, or a glyph sheet (below).\n"
    "                   Glyph i is code i + 1 of Windows-1252: a Unicode font gives\n"
    "                   it the glyph of that character (code 128 is the euro sign),\n"
    "                   any other font its glyph of encoding i + 1. Codes without a\n"
    "                   glyph stay absent and are counted in a warning. An import in\n"
    "                   which no glyph lands, or whose glyphs are all blank, is an\n"
    "                   error, and FONT is left alone\n"
    "  preview FILE TEXT OUT.png [--scale N] [--colours C0,C1,C2,C3]\n"
    "                   draw TEXT (UTF-8) with the font in the editor's colours, or\n"
    "                   in the --colours given (the game's palette, say): each\n"
    "                   character is the glyph of its code page 850 code minus one,\n"
    "                   glyphs side by side by their widths; a character without a\n"
    "                   present glyph is an orange box of the max width, and counted\n"
    "                   in a warning. The picture is (sum of the widths) x N wide\n"
    "                   and height x N high; N is 1 to 32, 1 by default\n";

const char* const kGlyphSheetHelp =
    "The format of export follows the extension, .bdf or .png, in either case.\n"
    "A glyph sheet is an indexed-colour PNG of 16 x 9 cells, each\n"
    "max width x height pixels, with a grey gutter of one pixel around every cell.\n"
    "Cell k (column k % 16, row k / 16, counted from 0) holds the glyph of\n"
    "character code k, so \"A\" (code 65) is row 4, column 1; cells 0 and 129 to\n"
    "143 hold none. In the gutter row above each cell an orange run from the left\n"
    "is the glyph's width; the cell's columns right of it are grey. Colours: black\n"
    "background, aqua, pale blue and blue inks 1 to 3 (palette entries 0 to 5 with\n"
    "the grey and the orange). Import matches pixels by palette index while the\n"
    "palette is the sheet's, otherwise by exact colour, so a sheet saved as RGB or\n"
    "without its text chunks reads the same.\n";

const char* const kExchangeOptionsHelp =
    "  --scale N        the size of a font pixel in the preview, in picture pixels\n"
    "  --colours C0,C1,C2,C3\n"
    "                   the preview's background and inks 1 to 3 as RRGGBB in hex\n"
    "  --size PX        the pixel size to render an outline font at (FreeType's\n"
    "                   size of the em square), needed for outline fonts; in a file\n"
    "                   of several bitmap sizes, the one of pixel size PX (or, where\n"
    "                   none has it, of a cell PX pixels high)\n"
    "  --face N         the face of a collection (.ttc, .otc, .dfont) to import,\n"
    "                   counted from 0; the first without it, named in a message\n"
    "  --instance NAME  the named instance of a variable font to import, as Bold\n"
    "                   (case ignored); the default instance without it\n"
    "  --mono           render an outline font without anti-aliasing\n"
    "  --overhang fit   (the default) lose no ink: the font's rows run from the\n"
    "                   highest ink (at least the ascent) to the lowest (at least\n"
    "                   the descent), one baseline for all; a glyph with ink left of\n"
    "                   its origin or past its advance gets a cell wide enough for\n"
    "                   both, and the widened glyphs are named in a warning\n"
    "  --overhang clip  cells of advance x (ascent + descent); ink outside is cut\n"
    "                   and counted in a warning\n"
    "  --overhang refuse\n"
    "                   ink outside that cell is an error naming the glyph\n"
    "  --inks A,B,C     the inks (a permutation of 1, 2 and 3) of the coverage\n"
    "                   levels 1, 2 and 3 of 3; greys of 4 and 8 bits and anti-\n"
    "                   aliased outlines are quantised evenly to those levels. The\n"
    "                   default 3,2,1 makes full coverage ink 1, as a 1-bit pixel\n"
    "                   is. A glyph sheet keeps its inks; the options of import do\n"
    "                   not apply to it\n";

namespace {

// --- options ----------------------------------------------------------------

std::string takeScale(const std::string& value, ToolOptions& options)
{
    int scale = 0;
    // from_chars skips no leading space or plus sign and stops at the first character that does
    // not fit, so the test on end refuses trailing text: "4x" parses as 4 but stops before the x.
    // An empty value is an error, and 99999999999 is reported as out of range instead of wrapping.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
    if (error != std::errc{} || end != value.data() + value.size() || scale < 1 ||
        scale > kMaxPreviewScale) {
        return "--scale takes a whole number from 1 to 32, not \"" + value + "\"";
    }
    options.exchange.scale = scale;
    return "";
}

// RRGGBB, or #RRGGBB as pickers show it.
std::optional<std::uint32_t> hexColour(std::string_view text)
{
    // Just one # is dropped, so "##FF000" still fails: "#FF000" has six characters, but the parse
    // stops at the second #.
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    std::uint32_t rgb = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    // The length is tested apart from the parse because from_chars also accepts fewer digits:
    // "FFF" parses without error but has three characters. "0x12AB" has six, yet the parse ends at
    // the x, as from_chars knows no 0x prefix.
    if (text.size() != 6 || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return rgb;
}

// Cuts the value at its commas into exactly four colours. They are gathered in a local array, so a
// bad third colour leaves the options without the first two.
std::string takeColours(const std::string& value, ToolOptions& options)
{
    std::array<std::uint32_t, 4> colours{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::size_t comma = value.find(',', start);
        const bool last = i + 1 == colours.size();
        // A comma has to follow each of the first three items and none may follow the fourth.
        // "000000,FFFFFF,AAAAAA" fails at i = 2, where no comma is found though the item is not
        // the last; with five colours a comma turns up at i = 3, which is the last.
        if ((comma == std::string::npos) != last) {
            return "--colours takes four colours C0,C1,C2,C3 (background, inks 1 to 3), not \"" +
                   value + "\"";
        }
        // The view points into value and needs no copy. An empty item, as between two commas in a
        // row, is passed on and refused by hexColour for its length.
        const std::string_view item =
            std::string_view(value).substr(start, last ? std::string::npos : comma - start);
        const auto rgb = hexColour(item);
        if (!rgb) {
            return "--colours: \"" + std::string(item) + "\" is not a colour RRGGBB in hex";
        }
        colours[i] = *rgb;
        // After the last item comma is npos and the sum wraps to 0, which nothing reads because
        // the loop ends.
        start = comma + 1;
    }
    options.exchange.colours = colours;
    return "";
}

std::string takeSize(const std::string& value, ToolOptions& options)
{
    int size = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
    // The range test also catches what parses well but makes no sense, such as 0 or -5. The limit
    // in the message comes from the same constant as the test, so the two stay in step.
    if (error != std::errc{} || end != value.data() + value.size() || size < 1 ||
        size > kMaxImportSize) {
        return "--size takes a whole number of pixels from 1 to " + std::to_string(kMaxImportSize) +
               ", not \"" + value + "\"";
    }
    options.exchange.import.size = size;
    return "";
}

std::string takeFace(const std::string& value, ToolOptions& options)
{
    // Face 0 is valid, being the first, so the lower bound is 0 here while --scale and --size
    // start at 1.
    long face = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), face);
    if (error != std::errc{} || end != value.data() + value.size() || face < 0 ||
        face > kMaxImportFace) {
        return "--face takes the number of a face, from 0, not \"" + value + "\"";
    }
    options.exchange.import.face = face;
    return "";
}

std::string takeInstance(const std::string& value, ToolOptions& options)
{
    // An empty name can come from "--instance=", which is split into the option and an empty
    // value. Any other name is kept as typed, with no check here that a font has such an instance.
    if (value.empty()) {
        return "--instance takes the name of an instance, as Bold";
    }
    options.exchange.import.instance = value;
    return "";
}

// The one option here that takes no value, which the true in its kOptions entry marks. The text
// passed in is ignored.
std::string takeMono(const std::string&, ToolOptions& options)
{
    options.exchange.import.mono = true;
    return "";
}

std::string takeOverhang(const std::string& value, ToolOptions& options)
{
    // The words have to match exactly and in lower case; "Fit" gets the message.
    if (value == "fit") {
        options.exchange.import.overhang = Overhang::Fit;
    } else if (value == "clip") {
        options.exchange.import.overhang = Overhang::Clip;
    } else if (value == "refuse") {
        options.exchange.import.overhang = Overhang::Refuse;
    } else {
        return "--overhang takes fit, clip or refuse, not \"" + value + "\"";
    }
    return "";
}

std::string takeInks(const std::string& value, ToolOptions& options)
{
    // The same mapping serves both directions: import reads it from its options and runExport
    // hands it to exportFont.
    const std::optional<InkMapping> inks = parseInkMapping(value);
    if (!inks) {
        return "--inks takes the inks 1, 2 and 3 in some order, as 3,2,1, not \"" + value + "\"";
    }
    options.exchange.import.inks = *inks;
    return "";
}

// Ties each flag to the function that takes its value. A new option needs an entry here and also a
// place in the option list of each command that is to accept it.
constexpr ToolOption kOptions[] = {
    {"--scale", false, takeScale},       {"--colours", false, takeColours},
    {"--size", false, takeSize},         {"--face", false, takeFace},
    {"--instance", false, takeInstance}, {"--mono", true, takeMono},
    {"--overhang", false, takeOverhang}, {"--inks", false, takeInks},
};

// --- commands ---------------------------------------------------------------

std::string formatProblem(const std::string& command, const std::string& fileName)
{
    // An empty name gets the common message.
    if (fileName.empty() || exportFormatOf(fileName) != nullptr) {
        return "";
    }
    return command + " takes the format from the extension, " + exportExtensions() + ": \"" +
           fileName + "\"";
}

// The import's messages name its options by their flags.
ImportOptionNames flagNames()
{
    // Designated initialisers have to follow the order in which ImportOptionNames declares its
    // members, so a new name goes at the matching place.
    return {.size = "--size PX",
            .face = "--face N",
            .instance = "--instance NAME",
            .fit = "--overhang fit",
            .clip = "--overhang clip"};
}

}  // namespace

// The span stays valid after the return because kOptions has static storage.
std::span<const ToolOption> exchangeOptions() { return kOptions; }

std::string exportUsageProblem(ToolArgs args, const ToolOptions& options)
{
    const std::string problem = formatProblem("export", args[1]);
    const FontFormat* format = exportFormatOf(args[1]);
    // An empty OUT passes formatProblem, so an empty problem does not prove that a format was
    // found, and the pointer is tested before it is used. The empty name itself is left to the
    // caller's common check.
    if (problem.empty() && options.wasGiven("--inks") && format != nullptr && !format->takesInks) {
        return std::string("a ") + format->name +
               " keeps the inks as they are: --inks does not apply to it";
    }
    return problem;
}

std::string previewUsageProblem(ToolArgs args, const ToolOptions&)
{
    // This has to be told here: the caller's later check for empty arguments would call the TEXT a
    // file name.
    if (args[1].empty()) {
        return "the preview TEXT is empty";
    }
    if (!decodeUtf8(args[1])) {
        return "the preview TEXT is not valid UTF-8";
    }
    return "";
}

void runExport(ToolArgs args, const ToolOptions& options, std::ostream&, std::ostream&,
               FileSystem& fs)
{
    const Ttipofont1 font = openFontFile(args[0], fs).font;
    // The font is read and encoded in full before writeOutputFile is entered, so an input that
    // cannot be opened leaves an existing OUT alone.
    writeOutputFile(args[1], exportFont(font, args[0], args[1], {options.exchange.import.inks}),
                    fs);
}

void runImport(ToolArgs args, const ToolOptions& options, std::ostream&, std::ostream& err,
               FileSystem& fs)
{
    const std::string& inName = args[0];
    const std::string& fileName = args[1];
    const ImportSource source = ImportSource::open(inName, fs);
    // The format is judged from the start of the content and not from the name, which is why the
    // check below cannot be made before the file is open.
    const FontFormat& format = importFormatOf(source.start());
    // Any given option is refused for such a format, even one that repeats the default, as --inks
    // 3,2,1 does. The message names the first one in the list.
    if (!format.takesImportOptions && !options.given.empty()) {
        throw UsageMistake("\"" + inName + "\" is a " + format.name +
                           ", which keeps its inks and cells as they are: " +
                           options.given.front() + " does not apply to it");
    }
    // A copy, since options is const and the flag names still have to be filled in for the
    // messages.
    ImportOptions importOptions = options.exchange.import;
    importOptions.names = flagNames();
    const FontImport imported = importFont(source, inName, importOptions);
    // Only the save is wrapped; an error from importFont passes on as it is, and FONT has not been
    // touched by then.
    try {
        saveMadeIfChanged(fileName, imported.font, err, fs);
    } catch (const UserError& error) {
        // A font the FF layout cannot hold is refused before any file is touched.
        if (error.kind() == ErrorKind::TooLarge) {
            // The font came from the input, so a font too large to save is told as a problem of
            // that input, with the reason kept. Other errors are rethrown unchanged by the bare
            // throw below.
            throw importError(inName, error.what(), ErrorKind::TooLarge);
        }
        throw;
    }
    // Told once the font is saved: what the import took, left out or changed.
    for (const std::string& choice : imported.choices) {
        // Choices are plain information and go without the word warning that printWarning adds to
        // the notices. Both go to err, so they stay out of the command's regular output.
        err << kProgram << ": " << choice << '\n';
    }
    for (const std::string& notice : imported.notices) {
        printWarning(err, notice);
    }
}

void runPreview(ToolArgs args, const ToolOptions& options, std::ostream&, std::ostream& err,
                FileSystem& fs)
{
    const Ttipofont1 font = openFontFile(args[0], fs).font;
    // The decoded text is dereferenced without a test, so previewUsageProblem must have accepted
    // it before this runs.
    const Preview preview = renderPreview(font, *decodeUtf8(args[1]), options.exchange.scale);
    // A character without a glyph does not fail the command; the picture is still written. One
    // gives "1 character has no glyph in ... and is drawn as a box", two give "2 characters have
    // ... and are drawn as a box".
    if (preview.missingCharacters > 0) {
        printWarning(err,
                     std::to_string(preview.missingCharacters) +
                         (preview.missingCharacters == 1 ? " character has" : " characters have") +
                         " no glyph in \"" + args[0] + "\" and " +
                         (preview.missingCharacters == 1 ? "is" : "are") + " drawn as a box");
    }
    // The colours are replaced as a set of four or not at all. The warning above comes first, so
    // it is seen even when this write fails.
    writeOutputFile(
        args[2],
        encodePreviewPng(preview, options.exchange.colours.value_or(kEditorPreviewColours)), fs);
}

}  // namespace quillfax
