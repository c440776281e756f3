#pragma once
// Opening and saving a font file as the editor does it: container, FAB and FF
// together. Both leave nothing half done: open builds new values and returns
// them only when every layer decoded; save changes `unpacked` only once the
// FF encoding has succeeded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/ByteBuffer.h"
#include "base/FileSystem.h"
#include "base/UserError.h"
#include "font/Ttipofont1.h"

namespace quillfax {

struct LoadedFont {
    ByteBuffer unpacked;  // the FF bytes of the file
    Ttipofont1 font;
    std::size_t fileSize = 0;  // the whole file, as read
};

// Errors are UserErrors, as the container reader and the FF decoder raise them
// (see readContainer and decodeFf), except that every Damaged one, from
// whichever layer, reads `The font file "NAME" is damaged: WHAT`.
LoadedFont openFontFile(const std::string& fileName, FileSystem& fs);

// As openFontFile, for the bytes of the file `fileName` already read (see
// readContainerBytes), by one who keeps them.
LoadedFont decodeFontFile(std::span<const std::uint8_t> file, const std::string& fileName);

// The unpacked data of the font file, read as openFontFile reads it (same
// errors) but not decoded as FF data.
ByteBuffer readFontFileData(const std::string& fileName, FileSystem& fs);

// `The font file "NAME" is damaged: WHAT`
std::string damagedFontMessage(const std::string& fileName, const std::string& what);

// Encodes `font` into `unpacked`, then writes the container with its backup
// (see writeContainer). A TooLarge error from the encoder leaves `unpacked` and every file as
// they were. `unpacked` takes the new FF bytes as soon as the encoding has
// succeeded, before the write, so it keeps them when the write fails.
// With `held`, the save lock (lockForSaving) is already held.
void saveFontFile(const std::string& fileName, const Ttipofont1& font, ByteBuffer& unpacked,
                  FileSystem& fs, const std::function<void(const std::string&)>& notice,
                  const SaveLock* held = nullptr);

}  // namespace quillfax
