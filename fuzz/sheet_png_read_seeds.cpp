// Glyph sheets of the sample fonts as quillfax-font writes them.

#include <string>

#include "exchange/SheetPng.h"
#include "fuzz/FuzzSeeds.h"

namespace quillfax::fuzz {

void writeSeeds(SeedWriter& out)
{
    for (const char* chunk : {"IHDR", "PLTE", "IDAT", "IEND", "tEXt", "tRNS"}) {
        out.dictionaryEntry(std::string(chunk));
    }
    int n = 0;
    for (const Ttipofont1& font : sampleFonts()) {
        out.seed("sheet" + std::to_string(n++), encodeSheetPng(font));
    }
}

}  // namespace quillfax::fuzz
