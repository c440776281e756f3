#pragma once
// gzip streams made in tests with zlib, for the import's gzip reader to take
// apart again; the tests that use it link zlib.

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace quillfax::test {

inline std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& data,
                                      int level = Z_DEFAULT_COMPRESSION)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib cannot start a gzip stream");
    }
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int ended = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (ended != Z_STREAM_END) {
        throw std::runtime_error("zlib did not finish the gzip stream");
    }
    return out;
}

}  // namespace quillfax::test
