// Whole quillfax-font commands on a fuzzed file, through the real file layer
// in a folder of this process's own: the first byte picks the command (info,
// dump, resave, import of a PNG sheet, import of a BDF), the rest is the
// file. Every run ends with exit status 0 or 1 and a message of ours (never
// an internal error); a failed resave leaves the font as it was, a successful
// one leaves a font that opens and the old file as its backup; a failed
// import writes no font, a successful one writes one that opens; no run
// leaves a temporary file.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/quillfax-font/FontTool.h"
#include "base/FileSystem.h"

namespace {

namespace fs = std::filesystem;

// Made once, removed at exit; never destroyed before that removal runs.
const std::string& folder()
{
    static const std::string* const path = [] {
        auto* pattern =
            new std::string((fs::temp_directory_path() / "quillfax-fuzz-XXXXXX").string());
        if (::mkdtemp(pattern->data()) == nullptr) {
            std::abort();
        }
        std::atexit([] { fs::remove_all(folder()); });
        return pattern;
    }();
    return *path;
}

std::string in(const std::string& name) { return folder() + "/" + name; }

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::vector<std::uint8_t> contentOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void place(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

int run(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    quillfax::PosixFileSystem files;
    const int status = quillfax::runFontTool(args, out, err, files);
    require(status == quillfax::kExitOk || status == quillfax::kExitFailure);
    const std::string message = err.str();
    require(message.rfind("quillfax-font: internal error", 0) == std::string::npos);
    require(status == quillfax::kExitOk || message.rfind("quillfax-font: ", 0) == 0);
    return status;
}

bool opens(const std::string& font) { return run({"info", font}) == quillfax::kExitOk; }

void requireNoTemporaryFile()
{
    for (const auto& entry : fs::directory_iterator(folder())) {
        require(entry.path().filename().string().rfind(".qfx-", 0) != 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    for (const auto& entry : fs::directory_iterator(folder())) {
        fs::remove_all(entry.path());
    }
    const std::uint8_t* file = data + 1;
    const std::size_t fileSize = size - 1;
    switch (data[0] % 5) {
    case 0:
    case 1: {
        const std::string font = in("A.FF");
        place(font, file, fileSize);
        run({data[0] % 5 == 0 ? "info" : "dump", font});
        require(contentOf(font) == std::vector<std::uint8_t>(file, file + fileSize));
        break;
    }
    case 2: {
        const std::string font = in("A.FF");
        place(font, file, fileSize);
        const std::vector<std::uint8_t> before = contentOf(font);
        if (run({"resave", font}) == quillfax::kExitOk) {
            require(opens(font));
            require(contentOf(font + ".bak") == before);
        } else {
            require(contentOf(font) == before);
            require(!fs::exists(font + ".bak"));
        }
        break;
    }
    default: {
        const std::string input = in(data[0] % 5 == 3 ? "in.png" : "in.bdf");
        place(input, file, fileSize);
        const std::string font = in("B.FF");
        if (run({"import", input, font}) == quillfax::kExitOk) {
            require(opens(font));
        } else {
            require(!fs::exists(font));
        }
        break;
    }
    }
    requireNoTemporaryFile();
    return 0;
}
