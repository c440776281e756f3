#include "ui/KnownFontFile.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/BoundedRead.h"
#include "base/UserError.h"
#include "pack/Madspack.h"

void TKnownFontFile::knowOnly(std::vector<std::uint8_t> bytes)
{
    versions_.clear();
    versions_.push_back(std::move(bytes));
}

void TKnownFontFile::knowAlso(std::vector<std::uint8_t> bytes)
{
    if (std::find(versions_.begin(), versions_.end(), bytes) == versions_.end()) {
        versions_.push_back(std::move(bytes));
    }
}

bool TKnownFontFile::replacedByAnother(const std::string& fileName, quillfax::FileSystem& fs) const
{
    if (fs.kindOf(fileName) != quillfax::FileKind::Regular) {
        return false;
    }
    // The whole content, not its time or size: a program that saved the same
    // bytes lost nothing, and one that saved others within the same second
    // and size must still be seen.
    std::optional<std::vector<std::uint8_t>> now;
    try {
        now = quillfax::readAtMost(fileName, quillfax::kMadspackMaxFileSize, fs,
                                   quillfax::ReadFrom::RegularFile);
    } catch (const quillfax::UserError&) {
        return true;
    }
    return !now || std::find(versions_.begin(), versions_.end(), *now) == versions_.end();
}
