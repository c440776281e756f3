#include "app/quillfax-font/FontTool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/quillfax-font/FontJson.h"
#include "base/UserError.h"
#include "font/FontFile.h"
#include "pack/Fab.h"
#include "pack/Madspack.h"

namespace quillfax {
namespace {

constexpr const char* kProgram = "quillfax-font";

constexpr const char* kUsage =
    "Usage: quillfax-font COMMAND ARGUMENTS\n"
    "Check, dump and rewrite FF font files (MADSPACK 2.0 containers).\n"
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
    "\n"
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the program's name and version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the command failed, 2 on a usage error.\n";

using Args = std::span<const std::string>;

struct Command {
    const char* name;
    std::size_t argumentCount;
    void (*run)(Args, std::ostream& out, std::ostream& err, FileSystem& fs);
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
    writeFileReplacing(args[1], unpacked, fs);
}

void runPack(Args args, std::ostream&, std::ostream& err, FileSystem& fs)
{
    const std::string& inName = args[0];
    const std::string& fileName = args[1];
    // One byte more than a container may unpack to, to tell a file that is too large.
    const std::vector<std::uint8_t> input = fs.read(inName, kFabOutputCap + 1);
    if (input.size() < kFabMinInput) {
        throw UserError(ErrorKind::TooSmall,
                        "Cannot pack \"" + inName + "\": it holds " + std::to_string(input.size()) +
                            " bytes, at least " + std::to_string(kFabMinInput) + " are needed.");
    }
    if (input.size() > kFabOutputCap) {
        throw UserError(ErrorKind::TooLarge, "Cannot pack \"" + inName + "\": it holds more than " +
                                                 std::to_string(kFabOutputCap) +
                                                 " bytes, more than a font file can unpack to.");
    }
    writeContainer(fileName, input, fs,
                   [&err](const std::string& message) { printWarning(err, message); });
}

constexpr Command kCommands[] = {
    {"info", 1, runInfo},     {"dump", 1, runDump}, {"resave", 1, runResave},
    {"unpack", 2, runUnpack}, {"pack", 2, runPack},
};

int usageError(std::ostream& err, const std::string& problem)
{
    err << kProgram << ": " << problem << "\n\n" << kUsage;
    return kExitUsage;
}

bool isHelpOption(const std::string& arg) { return arg == "-h" || arg == "--help"; }
bool isVersionOption(const std::string& arg) { return arg == "--version"; }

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
    const Args commandArgs = args.subspan(1);
    if (commandArgs.size() != command->argumentCount) {
        return usageError(err, std::string(command->name) + " takes " +
                                   std::to_string(command->argumentCount) +
                                   (command->argumentCount == 1 ? " argument" : " arguments") +
                                   ", " + std::to_string(commandArgs.size()) + " given");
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
