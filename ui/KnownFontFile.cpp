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

std::optional<std::vector<std::uint8_t>> TKnownFontFile::contentOf(const std::string& fileName,
                                                                   quillfax::FileSystem& fs)
{
    // The whole content, not its time or size: a program that saved the same
    // bytes lost nothing, and one that saved others within the same second
    // and size must still be seen.
    try {
        return quillfax::readAtMost(fileName, quillfax::kMadspackMaxFileSize, fs,
                                    quillfax::ReadFrom::RegularFile);
    } catch (const quillfax::UserError&) {
        return std::nullopt;
    }
}

bool TKnownFontFile::replacedByAnother(const std::string& fileName, quillfax::FileSystem& fs) const
{
    return foreignContent(fileName, fs).has_value();
}

std::optional<TKnownFontFile::Foreign>
TKnownFontFile::foreignContent(const std::string& fileName, quillfax::FileSystem& fs) const
{
    if (fs.kindOf(fileName) != quillfax::FileKind::Regular) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> now = contentOf(fileName, fs);
    if (now && std::find(versions_.begin(), versions_.end(), *now) != versions_.end()) {
        return std::nullopt;
    }
    return Foreign{std::move(now)};
}
