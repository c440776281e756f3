/*
 * Parses the command line, runs the one command it names and turns the outcome into an exit
 * status. runFontTool finds the command's row in kCommands, takes that row's options out of the
 * arguments, checks what is left and only then calls the run function, so usage errors come before
 * any file is opened. The run functions print results to out and warnings to err, and report
 * failure by throwing. A UsageMistake thrown during the run still ends as a usage error, while
 * other failures get the status set in the row.
 */
#include "app/quillfax-font/FontTool.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/quillfax-font/FontJson.h"
#include "app/quillfax-font/GlyphCommands.h"
#include "app/quillfax-font/GlyphSelection.h"
#include "app/quillfax-font/ToolOptions.h"
#include "app/quillfax-font/UnchangedSave.h"
#include "base/BoundedRead.h"
#include "base/SafeSave.h"
#include "base/UserError.h"
#include "exchange/Bdf.h"
#include "exchange/FontImport.h"
#include "exchange/ImportError.h"
#include "exchange/ImportSource.h"
#include "exchange/Preview.h"
#include "exchange/SheetPng.h"
#include "font/FontFile.h"
#include "pack/Fab.h"
#include "pack/Madspack.h"

namespace quillfax {
namespace {

// Starts the messages on err and the short usage line. The help texts below spell the name out
// themselves and do not follow a change made here.
constexpr const char* kProgram = "quillfax-font";

// The usage text runs from kUsageHead through the glyph commands to kUsageTail.
constexpr const char* kUsageHead =
    "Usage: quillfax-font COMMAND ARGUMENTS\n"
    "Check, dump and rewrite FF font files (MADSPACK 2.0 containers), exchange\n"
    "them with other editors as BDF and PNG, import the fonts of other programs,\n"
    "preview text, and edit, copy, restore and compare glyphs.\n"
    "\n"
    "Commands:\n"
    "  info FILE        check FILE as the editor's Open does and print the font\n"
    "                   height, max width, number of present glyphs, unpacked size\n"
    "                   and packed size (the file size less its 176-byte header)\n"
    "  dump FILE        print the decoded font as JSON\n"
    "  resave FILE      open FILE and save it again as the editor's Save And\n"
    "                   Compress does; the previous file is kept as FILE.bak\n"
    "  unpack FILE OUT  write the unpacked data of FILE to OUT, replacing OUT\n"
    "  pack IN FILE     pack the bytes of IN (at least 17) into the container\n"
    "                   FILE; the previous FILE is kept as FILE.bak\n"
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
    "                   BDF (1, 2, 4 or 8 bits a pixel), a PCF (also gzip-compressed),\n"
    "                   a Windows .FON or .FNT, an OpenType bitmap font (.otb), a\n"
    "                   TrueType or OpenType outline font, or a glyph sheet (below).\n"
    "                   Glyph i is code i + 1 of Windows-1252: a Unicode font gives\n"
    "                   it the glyph of that character (code 128 is the euro sign),\n"
    "                   any other font its glyph of encoding i + 1. Codes without a\n"
    "                   glyph stay absent and are counted in a warning. An import in\n"
    "                   which no glyph lands is an error, and FONT is left alone\n"
    "  preview FILE TEXT OUT.png [--scale N] [--colours C0,C1,C2,C3]\n"
    "                   draw TEXT (UTF-8) with the font in the editor's colours, or\n"
    "                   in the --colours given (the game's palette, say): each\n"
    "                   character is the glyph of its code page 850 code minus one,\n"
    "                   glyphs side by side by their widths; a character without a\n"
    "                   present glyph is an orange box of the max width, and counted\n"
    "                   in a warning. The picture is (sum of the widths) x N wide\n"
    "                   and height x N high; N is 1 to 32, 1 by default\n";

// Follows the glyph commands in the help. Nothing derives this text from kCommands, so a new
// option or exit status has to be written here by hand as well.
constexpr const char* kUsageTail =
    "\n"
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
    "without its text chunks reads the same.\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the program's name and version and exit\n"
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
    "                   not apply to it\n"
    "  --to GLYPH       copy: the first slot the glyphs go to (a character or #N)\n"
    "  --from BACKUP    restore: the backup to take the glyphs from\n"
    "  --set FILE.csv   widths: the table of widths to give the glyphs\n"
    "  --png OUT.png    diff: also draw the differing glyphs\n"
    "\n"
    "Exit status: 0 on success, 1 when the command failed, 2 on a usage error;\n"
    "diff exits with 0 when the fonts are the same, 1 when they differ and 2 on\n"
    "any error.\n"
    "\n"
    "Examples:\n"
    "  quillfax-font edit FONT.FF 'a-z,#128' flip=h inks=2,1,3\n"
    "  quillfax-font copy Old.FF New.FF A-Z --to '#66'\n"
    "  quillfax-font restore FONT.FF A-Z\n"
    "  quillfax-font widths FONT.FF > widths.csv\n"
    "  quillfax-font widths FONT.FF --set widths.csv\n"
    "  quillfax-font diff FONT.FF FONT.FF.bak --png changes.png\n"
    "  quillfax-font preview FONT.FF Hello hello.png --colours 000000,FFFFFF,AAAAAA,555555\n";

std::string usageText()
{
    // The first piece is made a std::string because two plain character pointers cannot be joined
    // with +.
    return std::string(kUsageHead) + kGlyphCommandsUsage + kUsageTail + "\n" + kGlyphSelectionUsage;
}

using Args = ToolArgs;

// A usage error found while the command runs, once the input has been seen.
class UsageMistake : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row of kCommands, from which runFontTool learns how to check and run a command. A row needs
// a name, a count and a run function; the rest have defaults. The rows are filled by position, so
// a later member can be set only when those before it are given too, as the row of edit does with
// its empty option list.
struct Command {
    const char* name;
    // Counted without the command's name and its options: "preview FONT.FF Hello out.png --scale
    // 2" has 3.
    std::size_t argumentCount;
    // Returns the exit status.
    int (*run)(Args, const ToolOptions&, std::ostream& out, std::ostream& err, FileSystem& fs);
    // What is wrong with the arguments beyond their count, "" when nothing.
    std::string (*usageProblem)(Args, const ToolOptions&) = nullptr;
    // The "--NAME VALUE" options the command takes.
    std::array<const char*, 6> options{};
    // argumentCount is the least; more may follow.
    bool moreArguments = false;
    // The exit status when the command fails.
    int failureStatus = kExitFailure;
};

std::size_t presentGlyphCount(const Ttipofont1& font)
{
    return static_cast<std::size_t>(std::count_if(font.letters.begin(), font.letters.end(),
                                                  [](const TLetter& l) { return l.present != 0; }));
}

void runInfo(Args args, const ToolOptions&, std::ostream& out, std::ostream&, FileSystem& fs)
{
    const std::string& fileName = args[0];
    // The two sizes printed below come from different sides of the container: fileSize is that of
    // the packed file, unpacked holds the data after unpacking. The packed size is tested before
    // the subtraction because an unsigned result below zero would wrap to a huge number.
    const LoadedFont loaded = openFontFile(fileName, fs);
    // The packed size is taken from the file as it is, so that bytes past the
    // end marker show up too; the open has already checked the header.
    const std::size_t packedSize =
        loaded.fileSize > kMadspackHeaderSize ? loaded.fileSize - kMadspackHeaderSize : 0;

    out << "height: " << static_cast<int>(loaded.font.height) << '\n'
        << "max width: " << static_cast<int>(loaded.font.maxWidth) << '\n'
        << "present glyphs: " << presentGlyphCount(loaded.font) << '\n'
        << "unpacked size: " << loaded.unpacked.size() << '\n'
        << "packed size: " << packedSize << '\n';
}

void runDump(Args args, const ToolOptions&, std::ostream& out, std::ostream&, FileSystem& fs)
{
    // The whole JSON text exists before any of it is printed, so a font that does not open leaves
    // out empty instead of half a document.
    out << fontToJson(openFontFile(args[0], fs).font);
}

// A warning leaves the exit status alone: the command goes on and can still succeed.
void printWarning(std::ostream& err, const std::string& message)
{
    err << kProgram << ": warning: " << message << '\n';
}

void runResave(Args args, const ToolOptions&, std::ostream&, std::ostream& err, FileSystem& fs)
{
    const std::string& fileName = args[0];
    // Held from the read on, so that no other save between is lost.
    const std::unique_ptr<SaveLock> lock = lockForSaving(fileName, fs);
    LoadedFont loaded = openFontFile(fileName, fs);
    // The unpacked bytes from the opening go along with the font, and the lambda gives the save a
    // way to warn through err without knowing the stream.
    saveFontFile(
        fileName, loaded.font, loaded.unpacked, fs,
        [&err](const std::string& message) { printWarning(err, message); }, lock.get());
}

void runUnpack(Args args, const ToolOptions&, std::ostream&, std::ostream&, FileSystem& fs)
{
    // Asks for the data and not for the font, so the bytes go to OUT as they were unpacked,
    // without a detour through Ttipofont1.
    const ByteBuffer unpacked = readFontFileData(args[0], fs);
    writeOutputFile(args[1], unpacked, fs);
}

void runPack(Args args, const ToolOptions&, std::ostream&, std::ostream& err, FileSystem& fs)
{
    const std::string& inName = args[0];
    const std::string& fileName = args[1];
    const std::optional<std::vector<std::uint8_t>> read =
        readAtMost(inName, kFabOutputCap, fs, ReadFrom::FileOrStream);
    // No value means that the input is over the cap. That is another case than an input without
    // bytes, which the size test below refuses as too small.
    if (!read) {
        throw UserError(ErrorKind::TooLarge, "Cannot pack \"" + inName + "\": it holds more than " +
                                                 std::to_string(kFabOutputCap) +
                                                 " bytes, more than a font file can unpack to.");
    }
    const std::vector<std::uint8_t>& input = *read;
    if (input.size() < kFabMinInput) {
        throw UserError(ErrorKind::TooSmall,
                        "Cannot pack \"" + inName + "\": it holds " + std::to_string(input.size()) +
                            " bytes, at least " + std::to_string(kFabMinInput) + " are needed.");
    }
    packIfChanged(fileName, input, inName, err, fs);
}

// --- exchange with other programs -------------------------------------------

enum class Exchange { Bdf, Png, Unknown };

Exchange exchangeFormatOf(const std::string& fileName)
{
    // Looks for a dot or a slash, whichever comes last, so that a dot in a folder name is not
    // taken for the start of an extension. "fonts.v1/sheet" stops at the slash and is Unknown;
    // "fonts.v1/sheet.PNG" stops at its last dot.
    const std::size_t dot = fileName.find_last_of("./");
    if (dot == std::string::npos || fileName[dot] != '.') {
        return Exchange::Unknown;
    }
    // A name that ends in its dot gives an empty extension here and ends up as Unknown.
    std::string extension = fileName.substr(dot + 1);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a byte above 127 has where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "bdf") {
        return Exchange::Bdf;
    }
    return extension == "png" ? Exchange::Png : Exchange::Unknown;
}

std::string formatProblem(const std::string& command, const std::string& fileName)
{
    // An empty name gets the common message.
    if (fileName.empty() || exchangeFormatOf(fileName) != Exchange::Unknown) {
        return "";
    }
    return command + " takes the format from the extension, .bdf or .png: \"" + fileName + "\"";
}

bool wasGiven(const ToolOptions& options, const std::string& name)
{
    // The parsed value cannot tell whether an option was typed: --inks 3,2,1 sets the very mapping
    // that stands by default. The list of given names can.
    return std::find(options.given.begin(), options.given.end(), name) != options.given.end();
}

std::string exportUsageProblem(Args args, const ToolOptions& options)
{
    const std::string problem = formatProblem("export", args[1]);
    // A wrong extension is told first, and the inks are looked at only for a name that passed. An
    // empty OUT is Unknown and not Png, so it goes through to the common check on empty names.
    if (problem.empty() && wasGiven(options, "--inks") &&
        exchangeFormatOf(args[1]) == Exchange::Png) {
        return "a glyph sheet keeps the inks as they are: --inks does not apply to it";
    }
    return problem;
}

std::string previewUsageProblem(Args args, const ToolOptions&)
{
    if (args[1].empty()) {
        return "the preview TEXT is empty";
    }
    // Decoding here is a test only and the result is dropped; runPreview decodes the text again.
    if (!decodeUtf8(args[1])) {
        return "the preview TEXT is not valid UTF-8";
    }
    return "";
}

// The font's family name in a BDF: the file name without folder and extension.
std::string familyNameOf(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    // A dot in front belongs to the name, so ".FF" stays whole. From "fonts/Old.v2.FF" the folder
    // and the last extension go and "Old.v2" is left.
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

void runExport(Args args, const ToolOptions& options, std::ostream&, std::ostream&, FileSystem& fs)
{
    const Ttipofont1 font = openFontFile(args[0], fs).font;
    // exportUsageProblem and the check on empty names have let through only .bdf and .png, so
    // whatever is not Bdf here is Png.
    if (exchangeFormatOf(args[1]) == Exchange::Bdf) {
        const std::string text = writeBdf(font, familyNameOf(args[0]), options.import.inks);
        // writeOutputFile is given bytes, so the characters of text are viewed as such without a
        // copy. text has to live until the call is over, which it does as a local.
        writeOutputFile(args[1],
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                        fs);
    } else {
        writeOutputFile(args[1], encodeSheetPng(font), fs);
    }
}

void runImport(Args args, const ToolOptions& options, std::ostream&, std::ostream& err,
               FileSystem& fs)
{
    const std::string& inName = args[0];
    const std::string& fileName = args[1];
    const ImportSource source = ImportSource::open(inName, fs);
    // Whether IN is a glyph sheet shows in its content, so this cannot be told along with the
    // other usage errors before the run. Throwing a UsageMistake still gives it their form and
    // exit status.
    if (isGlyphSheetFile(source.start()) && !options.given.empty()) {
        throw UsageMistake("\"" + inName +
                           "\" is a glyph sheet, which keeps its inks and cells as they are: " +
                           options.given.front() + " does not apply to it");
    }
    // The import is complete before the save below begins, so one that fails leaves a previous
    // FONT as it was.
    const FontImport imported = importFont(source, inName, options.import);
    try {
        saveMadeIfChanged(fileName, imported.font, err, fs);
    } catch (const UserError& error) {
        // A font the FF layout cannot hold is refused before any file is touched.
        if (error.kind() == ErrorKind::TooLarge) {
            // The message is kept but tied to the input, because it is the imported font that does
            // not fit. Any other trouble with the save goes on unchanged.
            throw importError(inName, error.what(), ErrorKind::TooLarge);
        }
        throw;
    }
    // Told once the font is saved: what the import took, left out or changed.
    for (const std::string& choice : imported.choices) {
        err << kProgram << ": " << choice << '\n';
    }
    for (const std::string& notice : imported.notices) {
        printWarning(err, notice);
    }
}

void runPreview(Args args, const ToolOptions& options, std::ostream&, std::ostream& err,
                FileSystem& fs)
{
    const Ttipofont1 font = openFontFile(args[0], fs).font;
    // The dereference relies on previewUsageProblem, which has already refused a text that does
    // not decode.
    const Preview preview = renderPreview(font, *decodeUtf8(args[1]), options.scale);
    if (preview.missingCharacters > 0) {
        printWarning(err,
                     std::to_string(preview.missingCharacters) +
                         (preview.missingCharacters == 1 ? " character has" : " characters have") +
                         " no glyph in \"" + args[0] + "\" and " +
                         (preview.missingCharacters == 1 ? "is" : "are") + " drawn as a box");
    }
    writeOutputFile(args[2],
                    encodePreviewPng(preview, options.colours.value_or(kEditorPreviewColours)), fs);
}

// A command that has no exit status of its own: 0 when it returns.
template <void (*run)(Args, const ToolOptions&, std::ostream&, std::ostream&, FileSystem&)>
int succeeds(Args args, const ToolOptions& options, std::ostream& out, std::ostream& err,
             FileSystem& fs)
{
    // Failure is told by an exception, so coming back at all means success. Because run is a
    // template argument, succeeds<runInfo> is an ordinary function whose address fits
    // Command::run.
    run(args, options, out, err, fs);
    return kExitOk;
}

// The first argument has to equal a name here exactly, in lower case. The six options of import
// fill the array in Command, so a seventh needs a larger one. diff is not wrapped in succeeds
// because it returns a status of its own: 1 means that the fonts differ, so its failures take
// kExitUsage to stay apart from that.
constexpr Command kCommands[] = {
    {"info", 1, succeeds<runInfo>},
    {"dump", 1, succeeds<runDump>},
    {"resave", 1, succeeds<runResave>},
    {"unpack", 2, succeeds<runUnpack>},
    {"pack", 2, succeeds<runPack>},
    {"export", 2, succeeds<runExport>, exportUsageProblem, {"--inks"}},
    {"import",
     2,
     succeeds<runImport>,
     nullptr,
     {"--size", "--face", "--instance", "--mono", "--overhang", "--inks"}},
    {"preview", 3, succeeds<runPreview>, previewUsageProblem, {"--scale", "--colours"}},
    {"edit", 3, succeeds<runEdit>, editUsageProblem, {}, true},
    {"copy", 3, succeeds<runCopy>, copyUsageProblem, {"--to"}},
    {"restore", 2, succeeds<runRestore>, restoreUsageProblem, {"--from"}},
    {"widths", 1, succeeds<runWidths>, nullptr, {"--set"}},
    {"diff", 2, runDiff, nullptr, {"--png"}, false, kExitUsage},
};

// Whether a # may have made a shell comment of the GLYPHS of a command given
// too few arguments, and of what follows: GLYPHS is missing or stops short.
bool glyphsCutShort(const Command& command, const std::vector<std::string>& args)
{
    const std::string_view name = command.name;
    // copy has two font names before its GLYPHS and the others have one, so GLYPHS is at index 2
    // or 1 once the command's name is gone.
    const std::size_t at = name == "copy" ? 2 : 1;
    if (name != "edit" && name != "copy" && name != "restore") {
        return false;
    }
    // Typed without quotes, "restore FONT.FF #65" arrives as FONT.FF alone: one argument, not more
    // than at = 1, so a comment is suspected. The size has to be tested first, because args[at]
    // does not exist in that case.
    return args.size() <= at || stopsShort(args[at]);
}

int usageError(std::ostream& err, const std::string& problem)
{
    // The one line of usage and where the rest is: the whole help would scroll
    // the message itself off the terminal.
    err << kProgram << ": " << problem << "\n\nUsage: " << kProgram << " COMMAND ARGUMENTS\nRun \""
        << kProgram << " --help\" for the commands and options.\n";
    // Returning the status lets a caller print the message and leave in one statement.
    return kExitUsage;
}

bool isHelpOption(const std::string& arg) { return arg == "-h" || arg == "--help"; }
bool isVersionOption(const std::string& arg) { return arg == "--version"; }

// Tells three cases apart: valueMissing when the option stood last with nothing after it, an empty
// optional when it was not given, and otherwise its value. An empty text is a value too, so
// "--from=" counts as given.
struct TakenOption {
    bool valueMissing = false;
    std::optional<std::string> value;  // the last one given
};

// Removes every "--NAME VALUE" and "--NAME=VALUE" from `args`.
TakenOption takeOption(std::vector<std::string>& args, const std::string& name)
{
    TakenOption taken;
    // i moves on only when nothing was erased, since erasing brings the next argument to position
    // i. Moving on regardless would skip the second of two options in a row.
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] == name) {
            if (i + 1 == args.size()) {
                // Ends the scan at once; the caller reports the problem, so the arguments already
                // taken out no longer matter.
                return {true, std::nullopt};
            }
            // The next argument is the value whatever it looks like: in "--scale --colours" the
            // scale is "--colours", which is refused later when the value is parsed. A repeated
            // option overwrites the earlier value, so "--scale 2 --scale 3" gives 3.
            taken.value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        } else if (args[i].rfind(name + "=", 0) == 0) {
            // For "--scale=4" the name has 7 characters, and skipping one more for the = leaves
            // "4". The = is part of the comparison, so "--scaled" does not match --scale.
            taken.value = args[i].substr(name.size() + 1);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return taken;
}

// An argument left after the command's options were taken that looks like an
// option ("--szie") is a mistyped one, not a file name.
std::string unknownOption(const Command& command, const std::vector<std::string>& args)
{
    // More than two characters are asked for, so a bare "--" is not called an unknown option, and
    // neither is a name with a single dash.
    const auto option = std::find_if(args.begin(), args.end(), [](const std::string& a) {
        return a.size() > 2 && a.rfind("--", 0) == 0;
    });
    if (option == args.end()) {
        return "";
    }
    std::vector<std::string> names;
    // Places of the array that the row did not fill are null and have to be skipped, as no
    // std::string can be made from them.
    for (const char* name : command.options) {
        if (name != nullptr) {
            names.emplace_back(name);
        }
    }
    std::string takes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Puts " and " before the last name and ", " before those in between: three names come out
        // as "A, B and C", two as "A and B", and one stands alone.
        takes += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    // Cuts off a value given with =, so "--szie=12" is named as --szie. Without a = the find gives
    // npos and the whole argument is kept.
    const std::string name = option->substr(0, option->find('='));
    return std::string(command.name) + " has no option " + name +
           (names.empty()
                ? "; it takes none"
                : (names.size() == 1 ? "; its option is " : "; its options are ") + takes);
}

}  // namespace

