#pragma once
// gzip-compressed input (a .bdf.gz, .psf.gz, .hex.gz, a gzipped TrueType
// font), told by its content and decompressed through zlib.
//
// isGzipFile: the file begins with gzip's magic bytes 1F 8B.
//
// gunzipWithin(file, maxBytes, fileName): the data of every gzip member in
// turn, as gzip -d gives it; zero bytes after the last member are ignored.
// The output never grows past maxBytes + 1 bytes (in one block that doubles,
// one and a half times that while it grows): more than maxBytes is a
// UserError of kind TooLarge, so that a small file that expands without end
// is refused by the limit rather than by memory running out. A member that is
// damaged (a bad header, bad deflate data, a wrong CRC or length), cut short,
// or followed by anything but zero bytes or another member is a UserError
// `Cannot import "FILE": ...` saying so, with zlib's reason where zlib gives one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillfax {

bool isGzipFile(std::span<const std::uint8_t> file);

std::vector<std::uint8_t> gunzipWithin(std::span<const std::uint8_t> file, std::size_t maxBytes,
                                       const std::string& fileName);

}  // namespace quillfax
