/*
 * Moves a key map between the editor's rows and a small counted byte file. Loading looks the file
 * up, reads it up to a fixed cap and feeds its pairs one by one through the map's own add rule.
 * Saving encodes the whole map before it looks at the disk, then replaces the file. Both
 * directions use the same lookup, so a map found in the parent folder is also written back there.
 */
#include "charcodes/KeyMapFile.h"

#include <algorithm>
#include <filesystem>

#include "base/ByteOrder.h"
#include "base/SafeSave.h"
#include "base/UserError.h"
#include "charcodes/OemCode.h"

namespace quillfax {

namespace {

std::string inWorkDir(const std::string& workDir)
{
    return (std::filesystem::path(workDir) / kKeyMapFileName).string();
}

std::string inParentFolder(const std::string& workDir)
{
    // The ".." stays in the path as written, so messages that show the path show it too.
    return (std::filesystem::path(workDir) / ".." / kKeyMapFileName).string();
}

const std::string kNotSaved = "The key map was not saved: ";

// Called for rows that have a key, so a missing value gets a message of its own and the length
// test below deals with longer texts.
void requireWritable(const KeyMapRow& row)
{
    const std::string key = "the key \"" + ansiTextToUtf8(row.key) + "\"";
    if (row.value.empty()) {
        throw UserError(ErrorKind::InvalidKeyMap, kNotSaved + key + " has no key to display");
    }
    // The encoder takes byte 0 of each text, so a key "ab" would lose its "b" without this test.
    if (row.key.size() != 1 || row.value.size() != 1) {
        throw UserError(ErrorKind::InvalidKeyMap,
                        kNotSaved + key + " and its key to display must be one character each");
    }
}

// What the bytes of a file that ends too soon lack, naming it.
std::string keyMapReadError(const std::string& path, std::span<const std::uint8_t> file)
{
    const std::string start =
        std::string(kStreamReadError) + ": the key-map file \"" + path + "\" ";
    if (file.empty()) {
        return start + "is empty.";
    }
    // Byte 0 exists here because the empty file has already returned. A count of 3 in a file of 5
    // bytes is reported as needing 7.
    const std::size_t count = file[0];
    return start + "holds " + std::to_string(file.size()) + " bytes, too few for its count of " +
           std::to_string(count) + (count == 1 ? " entry" : " entries") + ", which needs " +
           std::to_string(1 + 2 * count) + ".";
}

}  // namespace

std::optional<std::string> findKeyMapFile(const std::string& workDir, const FileSystem& fs)
{
    // The order of this list is the precedence: the parent folder is tried only when the working
    // directory has nothing that counts.
    for (const std::string& path : {inWorkDir(workDir), inParentFolder(workDir)}) {
        const FileKind kind = fs.kindOf(path);
        if (kind != FileKind::Missing && kind != FileKind::Directory) {
            return path;
        }
    }
    return std::nullopt;
}

void decodeKeyMapInto(std::span<const std::uint8_t> file, KeyMap& keyMap)
{
    const std::size_t count = readU8(file, 0);
    for (std::size_t k = 0; k < count; ++k) {
        // Pair k lies at bytes 1 + 2k and 2 + 2k, so pair 2 is bytes 5 and 6.
        const std::string key(1, static_cast<char>(readU8(file, 1 + 2 * k)));
        const std::string value(1, static_cast<char>(readU8(file, 2 + 2 * k)));
        const auto holder = keyMap.findKey(key);
        // A repeated pair must be skipped here because the add below refuses any key already held.
        // The same key with another value goes on to that refusal.
        if (holder && keyMap.row(*holder).value == value) {
            continue;
        }
        keyMap.addPairAtEnd(key, value);
    }
}

std::vector<std::uint8_t> encodeKeyMap(const KeyMap& keyMap)
{
    const auto& rows = keyMap.rows();
    const auto count = static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const KeyMapRow& r) { return !r.key.empty(); }));
    // The count is stored in one byte, in which 256 would become 0.
    if (count > kKeyMapMaxEntries) {
        throw UserError(ErrorKind::TooLarge, kNotSaved + "it holds " + std::to_string(count) +
                                                 " keys, and its file can hold at most " +
                                                 std::to_string(kKeyMapMaxEntries));
    }
    std::vector<std::uint8_t> file;
    file.reserve(1 + 2 * count);
    file.push_back(static_cast<std::uint8_t>(count));
    for (const KeyMapRow& row : rows) {
        // This has to be the same test as in the count above, or the first byte would not match
        // the number of pairs.
        if (row.key.empty()) {
            continue;
        }
        requireWritable(row);
        file.push_back(static_cast<std::uint8_t>(row.key[0]));
        file.push_back(static_cast<std::uint8_t>(row.value[0]));
    }
    return file;
}

void LoadKeyMap(const std::string& workDir, KeyMap& keyMap, FileSystem& fs)
{
    const auto path = findKeyMapFile(workDir, fs);
    if (!path) {
        return;
    }
    const std::vector<std::uint8_t> file = fs.read(*path, kKeyMapMaxFileBytes);
    try {
        decodeKeyMapInto(file, keyMap);
    } catch (const UserError& e) {
        // Only the short-file error is reworded with the path; the others, such as a duplicate
        // key, pass on unchanged.
        if (e.kind() != ErrorKind::ReadPastEnd) {
            throw;
        }
        throw UserError(ErrorKind::ReadPastEnd, keyMapReadError(*path, file));
    }
}

void SaveKeyMap(const std::string& workDir, const KeyMap& keyMap, FileSystem& fs)
{
    const std::vector<std::uint8_t> file = encodeKeyMap(keyMap);
    const auto existing = findKeyMapFile(workDir, fs);
    const std::string path = existing ? *existing : inWorkDir(workDir);
    // A mod folder may ship the file as a link to anything; the opens below
    // do not follow one either, this only gives the clear message.
    if (fs.isLink(path)) {
        throw UserError(ErrorKind::FileIo,
                        kNotSaved + "\"" + path +
                            "\" is a symbolic link, and a key map is never written through one.");
    }
    // As the font: whole under its name at every moment, a hard link to it
    // left with the old content.
    saveReplacing(path, file, fs);
}

}  // namespace quillfax
