#include "font/FontFile.h"

#include <utility>

#include "font/Ff.h"
#include "pack/Madspack.h"

namespace quillfax {

LoadedFont openFontFile(const std::string& fileName, FileSystem& fs)
{
    LoadedFont loaded;
    ContainerFile file = readContainerFile(fileName, fs);
    loaded.unpacked = std::move(file.unpacked);
    loaded.fileSize = file.fileSize;
    try {
        loaded.font = decodeFf(loaded.unpacked);
    } catch (const FfDamagedError& e) {
        throw FfDamagedError(damagedFontMessage(fileName, e.what()));
    }
    return loaded;
}

void saveFontFile(const std::string& fileName, const Ttipofont1& font,
                  std::vector<std::uint8_t>& unpacked, FileSystem& fs,
                  const std::function<void(const std::string&)>& notice)
{
    // The unpacked data takes the new encoding as soon as it exists, before
    // the write: as after a copy, it then matches the font model even when
    // the file cannot be written.
    unpacked = encodeFf(font);
    writeContainer(fileName, unpacked, fs, notice);
}

}  // namespace quillfax
