#pragma once
// FAB compression: the decoder for every token form, and a literal-only encoder.
//
// Stream: "FAB", 0x0C, then a body of 16-bit little-endian flag words (bits
// taken from bit 0 upwards) interleaved with data bytes. The next flag word is
// read as soon as the 16th bit of the current one has been taken, before any
// byte that follows. Tokens: 1 = literal byte; 0,1 = long form b0 b1 [L];
// 0,0,x,y = short form b. The end marker is the long form with length nibble 0
// and L = 0.
//
// fabDecode(body): `body` starts at the first flag word (offset 4 of the stream).
//   Returns every byte decoded up to the end marker; bytes after it are never read.
//   Malformed input never reads out of bounds and never overruns memory:
//   - the body runs out before the end marker: UserError ReadPastEnd,
//     "Stream read error";
//   - a copy would take a byte before the first output byte: UserError Damaged,
//     "a copy at unpacked byte P reaches back D bytes, before the first byte";
//   - the output would grow past `outputCap` bytes: UserError Damaged,
//     "it unpacks to more than CAP bytes".
//   Only bytes actually copied are checked: the distance field of the end
//   marker and of the no-op token (L = 1) is never looked at.
//
// fabEncodeLiteral(input): a complete stream (head included) that stores every
// byte as a literal, closed by the fixed tail row for the last 1..16 bytes.
//   Needs at least 17 input bytes; fewer is a programming error and throws
//   std::invalid_argument.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/ByteBuffer.h"

namespace quillfax {

inline constexpr std::size_t kFabHeadSize = 4;
inline constexpr std::size_t kFabMinInput = 17;
// No valid font decodes to more than about 82 KB; this keeps a hostile file
// from exhausting memory.
inline constexpr std::size_t kFabOutputCap = 16u * 1024u * 1024u;

ByteBuffer fabDecode(std::span<const std::uint8_t> body, std::size_t outputCap = kFabOutputCap);

ByteBuffer fabEncodeLiteral(std::span<const std::uint8_t> input);
// The same stream appended to `out`, for a caller that puts something before it.
void fabAppendLiteral(std::span<const std::uint8_t> input, ByteBuffer& out);

// The packed size fabEncodeLiteral gives for `n` input bytes (n >= 17, else
// std::invalid_argument).
std::size_t fabLiteralPackedSize(std::size_t n);

}  // namespace quillfax
