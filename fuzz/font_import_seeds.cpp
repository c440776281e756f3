// BDF of the sample fonts as quillfax-font writes them, one of them cut short,
// one in the 1-bit form with cropped boxes that other editors write, one with
// ink outside its cells and a greymap of 8 bits. The first byte of each seed
// picks the options.

#include <string>

#include "exchange/Bdf.h"
#include "fuzz/FuzzSeeds.h"

namespace quillfax::fuzz {

namespace {

// The result is one byte longer than the text: the option byte, then the characters without a
// terminating NUL.
std::vector<std::uint8_t> withOptions(char options, const std::string& text)
{
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(options)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

}  // namespace

void writeSeeds(SeedWriter& out)
{
    // Keywords that end in a space leave their value open; those that end in a newline are
    // complete lines.
    for (const char* keyword :
         {"STARTFONT 2.1\n", "SIZE ", "FONTBOUNDINGBOX ", "STARTPROPERTIES ", "FONT_ASCENT ",
          "FONT_DESCENT ", "BITS_PER_PIXEL ", "CHARSET_REGISTRY \"ISO10646\"\n",
          "CHARSET_ENCODING \"1\"\n", "ENDPROPERTIES\n", "CHARS ", "STARTCHAR ", "ENCODING ",
          "SWIDTH ", "DWIDTH ", "BBX ", "BITMAP\n", "ENDCHAR\n", "ENDFONT\n"}) {
        out.dictionaryEntry(std::string(keyword));
    }
    int n = 0;
    for (const Ttipofont1& font : sampleFonts()) {
        // The counter is both the name suffix and the option byte, so each sample font runs under
        // different options.
        out.seed("font" + std::to_string(n),
                 withOptions(static_cast<char>(n), writeBdf(font, "Seed")));
        ++n;
    }
    // Needs at least one sample font, as back() has no meaning on an empty list.
    const std::string whole = writeBdf(sampleFonts().back(), "Seed");
    // The cut is by byte count, so it can fall inside a keyword or a row of hex digits.
    out.seed("cut", withOptions(0, whole.substr(0, whole.size() / 2)));
    out.seed("one-bit", withOptions(0, "STARTFONT 2.1\nSIZE 8 72 72\nFONTBOUNDINGBOX 6 8 0 -2\n"
                                       "STARTPROPERTIES 2\nFONT_ASCENT 6\nFONT_DESCENT 2\n"
                                       "ENDPROPERTIES\nCHARS 2\nSTARTCHAR A\nENCODING 65\n"
                                       "SWIDTH 750 0\nDWIDTH 6 0\nBBX 4 5 1 0\nBITMAP\n60\n90\n"
                                       "F0\n90\n90\nENDCHAR\nSTARTCHAR space\nENCODING 32\n"
                                       "SWIDTH 500 0\nDWIDTH 4 0\nBBX 1 1 3 0\nBITMAP\n00\n"
                                       "ENDCHAR\nENDFONT\n"));
    // The box spans columns -1 to 3 around an advance of 3, one too many on each side, and rows -2
    // to 6 above the baseline, one over the ascent of 6. Row 18 inks columns 2 and 3, C0 inks -1
    // and 0.
    out.seed("overhang", withOptions(3, "STARTFONT 2.1\nSIZE 8 72 72\nFONTBOUNDINGBOX 6 8 0 -2\n"
                                        "STARTPROPERTIES 2\nFONT_ASCENT 6\nFONT_DESCENT 2\n"
                                        "ENDPROPERTIES\nCHARS 1\nSTARTCHAR f\nENCODING 102\n"
                                        "SWIDTH 500 0\nDWIDTH 3 0\nBBX 5 9 -1 -2\nBITMAP\n18\n20\n"
                                        "20\nF8\n20\n20\n20\n20\nC0\nENDCHAR\nENDFONT\n"));
    // Two hex digits a pixel: 0, 42, 43, 127, then 128, 212, 213, 255. They straddle 42.5, 127.5
    // and 212.5, the midpoints between the four even levels 0, 85, 170 and 255.
    out.seed("eight-bit", withOptions(1, "STARTFONT 2.1\nSIZE 4 72 72 8\nFONTBOUNDINGBOX 4 4 0 -1\n"
                                         "STARTPROPERTIES 3\nFONT_ASCENT 3\nFONT_DESCENT 1\n"
                                         "BITS_PER_PIXEL 8\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\n"
                                         "ENCODING 65\nSWIDTH 1000 0\nDWIDTH 4 0\nBBX 4 2 0 0\n"
                                         "BITMAP\n002A2B7F\n80D4D5FF\nENDCHAR\nENDFONT\n"));
}

}  // namespace quillfax::fuzz
