#include "app/quillfax-font/FontTool.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/exchange/Preview.h"
#include "app/exchange/SheetPng.h"
#include "app/quillfax-font/FontJson.h"
#include "base/BoundedRead.h"
#include "base/SafeSave.h"
#include "base/UserError.h"
#include "font/Bdf.h"
#include "font/FontFile.h"
#include "pack/Fab.h"
#include "pack/Madspack.h"

namespace quillfax {
namespace {

constexpr const char* kProgram = "quillfax-font";

constexpr const char* kUsage =
    "Usage: quillfax-font COMMAND ARGUMENTS\n"
    "Check, dump and rewrite FF font files (MADSPACK 2.0 containers), exchange\n"
    "them with other editors as BDF and PNG, and preview text.\n"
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
    "  export FILE OUT.bdf\n"
    "                   write the font as a BDF of 2 bits per pixel (a greymap that\n"
    "                   FontForge and gbdfed open with all four pixel values): one\n"
    "                   glyph per present glyph, ENCODING its character code (glyph\n"
    "                   index + 1), DWIDTH its width, full cells, FONT_ASCENT the\n"
    "                   font height and FONT_DESCENT 0\n"
    "  export FILE OUT.png\n"
    "                   write the font as a glyph sheet (below)\n"
    "  import IN.bdf FILE\n"
    "                   read a BDF of 1 or 2 bits per pixel and write it to the font\n"
    "                   file FILE as Save And Compress does (a previous FILE is kept\n"
    "                   as FILE.bak; FILE need not exist). Each glyph's BBX is placed\n"
    "                   in a cell DWIDTH wide and FONT_ASCENT + FONT_DESCENT high;\n"
    "                   ENCODING 1 to 128 become glyphs 0 to 127, other glyphs are\n"
    "                   skipped with a warning. A set pixel of a 1-bit BDF becomes\n"
    "                   pixel value 1 (ink 1, aqua); 2-bit values stay as they are.\n"
    "                   What a font file cannot hold is an error naming the glyph;\n"
    "                   an input that cannot be read changes nothing\n"
    "  import IN.png FILE\n"
    "                   read a glyph sheet and write it to FILE as above\n"
    "  preview FILE TEXT OUT.png [--scale N]\n"
    "                   draw TEXT (UTF-8) with the font in the editor's colours: each\n"
    "                   character is the glyph of its code page 850 code minus one,\n"
    "                   glyphs side by side by their widths; a character without a\n"
    "                   present glyph is an orange box of the max width, and counted\n"
    "                   in a warning. The picture is (sum of the widths) x N wide\n"
    "                   and height x N high; N is 1 to 32, 1 by default\n"
    "\n"
    "The format of export and import follows the extension, .bdf or .png, in\n"
    "either case. A glyph sheet is an indexed-colour PNG of 16 x 9 cells, each\n"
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
    "\n"
    "Exit status: 0 on success, 1 when the command failed, 2 on a usage error.\n";

using Args = std::span<const std::string>;

struct Command {
    const char* name;
    std::size_t argumentCount;
    void (*run)(Args, std::ostream& out, std::ostream& err, FileSystem& fs);
    // What is wrong with the arguments beyond their count, "" when nothing.
    std::string (*usageProblem)(Args) = nullptr;
    // A "--NAME VALUE" option: its value, or the default, follows the arguments.
    const char* option = nullptr;
    const char* optionDefault = nullptr;
};

std::size_t presentGlyphCount(const Ttipofont1& font)
{
    return static_cast<std::size_t>(std::count_if(font.letters.begin(), font.letters.end(),
                                                  [](const TLetter& l) { return l.present != 0; }));
}

void runInfo(Args args, std::ostream& out, std::ostream&, FileSystem& fs)
{
    const std::string& fileName = args[0];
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

void runDump(Args args, std::ostream& out, std::ostream&, FileSystem& fs)
{
    out << fontToJson(openFontFile(args[0], fs).font);
}

void printWarning(std::ostream& err, const std::string& message)
{
    err << kProgram << ": warning: " << message << '\n';
}

void runResave(Args args, std::ostream&, std::ostream& err, FileSystem& fs)
{
    const std::string& fileName = args[0];
    LoadedFont loaded = openFontFile(fileName, fs);
    saveFontFile(fileName, loaded.font, loaded.unpacked, fs,
                 [&err](const std::string& message) { printWarning(err, message); });
}

void runUnpack(Args args, std::ostream&, std::ostream&, FileSystem& fs)
{
    const ByteBuffer unpacked = readFontFileData(args[0], fs);
    writeOutputFile(args[1], unpacked, fs);
}

void runPack(Args args, std::ostream&, std::ostream& err, FileSystem& fs)
{
    const std::string& inName = args[0];
    const std::string& fileName = args[1];
    const std::optional<std::vector<std::uint8_t>> read =
        readAtMost(inName, kFabOutputCap, fs, ReadFrom::FileOrStream);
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
    writeContainer(fileName, input, fs,
                   [&err](const std::string& message) { printWarning(err, message); });
}

// --- exchange with other programs -------------------------------------------

enum class Exchange { Bdf, Png, Unknown };

Exchange exchangeFormatOf(const std::string& fileName)
{
    const std::size_t dot = fileName.find_last_of("./");
    if (dot == std::string::npos || fileName[dot] != '.') {
        return Exchange::Unknown;
    }
    std::string extension = fileName.substr(dot + 1);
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

std::string exportUsageProblem(Args args) { return formatProblem("export", args[1]); }
std::string importUsageProblem(Args args) { return formatProblem("import", args[0]); }

std::optional<int> previewScale(const std::string& text)
{
    int scale = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
    if (error != std::errc{} || end != text.data() + text.size() || scale < 1 ||
        scale > kMaxPreviewScale) {
        return std::nullopt;
    }
    return scale;
}

std::string previewUsageProblem(Args args)
{
    if (args[1].empty()) {
        return "the preview TEXT is empty";
    }
    if (!decodeUtf8(args[1])) {
        return "the preview TEXT is not valid UTF-8";
    }
    if (!previewScale(args[3])) {
        return "--scale takes a whole number from 1 to 32, not \"" + args[3] + "\"";
    }
    return "";
}

// The font's family name in a BDF: the file name without folder and extension.
std::string familyNameOf(const std::string& fileName)
{
    const std::size_t slash = fileName.find_last_of('/');
    std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

std::vector<std::uint8_t> readImportFile(const std::string& fileName, std::size_t maxBytes,
                                         FileSystem& fs)
{
    std::optional<std::vector<std::uint8_t>> bytes =
        readAtMost(fileName, maxBytes, fs, ReadFrom::FileOrStream);
    if (!bytes) {
        throw importError(fileName,
                          "it is larger than " + std::to_string(maxBytes >> 20) +
                              " MiB, far more than any font of 128 glyphs needs",
                          ErrorKind::TooLarge);
    }
    return std::move(*bytes);
}

void runExport(Args args, std::ostream&, std::ostream&, FileSystem& fs)
{
    const Ttipofont1 font = openFontFile(args[0], fs).font;
    if (exchangeFormatOf(args[1]) == Exchange::Bdf) {
        const std::string text = writeBdf(font, familyNameOf(args[0]));
        writeOutputFile(args[1],
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                        fs);
    } else {
        writeOutputFile(args[1], encodeSheetPng(font), fs);
    }
}

void runImport(Args args, std::ostream&, std::ostream& err, FileSystem& fs)
{
    const std::string& inName = args[0];
    const std::string& fileName = args[1];
    Ttipofont1 font;
    if (exchangeFormatOf(inName) == Exchange::Bdf) {
        const std::vector<std::uint8_t> bytes = readImportFile(inName, kBdfMaxFileSize, fs);
        BdfImport imported = readBdf(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), inName);
        if (imported.skippedGlyphs > 0) {
            printWarning(err, "skipped " + std::to_string(imported.skippedGlyphs) +
                                  (imported.skippedGlyphs == 1 ? " glyph" : " glyphs") + " of \"" +
                                  inName + "\" whose ENCODING is not 1 to 128");
        }
        font = std::move(imported.font);
    } else {
        font = decodeSheetPng(readImportFile(inName, kSheetPngMaxFileSize, fs), inName);
    }
    ByteBuffer unpacked;
    try {
        saveFontFile(fileName, font, unpacked, fs,
                     [&err](const std::string& message) { printWarning(err, message); });
    } catch (const UserError& error) {
        // A font the FF layout cannot hold is refused before any file is touched.
        if (error.kind() == ErrorKind::TooLarge) {
            throw importError(inName, error.what(), ErrorKind::TooLarge);
        }
        throw;
    }
}

void runPreview(Args args, std::ostream&, std::ostream& err, FileSystem& fs)
{
    const Ttipofont1 font = openFontFile(args[0], fs).font;
    const Preview preview = renderPreview(font, *decodeUtf8(args[1]), *previewScale(args[3]));
    if (preview.missingCharacters > 0) {
        printWarning(err,
                     std::to_string(preview.missingCharacters) +
                         (preview.missingCharacters == 1 ? " character has" : " characters have") +
                         " no glyph in \"" + args[0] + "\" and " +
                         (preview.missingCharacters == 1 ? "is" : "are") + " drawn as a box");
    }
    writeOutputFile(args[2], encodePreviewPng(preview), fs);
}

constexpr Command kCommands[] = {
    {"info", 1, runInfo},
    {"dump", 1, runDump},
    {"resave", 1, runResave},
    {"unpack", 2, runUnpack},
    {"pack", 2, runPack},
    {"export", 2, runExport, exportUsageProblem},
    {"import", 2, runImport, importUsageProblem},
    {"preview", 3, runPreview, previewUsageProblem, "--scale", "1"},
};

int usageError(std::ostream& err, const std::string& problem)
{
    err << kProgram << ": " << problem << "\n\n" << kUsage;
    return kExitUsage;
}

bool isHelpOption(const std::string& arg) { return arg == "-h" || arg == "--help"; }
bool isVersionOption(const std::string& arg) { return arg == "--version"; }

struct TakenOption {
    bool valueMissing = false;
    std::optional<std::string> value;  // the last one given
};

// Removes every "--NAME VALUE" and "--NAME=VALUE" from `args`.
TakenOption takeOption(std::vector<std::string>& args, const std::string& name)
{
    TakenOption taken;
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] == name) {
            if (i + 1 == args.size()) {
                return {true, std::nullopt};
            }
            taken.value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        } else if (args[i].rfind(name + "=", 0) == 0) {
            taken.value = args[i].substr(name.size() + 1);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return taken;
}

}  // namespace

int runFontTool(Args args, std::ostream& out, std::ostream& err, FileSystem& fs)
{
    if (std::any_of(args.begin(), args.end(), isHelpOption)) {
        out << kUsage;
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
    std::vector<std::string> commandArgs(args.begin() + 1, args.end());
    std::string optionValue;
    if (command->option != nullptr) {
        const TakenOption taken = takeOption(commandArgs, command->option);
        if (taken.valueMissing) {
            return usageError(err, std::string(command->option) + " needs a value");
        }
        optionValue = taken.value.value_or(command->optionDefault);
    }
    if (commandArgs.size() != command->argumentCount) {
        return usageError(err, std::string(command->name) + " takes " +
                                   std::to_string(command->argumentCount) +
                                   (command->argumentCount == 1 ? " argument" : " arguments") +
                                   ", " + std::to_string(commandArgs.size()) + " given");
    }
    if (command->option != nullptr) {
        commandArgs.push_back(optionValue);
    }
    if (command->usageProblem != nullptr) {
        const std::string problem = command->usageProblem(commandArgs);
        if (!problem.empty()) {
            return usageError(err, problem);
        }
    }
    if (std::any_of(commandArgs.begin(), commandArgs.end(),
                    [](const std::string& a) { return a.empty(); })) {
        return usageError(err, "a file name is empty");
    }

    try {
        command->run(commandArgs, out, err, fs);
    } catch (const UserError& error) {
        err << kProgram << ": " << error.what() << '\n';
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": out of memory\n";
        return kExitFailure;
    } catch (const std::exception& error) {
        // A fault of this program rather than of the input; still no crash.
        err << kProgram << ": internal error: " << error.what() << '\n';
        return kExitFailure;
    }

    out.flush();
    if (!out) {
        err << kProgram << ": cannot write the output: " << kStreamWriteError << '\n';
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace quillfax
