#pragma once
// A temporary folder for one test: created empty (mkdtemp) under the system's
// temporary folder and removed with everything in it when the object goes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillfax::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The full name of `name` inside the folder.
    std::string file(const std::string& name) const;

    // Whole-file helpers; they throw std::runtime_error when the file cannot be used.
    void write(const std::string& name, std::span<const std::uint8_t> bytes) const;
    void write(const std::string& name, std::string_view text) const;
    std::vector<std::uint8_t> read(const std::string& name) const;
    bool exists(const std::string& name) const;

    // The names in the folder (hidden ones too), sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

}  // namespace quillfax::test
