/*
 * Inspects font files and moves their data into and out of the packed container. info and dump
 * open the font and print to out, resave opens it and writes it back under a lock, and unpack and
 * pack deal in the container's plain bytes. No function here returns a status: a failure leaves as
 * a UserError, and coming back means success.
 */
#include "app/quillfax-font/FileCommands.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/quillfax-font/FontJson.h"
#include "app/quillfax-font/UnchangedSave.h"
#include "base/BoundedRead.h"
#include "base/SafeSave.h"
#include "base/UserError.h"
#include "font/FontFile.h"
#include "pack/Fab.h"
#include "pack/Madspack.h"

namespace quillfax {

const char* const kFileCommandsHelp =
    "  info FILE        check FILE as the editor's Open does and print the font\n"
    "                   height, max width, number of present glyphs, unpacked size\n"
    "                   and packed size (the file size less its 176-byte header)\n"
    "  dump FILE        print the decoded font as JSON\n"
    "  resave FILE      open FILE and save it again as the editor's Save And\n"
    "                   Compress does; the previous file is kept as FILE.bak\n"
    "  unpack FILE OUT  write the unpacked data of FILE to OUT, replacing OUT\n"
    "  pack IN FILE     pack the bytes of IN (at least 17) into the container\n"
    "                   FILE; the previous FILE is kept as FILE.bak\n";

namespace {

std::size_t presentGlyphCount(const Ttipofont1& font)
{
    // present is a number and not a bool, so whatever is not 0 counts as present.
    return static_cast<std::size_t>(std::count_if(font.letters.begin(), font.letters.end(),
                                                  [](const TLetter& l) { return l.present != 0; }));
}

}  // namespace

void runInfo(ToolArgs args, const ToolOptions&, std::ostream& out, std::ostream&, FileSystem& fs)
{
    const std::string& fileName = args[0];
    const LoadedFont loaded = openFontFile(fileName, fs);
    // The packed size is taken from the file as it is, so that bytes past the
    // end marker show up too; the open has already checked the header.
    const std::size_t packedSize =
        loaded.fileSize > kMadspackHeaderSize ? loaded.fileSize - kMadspackHeaderSize : 0;

    // The casts make the numbers come out as digits even where a field is a byte type, which a
    // stream would print as a character. A file of 1000 bytes shows a packed size of 824, the 176
    // bytes of the header taken off.
    out << "height: " << static_cast<int>(loaded.font.height) << '\n'
        << "max width: " << static_cast<int>(loaded.font.maxWidth) << '\n'
        << "present glyphs: " << presentGlyphCount(loaded.font) << '\n'
        << "unpacked size: " << loaded.unpacked.size() << '\n'
        << "packed size: " << packedSize << '\n';
}

void runDump(ToolArgs args, const ToolOptions&, std::ostream& out, std::ostream&, FileSystem& fs)
{
    out << fontToJson(openFontFile(args[0], fs).font);
}

void runResave(ToolArgs args, const ToolOptions&, std::ostream&, std::ostream& err, FileSystem& fs)
{
    const std::string& fileName = args[0];
    // Held from the read on, so that no other save between is lost.
    const std::unique_ptr<SaveLock> lock = lockForSaving(fileName, fs);
    LoadedFont loaded = openFontFile(fileName, fs);
    // The lock is only lent to the save: lock still owns it and lets go when the function returns,
    // after the file is written. Warnings raised by the save go to err and do not fail the
    // command.
    saveFontFile(
        fileName, loaded.font, loaded.unpacked, fs,
        [&err](const std::string& message) { printWarning(err, message); }, lock.get());
}

void runUnpack(ToolArgs args, const ToolOptions&, std::ostream&, std::ostream&, FileSystem& fs)
{
    // Everything is unpacked before OUT is opened for writing, so a container that cannot be read
    // leaves an old OUT in place.
    const ByteBuffer unpacked = readFontFileData(args[0], fs);
    writeOutputFile(args[1], unpacked, fs);
}

void runPack(ToolArgs args, const ToolOptions&, std::ostream&, std::ostream& err, FileSystem& fs)
{
    const std::string& inName = args[0];
    const std::string& fileName = args[1];
    // The cap is handed to the read itself, so too long an input is refused there and not after it
    // has all been taken into memory. IN may be a stream as well as a file, so its size need not
    // be known beforehand.
    const std::optional<std::vector<std::uint8_t>> read =
        readAtMost(inName, kFabOutputCap, fs, ReadFrom::FileOrStream);
    if (!read) {
        throw UserError(ErrorKind::TooLarge, "Cannot pack \"" + inName + "\": it holds more than " +
                                                 std::to_string(kFabOutputCap) +
                                                 " bytes, more than a font file can unpack to.");
    }
    const std::vector<std::uint8_t>& input = *read;
    // kFabMinInput itself is enough: 17 bytes pass and 16 are refused. FILE has not been touched
    // at this point.
    if (input.size() < kFabMinInput) {
        throw UserError(ErrorKind::TooSmall,
                        "Cannot pack \"" + inName + "\": it holds " + std::to_string(input.size()) +
                            " bytes, at least " + std::to_string(kFabMinInput) + " are needed.");
    }
    packIfChanged(fileName, input, inName, err, fs);
}

}  // namespace quillfax
