#pragma once
// What the window knows to be in the font file it has open, so that before a
// save it can tell whether another window or program has saved there since.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/FileSystem.h"

class TKnownFontFile {
public:
    // The bytes read at an Open or written by a save that succeeded: from now
    // on they are the only ones the file holds as far as the window knows.
    void knowOnly(std::vector<std::uint8_t> bytes);
    // A save that failed may still have left its bytes under the name: until
    // the next Open or successful save they count as the window's own too.
    void knowAlso(std::vector<std::uint8_t> bytes);

    // True when a regular file is under `fileName` (links followed) that holds
    // none of the known versions, so that a save would put aside what someone
    // else saved: its bytes differ, it is larger than any font file that
    // opens, or it cannot be read to tell. Nothing under the name, or what the
    // save refuses anyway (a folder, a FIFO, a device), gives false: no one's
    // content is put aside. The read never goes past the font file limit.
    bool replacedByAnother(const std::string& fileName, quillfax::FileSystem& fs) const;

    // What a save would put aside of someone else's: the content under
    // `fileName` when replacedByAnother, nullopt otherwise; its `bytes` are
    // empty where it cannot be read (or is larger than any font file).
    struct Foreign {
        std::optional<std::vector<std::uint8_t>> bytes;
    };
    std::optional<Foreign> foreignContent(const std::string& fileName,
                                          quillfax::FileSystem& fs) const;

private:
    static std::optional<std::vector<std::uint8_t>> contentOf(const std::string& fileName,
                                                              quillfax::FileSystem& fs);

    std::vector<std::vector<std::uint8_t>> versions_;
};
