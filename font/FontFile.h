#pragma once
// Opening and saving a font file as the editor does it: container, FAB and FF
// together. Both leave nothing half done: open builds new values and returns
// them only when every layer decoded; save changes `unpacked` only once the
// FF encoding has succeeded.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "font/Ttipofont1.h"
#include "pack/FileSystem.h"

namespace quillfax {

struct LoadedFont {
    std::vector<std::uint8_t> unpacked;  // the FF bytes of the file
    Ttipofont1 font;
};

// Errors: NotMadspackError, and UserErrors whose messages name the file.
LoadedFont openFontFile(const std::string& fileName, FileSystem& fs);

// Encodes `font` into `unpacked`, then writes the container with its backup
// (see writeContainer). FontTooLargeError leaves `unpacked` and every file as they were.
void saveFontFile(const std::string& fileName, const Ttipofont1& font,
                  std::vector<std::uint8_t>& unpacked, FileSystem& fs,
                  const std::function<void(const std::string&)>& notice);

}  // namespace quillfax
