#pragma once
// A command that writes a font file leaves it, and its backup, as they are
// when what it would write is what the file holds already: a warning says so,
// and the backup stays the way back to what was there before.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "base/FileSystem.h"
#include "base/SafeSave.h"
#include "font/FontFile.h"
#include "font/Ttipofont1.h"

namespace quillfax {

// Saves `font` as resave does, unless it is still the font that was loaded,
// with the save lock `held` since before the load.
void saveIfChanged(const std::string& fileName, LoadedFont& loaded, const Ttipofont1& font,
                   std::ostream& err, FileSystem& fs, const SaveLock& held);

// Saves `font`, made anew rather than loaded from `fileName`, as resave does,
// unless `fileName` is a font file with the same glyphs: the same FF data once
// saved, whatever the offsets of its glyphs. A file that is missing or does not
// open as a font is written anew. The save lock is held from the look at the
// file to the end of the save.
void saveMadeIfChanged(const std::string& fileName, const Ttipofont1& font, std::ostream& err,
                       FileSystem& fs);

// Packs `unpacked`, from the file `inName`, into the font file `fileName` as
// pack does, unless that file's unpacked data is `unpacked` already: then a
// warning says so. The save lock is held from the look to the end of the save.
void packIfChanged(const std::string& fileName, std::span<const std::uint8_t> unpacked,
                   const std::string& inName, std::ostream& err, FileSystem& fs);

}  // namespace quillfax
