// make-sample-font TEXT FONT: draws the font of the text drawing TEXT and
// writes it to FONT as a packed font file, the way the editor saves one.

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "base/SafeSave.h"
#include "font/Ff.h"
#include "pack/Madspack.h"
#include "tools/make-sample-font/GlyphText.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make-sample-font TEXT FONT\n";
        return 2;
    }
    const std::string textPath = argv[1];
    const std::string fontPath = argv[2];
    try {
        quillfax::PosixFileSystem fs;
        const std::vector<std::uint8_t> text =
            fs.read(textPath, std::numeric_limits<std::size_t>::max());
        const quillfax::Ttipofont1 font =
            quillfax::parseGlyphText(std::string(text.begin(), text.end()), textPath);
        // No backup: the font is made from the text, and the source tree keeps its history.
        quillfax::writeFileReplacing(fontPath, quillfax::buildContainer(quillfax::encodeFf(font)),
                                     fs);
    } catch (const quillfax::UserError& error) {
        std::cerr << "make-sample-font: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
