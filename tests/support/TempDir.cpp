/*
 * Makes a uniquely named folder for one test and gives whole-file access inside it. The
 * constructor fixes the path, file() joins each name to it, and the destructor removes the tree.
 * Failed creation, reading or writing throws, while failed removal stays silent.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace quillfax::test {

TempDir::TempDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillfax-test-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real name only once it
    // succeeds.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code, a file that cannot be removed does not throw out of the destructor,
    // which would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

void TempDir::write(const std::string& name, std::span<const std::uint8_t> bytes) const
{
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file(name));
    }
}

void TempDir::write(const std::string& name, std::string_view text) const
{
    write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::vector<std::uint8_t> TempDir::read(const std::string& name) const
{
    std::ifstream in(file(name), std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file(name));
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::exists(const std::string& name) const
{
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(file(name), ignored));
}

std::vector<std::string> TempDir::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no specified order, so tests compare sorted names.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace quillfax::test
