#include "font/FontFile.h"

#include <utility>

#include "base/UserError.h"
#include "font/Ff.h"
#include "pack/Madspack.h"

namespace quillfax {

namespace {

// Runs `read`, giving a Damaged error the name of the font file it was found in.
template <typename Read>
auto namingDamage(const std::string& fileName, Read&& read)
{
    try {
        return std::forward<Read>(read)();
    } catch (const UserError& e) {
        if (e.kind() == ErrorKind::Damaged) {
            throw UserError(ErrorKind::Damaged, damagedFontMessage(fileName, e.what()));
        }
        throw;
    }
}

}  // namespace

std::string damagedFontMessage(const std::string& fileName, const std::string& what)
{
    return "The font file \"" + fileName + "\" is damaged: " + what;
}

LoadedFont decodeFontFile(std::span<const std::uint8_t> file, const std::string& fileName)
{
    return namingDamage(fileName, [&] {
        LoadedFont loaded;
        loaded.unpacked = unpackContainer(file, fileName);
        loaded.fileSize = file.size();
        loaded.font = decodeFf(loaded.unpacked);
        return loaded;
    });
}

ByteBuffer readFontFileData(const std::string& fileName, FileSystem& fs)
{
    return namingDamage(fileName, [&] { return readContainer(fileName, fs); });
}

LoadedFont openFontFile(const std::string& fileName, FileSystem& fs)
{
    return namingDamage(fileName, [&] {
        ContainerFile file = readContainerFile(fileName, fs);
        LoadedFont loaded;
        loaded.unpacked = std::move(file.unpacked);
        loaded.fileSize = file.fileSize;
        loaded.font = decodeFf(loaded.unpacked);
        return loaded;
    });
}

void saveFontFile(const std::string& fileName, const Ttipofont1& font, ByteBuffer& unpacked,
                  FileSystem& fs, const std::function<void(const std::string&)>& notice,
                  const SaveLock* held)
{
    // The unpacked data takes the new encoding as soon as it exists, before
    // the write: as after a copy, it then matches the font model even when
    // the file cannot be written.
    unpacked = encodeFf(font);
    writeContainer(fileName, unpacked, fs, notice, held);
}

}  // namespace quillfax
