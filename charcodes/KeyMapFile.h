#pragma once
// The key-map file "movrel.txt": byte 0 is the number of entries N, then N
// pairs of bytes, key then value, code page 1252 without any conversion.
// Bytes after the N pairs are ignored.
//
// Where it is, relative to the working directory (the folder of the font
// chosen at the last Open, as the window keeps it):
//   1. workDir/movrel.txt when that is a regular file;
//   2. otherwise workDir/../movrel.txt when that is a regular file, read and
//      written under that path;
//   3. otherwise there is none: the load adds nothing and the save creates
//      workDir/movrel.txt.
// A folder of that name does not count. Anything else of that name that is
// not a regular file (a FIFO, a device) counts, and is refused by the load
// and the save as not a regular file, without waiting on it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "charcodes/KeyMap.h"

namespace quillfax {

inline constexpr const char* kKeyMapFileName = "movrel.txt";
inline constexpr std::size_t kKeyMapMaxEntries = 255;
// The count byte and 255 pairs: nothing after them is ever looked at.
inline constexpr std::size_t kKeyMapMaxFileBytes = 1 + 2 * kKeyMapMaxEntries;

// The key-map file that exists for `workDir`, by the path rule above.
std::optional<std::string> findKeyMapFile(const std::string& workDir, const FileSystem& fs);

// Adds the entries of `file` to `keyMap` one by one with the add-pair-at-end
// rule (the window starts from an empty map, so that the list shows the
// folder's key map alone). An entry whose key the map already holds with the
// same value is skipped: a file that repeats a pair loses nothing by it.
// Errors stop at the entry where they happen; the rows added before stay:
//   - an empty file, or fewer than 1 + 2N bytes: UserError("Stream read error");
//   - a key held with another value: the duplicate-key error;
//   - a key byte "=": the equals-sign error.
void decodeKeyMapInto(std::span<const std::uint8_t> file, KeyMap& keyMap);

// The bytes of the file for `keyMap`: N, the rows with a non-empty key, then
// their keys and values in row order. Refused with a UserError, so that the
// file never holds what would read back differently: a row with a key whose
// key or value is not exactly one byte (an empty value included), and more
// than 255 rows with a key.
std::vector<std::uint8_t> encodeKeyMap(const KeyMap& keyMap);

// Finds and reads the file and decodes it into `keyMap`, as above. No file:
// nothing changes. Open errors as the FileSystem gives them; the read error
// names the file: "Stream read error: the key-map file "PATH" is empty." or
// "... holds N bytes, too few for its count of M entries, which needs 1 + 2M."
void LoadKeyMap(const std::string& workDir, KeyMap& keyMap, FileSystem& fs);

// Encodes `keyMap` first, so that a refused map touches no file. A file to
// write (the one found, or workDir/movrel.txt) that is a symbolic link is
// refused as well, with a message naming it: a key map is never written
// through a link. Then the file is replaced as a font is (saveReplacing,
// base/SafeSave.h, without a backup): a temporary file in its folder, synced,
// renamed over it, the folder synced; a failed write leaves the old file or
// none, never an empty one. Errors name the file and the reason.
void SaveKeyMap(const std::string& workDir, const KeyMap& keyMap, FileSystem& fs);

}  // namespace quillfax
