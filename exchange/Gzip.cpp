#include "exchange/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "exchange/ImportError.h"

namespace quillfax {
namespace {

struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

// The first output block: a console font of a few KiB takes one.
constexpr std::size_t kFirstOutput = 64u << 10;

std::string zlibReason(const z_stream& stream, int status)
{
    if (stream.msg != nullptr) {
        return stream.msg;
    }
    return status == Z_MEM_ERROR ? "out of memory" : "zlib error " + std::to_string(status);
}

}  // namespace

bool isGzipFile(std::span<const std::uint8_t> file)
{
    return file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B;
}

std::vector<std::uint8_t> gunzipWithin(std::span<const std::uint8_t> file, std::size_t maxBytes,
                                       const std::string& fileName)
{
    z_stream stream{};
    // 16 + 15: gzip framing only, the largest window.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        throw importError(fileName, "zlib cannot start to decompress it");
    }
    const std::unique_ptr<z_stream, InflateEnd> closer(&stream);

    // zlib counts in uInt: a span of more is fed in parts.
    std::size_t consumed = 0;
    std::vector<std::uint8_t> out(std::min(kFirstOutput, maxBytes + 1));
    std::size_t produced = 0;
    for (;;) {
        if (stream.avail_in == 0 && consumed < file.size()) {
            const std::size_t part = std::min<std::size_t>(file.size() - consumed, UINT_MAX);
            stream.next_in = const_cast<Bytef*>(file.data() + consumed);
            stream.avail_in = static_cast<uInt>(part);
            consumed += part;
        }
        if (produced == out.size()) {
            // Doubling, but straight to the limit from half of it or more:
            // while the last step copies, one and a half times the limit at most.
            const std::size_t doubled = out.size() * 2;
            const std::size_t next = doubled >= maxBytes ? maxBytes + 1 : doubled;
            out.reserve(next);
            out.resize(next);
        }
        const std::size_t room = std::min<std::size_t>(out.size() - produced, UINT_MAX);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (produced > maxBytes) {
            throw importError(fileName,
                              "decompressed it is larger than " + std::to_string(maxBytes >> 20) +
                                  " MiB, far more than any font needs",
                              ErrorKind::TooLarge);
        }
        if (status == Z_STREAM_END) {
            const std::size_t next = consumed - stream.avail_in;
            const auto rest = file.subspan(next);
            if (std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; })) {
                break;
            }
            if (!isGzipFile(rest)) {
                throw importError(fileName, "it has " + std::to_string(rest.size()) +
                                                " bytes after its gzip data that are not gzip "
                                                "data");
            }
            // Another member follows, as `cat a.gz b.gz` makes: it continues the data.
            inflateReset(&stream);
            continue;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == file.size()) {
            throw importError(fileName, "its gzip data is cut short");
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            throw importError(fileName,
                              "its gzip data is damaged (" + zlibReason(stream, status) + ")");
        }
    }
    out.resize(produced);
    return out;
}

}  // namespace quillfax
