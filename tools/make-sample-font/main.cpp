// make-sample-font TEXT FONT: draws the font of the text drawing TEXT and
// writes it to FONT as a packed font file, the way the editor saves one.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "font/Ff.h"
#include "pack/FileSystem.h"
#include "pack/Madspack.h"
#include "tools/make-sample-font/GlyphText.h"

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw quillfax::UserError(quillfax::cannotOpenMessage(path, std::strerror(errno)));
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make-sample-font TEXT FONT\n";
        return 2;
    }
    const std::string textPath = argv[1];
    const std::string fontPath = argv[2];
    try {
        const quillfax::Ttipofont1 font = quillfax::parseGlyphText(readText(textPath), textPath);
        const std::vector<std::uint8_t> container = quillfax::buildContainer(quillfax::encodeFf(font));
        quillfax::PosixFileSystem fs;
        auto file = fs.create(fontPath);
        file->write(container);
        file->commit();
    } catch (const quillfax::UserError& error) {
        std::cerr << "make-sample-font: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
