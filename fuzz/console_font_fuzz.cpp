// Any bytes through the readers of console fonts (PSF), Unifont .hex and
// gzip, each reached by content as importFont tells them: they import as a
// font keeping the model's invariants, or fail with a UserError. The first
// byte picks the ink mapping and how the rest is given:
//   - as it is;
//   - gzip-compressed here first: it must then import exactly as it does
//     plain, the same font or the same error;
//   - to gunzipWithin under a small limit, which the output never passes.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/UserError.h"
#include "exchange/FontImport.h"
#include "exchange/Gzip.h"
#include "fuzz/FuzzModel.h"

namespace {

constexpr quillfax::InkMapping kMappings[] = {{{3, 2, 1}}, {{1, 2, 3}}, {{2, 3, 1}}};
constexpr std::size_t kSmallLimit = 4096;

std::vector<std::uint8_t> gzip(std::span<const std::uint8_t> data)
{
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::abort();
    }
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        std::abort();
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The font, or the message of the error.
struct Outcome {
    std::optional<quillfax::Ttipofont1> font;
    std::string error;
};

Outcome importOf(std::span<const std::uint8_t> bytes, const quillfax::ImportOptions& options)
{
    try {
        quillfax::FontImport imported = quillfax::importFont(bytes, "fuzz.psf", options);
        quillfax::fuzz::requireModelInvariants(imported.font);
        return {std::move(imported.font), {}};
    } catch (const quillfax::UserError& e) {
        return {std::nullopt, e.what()};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    quillfax::ImportOptions options;
    options.inks = kMappings[data[0] % 3];
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] / 3 % 3) {
    case 0: importOf(rest, options); break;
    case 1: {
        const Outcome plain = importOf(rest, options);
        if (rest.empty() || quillfax::isGzipFile(rest)) {
            break;
        }
        const Outcome compressed = importOf(gzip(rest), options);
        const bool same = plain.font ? compressed.font &&
                                           quillfax::fuzz::sameGlyphs(*plain.font, *compressed.font)
                                     : !compressed.font && compressed.error == plain.error;
        if (!same) {
            std::abort();
        }
        break;
    }
    default:
        try {
            if (quillfax::gunzipWithin(rest, kSmallLimit, "fuzz.gz").size() > kSmallLimit) {
                std::abort();
            }
        } catch (const quillfax::UserError&) {
        }
    }
    return 0;
}
