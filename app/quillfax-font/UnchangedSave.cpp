/*
 * Compares what a save would write with what is there, and either warns or saves. A loaded font is
 * compared as a font, a newly made one by its encoded FF data, and data to pack byte by byte. The
 * last two take the save lock themselves before they look, while saveIfChanged relies on its
 * caller's lock.
 */
#include "app/quillfax-font/UnchangedSave.h"

#include <algorithm>
#include <memory>

#include "app/quillfax-font/ToolCommand.h"
#include "base/UserError.h"
#include "font/Ff.h"
#include "pack/Madspack.h"

namespace quillfax {

void saveIfChanged(const std::string& fileName, LoadedFont& loaded, const Ttipofont1& font,
                   std::ostream& err, FileSystem& fs, const SaveLock& held)
{
    // This works only if the caller edits a copy and leaves loaded.font as it was read.
    if (font == loaded.font) {
        printWarning(err, "no glyph changed, so \"" + fileName + "\" was not saved");
        return;
    }
    saveFontFile(
        fileName, font, loaded.unpacked, fs,
        [&err](const std::string& message) { printWarning(err, message); }, &held);
}

void saveMadeIfChanged(const std::string& fileName, const Ttipofont1& font, std::ostream& err,
                       FileSystem& fs)
{
    // First, so that a font the FF layout cannot hold is refused as it would be by the save.
    const ByteBuffer made = encodeFf(font);
    const std::unique_ptr<SaveLock> lock = lockForSaving(fileName, fs);
    if (fs.isFile(fileName)) {
        try {
            // Both sides go through encodeFf, so a file that merely lays out the same glyphs
            // differently counts as unchanged.
            if (encodeFf(openFontFile(fileName, fs).font) == made) {
                printWarning(err, "no glyph changed, so \"" + fileName + "\" was not saved");
                return;
            }
        } catch (const UserError&) {
            // Not a font file the save could write back: it is replaced, its backup kept.
        }
    }
    ByteBuffer unpacked;
    saveFontFile(
        fileName, font, unpacked, fs,
        [&err](const std::string& message) { printWarning(err, message); }, lock.get());
}

namespace {

// A missing or unreadable file gives false, not an error, so packIfChanged goes on to write it.
bool holdsUnpacked(const std::string& fileName, std::span<const std::uint8_t> unpacked,
                   FileSystem& fs)
{
    if (!fs.isFile(fileName)) {
        return false;
    }
    try {
        const ByteBuffer held = readFontFileData(fileName, fs);
        // The form of std::equal with both ends compares the lengths too, so data that is only the
        // beginning of the other does not match.
        return std::equal(held.begin(), held.end(), unpacked.begin(), unpacked.end());
    } catch (const UserError&) {
        return false;
    }
}

}  // namespace

void packIfChanged(const std::string& fileName, std::span<const std::uint8_t> unpacked,
                   const std::string& inName, std::ostream& err, FileSystem& fs)
{
    // Held in a local, so the early return and an exception let go of it as well.
    const std::unique_ptr<SaveLock> lock = lockForSaving(fileName, fs);
    if (holdsUnpacked(fileName, unpacked, fs)) {
        printWarning(err, "\"" + fileName + "\" holds the bytes of \"" + inName +
                              "\" already, so it was not saved");
        return;
    }
    writeContainer(
        fileName, unpacked, fs, [&err](const std::string& message) { printWarning(err, message); },
        lock.get());
}

}  // namespace quillfax
