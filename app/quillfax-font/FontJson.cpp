#include "app/quillfax-font/FontJson.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace quillfax {
namespace {

// Ordered, so that the members come out in the order they are set.
using Json = nlohmann::ordered_json;

Json glyphJson(const TLetter& letter)
{
    std::string pixels;
    pixels.reserve(letter.pixels.size());
    for (const std::uint8_t pixel : letter.pixels) {
        pixels += static_cast<char>('0' + pixel);
    }
    Json glyph = Json::object();
    glyph["present"] = letter.present != 0;
    glyph["width"] = letter.width;
    glyph["height"] = letter.height;
    glyph["pixels"] = pixels;
    return glyph;
}

std::string member(const char* key, const Json& value)
{
    return Json(key).dump() + ':' + value.dump();
}

}  // namespace

// The values are written by the JSON library; only the line breaks are laid
// out here, one table a line and one glyph a line, so that two dumps compare
// glyph by glyph in a line diff.
std::string fontToJson(const Ttipofont1& font)
{
    std::string json =
        '{' + member("height", font.height) + ',' + member("maxWidth", font.maxWidth) + ',' +
        member("glyphCount", font.glyphCount) + ",\n" + member("widths", font.widths) + ",\n" +
        member("offsets", font.offsets) + ",\n" + Json("glyphs").dump() + ":[";
    for (std::size_t i = 0; i < font.letters.size(); ++i) {
        json += i > 0 ? ",\n" : "\n";
        json += glyphJson(font.letters[i]).dump();
    }
    json += "\n]}\n";
    return json;
}

}  // namespace quillfax
