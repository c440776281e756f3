// BDF of the sample fonts as quillfax-font writes them, one of them cut short
// and one in the 1-bit form with cropped boxes that other editors write.

#include <string>

#include "exchange/Bdf.h"
#include "fuzz/FuzzSeeds.h"

namespace quillfax::fuzz {

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

void writeSeeds(SeedWriter& out)
{
    for (const char* keyword :
         {"STARTFONT 2.1\n", "SIZE ", "FONTBOUNDINGBOX ", "STARTPROPERTIES ", "FONT_ASCENT ",
          "FONT_DESCENT ", "BITS_PER_PIXEL ", "ENDPROPERTIES\n", "CHARS ", "STARTCHAR ",
          "ENCODING ", "SWIDTH ", "DWIDTH ", "BBX ", "BITMAP\n", "ENDCHAR\n", "ENDFONT\n"}) {
        out.dictionaryEntry(std::string(keyword));
    }
    int n = 0;
    for (const Ttipofont1& font : sampleFonts()) {
        out.seed("font" + std::to_string(n++), bytesOf(writeBdf(font, "Seed")));
    }
    const std::string whole = writeBdf(sampleFonts().back(), "Seed");
    out.seed("cut", bytesOf(whole.substr(0, whole.size() / 2)));
    out.seed("one-bit", bytesOf("STARTFONT 2.1\nSIZE 8 72 72\nFONTBOUNDINGBOX 6 8 0 -2\n"
                                "STARTPROPERTIES 2\nFONT_ASCENT 6\nFONT_DESCENT 2\nENDPROPERTIES\n"
                                "CHARS 2\nSTARTCHAR A\nENCODING 65\nSWIDTH 750 0\nDWIDTH 6 0\n"
                                "BBX 4 5 1 0\nBITMAP\n60\n90\nF0\n90\n90\nENDCHAR\n"
                                "STARTCHAR space\nENCODING 32\nSWIDTH 500 0\nDWIDTH 4 0\n"
                                "BBX 1 1 3 0\nBITMAP\n00\nENDCHAR\nENDFONT\n"));
}

}  // namespace quillfax::fuzz
