#pragma once
// Opening and saving a font file as the editor does it: container, FAB and FF
// together. Both leave nothing half done: open builds new values and returns
// them only when every layer decoded; save changes `unpacked` only once the
// FF encoding has succeeded.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "font/Ttipofont1.h"

namespace quillfax {

struct LoadedFont {
    std::vector<std::uint8_t> unpacked;  // the FF bytes of the file
    Ttipofont1 font;
    std::size_t fileSize = 0;  // the whole file, as read
};

// Errors: NotMadspackError as the container reader raises it, and UserErrors
// whose messages name the file; damaged FF data is an FfDamagedError reading
// `The font file "NAME" is damaged: ...`.
LoadedFont openFontFile(const std::string& fileName, FileSystem& fs);

// Encodes `font` into `unpacked`, then writes the container with its backup
// (see writeContainer). FontTooLargeError leaves `unpacked` and every file as
// they were. `unpacked` takes the new FF bytes as soon as the encoding has
// succeeded, before the write, so it keeps them when the write fails.
void saveFontFile(const std::string& fileName, const Ttipofont1& font,
                  std::vector<std::uint8_t>& unpacked, FileSystem& fs,
                  const std::function<void(const std::string&)>& notice);

}  // namespace quillfax
