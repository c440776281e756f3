#include "base/FileSystem.h"

namespace quillfax {

std::string cannotOpenMessage(const std::string& fileName, const std::string& reason)
{
    return "Cannot open file \"" + fileName + "\". " + reason;
}

std::string cannotCreateMessage(const std::string& fileName, const std::string& reason)
{
    return "Cannot create file \"" + fileName + "\". " + reason;
}

std::string writeTemporaryBeside(const std::string& besidePath, std::span<const std::uint8_t> bytes,
                                 FileSystem& fs)
{
    std::string tempPath;
    auto file = fs.createTemporary(besidePath, tempPath);
    try {
        file->write(bytes);
        file->commit();
    } catch (...) {
        file.reset();
        fs.remove(tempPath);
        throw;
    }
    return tempPath;
}

void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        FileSystem& fs)
{
    const std::string tempPath = writeTemporaryBeside(path, bytes, fs);
    try {
        fs.replace(tempPath, path);
    } catch (...) {
        fs.remove(tempPath);
        throw;
    }
}

}  // namespace quillfax
