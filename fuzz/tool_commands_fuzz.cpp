// Whole quillfax-font commands on fuzzed files, through the real file layer
// in a folder of this process's own. The first byte picks the command (its
// value modulo 9) and, for edit, copy and restore, how it is called (the
// value divided by 9):
//   0 info, 1 dump, 2 resave, 3 import of a PNG sheet, 4 import of a BDF,
//   5 edit: the rest is the file;
//   6 copy FROM FONT, 7 restore FONT from its backup, 8 widths FONT --set CSV:
//     bytes 1 and 2 are the length of the first file (little-endian, cut to
//     what there is), which follows them; the second file is the rest.
// Every run ends with exit status 0 or 1 and a message of ours (never an
// internal error). A command that writes its font back either leaves every
// file as it was (it failed, or changed no glyph) or leaves a font that opens
// with its old content as the backup; a failed import writes no font, a
// successful one writes one that opens; the files a command only reads never
// change; no run leaves a temporary file.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

std::optional<std::vector<std::uint8_t>> contentIfAny(const std::string& path)
{
    if (!fs::exists(fs::symlink_status(path))) {
        return std::nullopt;
    }
    return contentOf(path);
}

// Runs a command that reads `font` and may write it back, and checks what it
// left: `font` saved (it opens, its backup holds what it held) or every file
// as it was; the files in `readOnly` as they were in any case.
void runWritingBack(const std::vector<std::string>& args, const std::string& font,
                    const std::vector<std::string>& readOnly)
{
    const std::vector<std::uint8_t> before = contentOf(font);
    const std::string backup = font + ".bak";
    const std::optional<std::vector<std::uint8_t>> backupBefore = contentIfAny(backup);
    std::vector<std::optional<std::vector<std::uint8_t>>> others;
    for (const std::string& path : readOnly) {
        others.push_back(contentIfAny(path));
    }
    const int status = run(args);
    if (status == quillfax::kExitOk && contentOf(font) != before) {
        require(opens(font));
        require(contentIfAny(backup) == before);
    } else {
        require(contentOf(font) == before);
        require(contentIfAny(backup) == backupBefore);
    }
    for (std::size_t i = 0; i < readOnly.size(); ++i) {
        require(contentIfAny(readOnly[i]) == others[i]);
    }
}

// How edit, copy and restore are called, by the value of the first byte divided by 9.
const std::vector<std::vector<std::string>> kEditCalls = {
    {"A-Z", "shift=1,0"},
    {"all", "roll=-2,3"},
    {"a-z", "flip=h", "flip=v"},
    {"#1-#64", "inks=2,1,3"},
    {"A", "clear"},
    {"all", "width=3"},
    {"0-9", "width=0"},
    {"all", "shift=0,-1", "width=255"},
};
const std::vector<std::vector<std::string>> kCopyCalls = {
    {"all"}, {"A-Z"}, {"a-z", "--to", "A"}, {"#1-#16", "--to", "#113"}, {"A", "--to", "#128"},
};
const std::vector<std::vector<std::string>> kRestoreCalls = {{"all"}, {"A-Z"}, {"#1"}};

std::vector<std::string> call(std::vector<std::string> args,
                              const std::vector<std::vector<std::string>>& calls,
                              std::uint8_t first)
{
    const std::vector<std::string>& rest = calls[(first / 9u) % calls.size()];
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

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
    // The two files of commands 6 to 8.
    const std::size_t declared = size >= 3 ? data[1] | std::size_t{data[2]} << 8 : 0;
    const std::uint8_t* first = data + std::min<std::size_t>(size, 3);
    const std::size_t firstSize = std::min(declared, size - std::size_t(first - data));
    const std::uint8_t* second = first + firstSize;
    const std::size_t secondSize = size - std::size_t(second - data);
    switch (data[0] % 9) {
    case 0:
    case 1: {
        const std::string font = in("A.FF");
        place(font, file, fileSize);
        run({data[0] % 9 == 0 ? "info" : "dump", font});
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
    case 5: {
        const std::string font = in("A.FF");
        place(font, file, fileSize);
        runWritingBack(call({"edit", font}, kEditCalls, data[0]), font, {});
        break;
    }
    case 6: {
        const std::string from = in("B.FF");
        const std::string font = in("A.FF");
        place(from, first, firstSize);
        place(font, second, secondSize);
        runWritingBack(call({"copy", from, font}, kCopyCalls, data[0]), font, {from});
        break;
    }
    case 7: {
        // The backup under its own name, or elsewhere and named by --from.
        const std::string font = in("A.FF");
        const bool elsewhere = data[0] / 9 % 2 != 0;
        const std::string backup = elsewhere ? in("old.FF") : font + ".bak";
        place(font, first, firstSize);
        place(backup, second, secondSize);
        std::vector<std::string> args = call({"restore", font}, kRestoreCalls, data[0]);
        if (elsewhere) {
            args.insert(args.end(), {"--from", backup});
            runWritingBack(args, font, {backup});
        } else {
            runWritingBack(args, font, {});
        }
        break;
    }
    case 8: {
        const std::string font = in("A.FF");
        const std::string table = in("w.csv");
        place(font, first, firstSize);
        place(table, second, secondSize);
        runWritingBack({"widths", font, "--set", table}, font, {table});
        break;
    }
    default: {
        const std::string input = in(data[0] % 9 == 3 ? "in.png" : "in.bdf");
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
