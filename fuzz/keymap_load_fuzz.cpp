// The bytes of a key-map file: the load adds its entries or stops with a
// UserError, and the map keeps its rules either way (keys unique, no "=").
// A map that loaded saves, or is refused with a UserError, and what it saves
// loads back to the same file; loading the same file again adds nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

#include "base/UserError.h"
#include "charcodes/KeyMapFile.h"

namespace {

void requireRules(const quillfax::KeyMap& map)
{
    std::set<std::string> keys;
    for (const quillfax::KeyMapRow& row : map.rows()) {
        if (row.key.find('=') != std::string::npos) {
            std::abort();
        }
        if (!row.key.empty() && !keys.insert(row.key).second) {
            std::abort();
        }
    }
    if (map.rowCount() == 0 || map.currentRow() >= map.rowCount()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    quillfax::KeyMap map;
    try {
        quillfax::decodeKeyMapInto(file, map);
    } catch (const quillfax::UserError&) {
        requireRules(map);
        return 0;
    }
    requireRules(map);

    const std::vector<quillfax::KeyMapRow> loaded = map.rows();
    quillfax::decodeKeyMapInto(file, map);
    if (map.rows() != loaded) {
        std::abort();
    }

    std::vector<std::uint8_t> saved;
    try {
        saved = quillfax::encodeKeyMap(map);
    } catch (const quillfax::UserError&) {
        return 0;
    }
    quillfax::KeyMap reloaded;
    quillfax::decodeKeyMapInto(saved, reloaded);
    if (quillfax::encodeKeyMap(reloaded) != saved) {
        std::abort();
    }
    return 0;
}