// args starts with the command, without the program's own name. Whatever the command throws as a
// std::exception is turned into a message and a status here and does not reach the caller.
int runFontTool(Args args, std::ostream& out, std::ostream& err, FileSystem& fs)
{
    // Looked for first and at any place, so "import --help" works although its arguments are
    // missing. When both are given, help wins over --version.
    if (std::any_of(args.begin(), args.end(), isHelpOption)) {
        out << usageText();
        return kExitOk;
    }
    if (std::any_of(args.begin(), args.end(), isVersionOption)) {
        out << kProgram << ' ' << QUILLFAX_VERSION << '\n';
        return kExitOk;
    }
    if (args.empty()) {
        return usageError(err, "no command given");
    }
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&](const Command& c) { return args[0] == c.name; });
    if (command == std::end(kCommands)) {
        return usageError(err, "unknown command \"" + args[0] + "\"");
    }
    // A copy, because the options are taken out of it below. Skipping the first element is allowed
    // only because empty args have been turned away above.
    std::vector<std::string> commandArgs(args.begin() + 1, args.end());
    // The values are collected now and parsed later, so an unknown option or a wrong argument
    // count is reported before a bad value. They stand in the order of the command's option list,
    // not of the command line: with a bad --inks typed before a bad --size, import complains of
    // the size.
    std::vector<std::pair<std::string, std::string>> optionValues;
    for (const char* option : command->options) {
        if (option == nullptr) {
            continue;
        }
        if (isFlagOption(option)) {
            // std::remove only moves the arguments to be kept to the front and returns their new
            // end; the erase below drops the rest. A flag typed twice is recorded once.
            const auto given = std::remove(commandArgs.begin(), commandArgs.end(), option);
            if (given != commandArgs.end()) {
                optionValues.emplace_back(option, "");
            }
            commandArgs.erase(given, commandArgs.end());
            continue;
        }
        const TakenOption taken = takeOption(commandArgs, option);
        if (taken.valueMissing) {
            // The value of --to may be written as #N, which a shell can take for a comment when it
            // is not quoted, so this option gets the extra note. The string_view makes == compare
            // the characters; two plain pointers would compare addresses.
            const bool glyph = option == std::string_view("--to");
            return usageError(err, std::string(option) + " needs a value" +
                                       (glyph ? kShellCommentNote : ""));
        }
        if (taken.value) {
            optionValues.emplace_back(option, *taken.value);
        }
    }
    // Runs when the command's own options are gone, so what still starts with -- is not one of
    // them. It comes before the count, or "--szie 12" would be reported as two arguments too many.
    if (const std::string unknown = unknownOption(*command, commandArgs); !unknown.empty()) {
        return usageError(err, unknown);
    }
    const std::size_t count = command->argumentCount;
    if (commandArgs.size() < count || (commandArgs.size() > count && !command->moreArguments)) {
        // The note goes only with a shortage, as a shell comment can take arguments away but not
        // add them.
        const char* note = commandArgs.size() < count && glyphsCutShort(*command, commandArgs)
                               ? kShellCommentNote
                               : "";
        // "unpack FONT.FF" gives "unpack takes 2 arguments, 1 given"; a command that accepts more
        // says "at least" before its count.
        return usageError(err, std::string(command->name) + " takes " +
                                   (command->moreArguments ? "at least " : "") +
                                   std::to_string(count) +
                                   (count == 1 ? " argument" : " arguments") + ", " +
                                   std::to_string(commandArgs.size()) + " given" + note);
    }
    ToolOptions options;
    for (const auto& [name, value] : optionValues) {
        // The first value that is refused ends the run, and those after it are not looked at.
        const std::string problem = takeOptionValue(name, value, options);
        if (!problem.empty()) {
            return usageError(err, problem);
        }
    }
    if (command->usageProblem != nullptr) {
        // Called once the count is right and the options are parsed, so these functions may index
        // the required arguments without a test and may look at the options.
        const std::string problem = command->usageProblem(commandArgs, options);
        if (!problem.empty()) {
            return usageError(err, problem);
        }
    }
    // Comes after usageProblem so that a more fitting message goes first, as the one on an empty
    // preview TEXT. The arguments of all commands pass through here, so the run functions get no
    // empty ones.
    if (std::any_of(commandArgs.begin(), commandArgs.end(),
                    [](const std::string& a) { return a.empty(); })) {
        return usageError(err, "a file name is empty");
    }

    const int failed = command->failureStatus;
    int status = kExitOk;
    try {
        // The handlers below are tried in order and the first that fits is taken. UsageMistake and
        // std::bad_alloc both derive from std::exception, so they have to stand before it, or a
        // usage error would be printed as an internal one.
        status = command->run(commandArgs, options, out, err, fs);
    } catch (const UsageMistake& mistake) {
        return usageError(err, mistake.what());
    } catch (const UserError& error) {
        err << kProgram << ": " << error.what() << '\n';
        return failed;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": out of memory\n";
        return failed;
    } catch (const std::exception& error) {
        // A fault of this program rather than of the input; still no crash.
        err << kProgram << ": internal error: " << error.what() << '\n';
        return failed;
    }

    // Buffered output may fail only when it is flushed, as on a full disk, so the stream is judged
    // after this. Without it "dump FONT.FF > font.json" could report success over a file cut
    // short. The failure replaces the command's own status: diff then ends with its trouble status
    // even when the fonts are the same.
    out.flush();
    if (!out) {
        err << kProgram << ": cannot write the output: " << kStreamWriteError << '\n';
        return failed;
    }
    return status;
}

}  // namespace quillfax
