#include "app/quillfax-font/FontJson.h"

#include <array>
#include <cstdint>

namespace quillfax {
namespace {

template <typename T>
void appendNumberArray(std::string& json, const std::array<T, kGlyphSlots>& values)
{
    json += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            json += ',';
        }
        json += std::to_string(values[i]);
    }
    json += ']';
}

void appendGlyph(std::string& json, const TLetter& letter)
{
    json += "{\"present\":";
    json += letter.present != 0 ? "true" : "false";
    json += ",\"width\":" + std::to_string(letter.width);
    json += ",\"height\":" + std::to_string(letter.height);
    json += ",\"pixels\":\"";
    for (const std::uint8_t pixel : letter.pixels) {
        json += static_cast<char>('0' + pixel);
    }
    json += "\"}";
}

}  // namespace

std::string fontToJson(const Ttipofont1& font)
{
    std::string json = "{\"height\":" + std::to_string(font.height);
    json += ",\"maxWidth\":" + std::to_string(font.maxWidth);
    json += ",\"glyphCount\":" + std::to_string(font.glyphCount);
    json += ",\n\"widths\":";
    appendNumberArray(json, font.widths);
    json += ",\n\"offsets\":";
    appendNumberArray(json, font.offsets);
    json += ",\n\"glyphs\":[";
    for (std::size_t i = 0; i < font.letters.size(); ++i) {
        json += i > 0 ? ",\n" : "\n";
        appendGlyph(json, font.letters[i]);
    }
    json += "\n]}\n";
    return json;
}

}  // namespace quillfax
