#include "app/quillfax-font/UnchangedSave.h"

#include <algorithm>

#include "base/UserError.h"
#include "font/Ff.h"

namespace quillfax {
namespace {

void warn(std::ostream& err, const std::string& message)
{
    err << "quillfax-font: warning: " << message << '\n';
}

}  // namespace

void saveIfChanged(const std::string& fileName, LoadedFont& loaded, const Ttipofont1& font,
                   std::ostream& err, FileSystem& fs)
{
    if (font == loaded.font) {
        warn(err, "no glyph changed, so \"" + fileName + "\" was not saved");
        return;
    }
    saveFontFile(fileName, font, loaded.unpacked, fs,
                 [&err](const std::string& message) { warn(err, message); });
}

void saveMadeIfChanged(const std::string& fileName, const Ttipofont1& font, std::ostream& err,
                       FileSystem& fs)
{
    // First, so that a font the FF layout cannot hold is refused as it would be by the save.
    const ByteBuffer made = encodeFf(font);
    if (fs.isFile(fileName)) {
        try {
            if (encodeFf(openFontFile(fileName, fs).font) == made) {
                warn(err, "no glyph changed, so \"" + fileName + "\" was not saved");
                return;
            }
        } catch (const UserError&) {
            // Not a font file the save could write back: it is replaced, its backup kept.
        }
    }
    ByteBuffer unpacked;
    saveFontFile(fileName, font, unpacked, fs,
                 [&err](const std::string& message) { warn(err, message); });
}

bool holdsUnpackedAlready(const std::string& fileName, std::span<const std::uint8_t> unpacked,
                          const std::string& inName, std::ostream& err, FileSystem& fs)
{
    if (!fs.isFile(fileName)) {
        return false;
    }
    try {
        const ByteBuffer held = readFontFileData(fileName, fs);
        if (!std::equal(held.begin(), held.end(), unpacked.begin(), unpacked.end())) {
            return false;
        }
    } catch (const UserError&) {
        return false;
    }
    warn(err,
         "\"" + fileName + "\" holds the bytes of \"" + inName + "\" already, so it was not saved");
    return true;
}

}  // namespace quillfax
