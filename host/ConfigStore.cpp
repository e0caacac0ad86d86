/*
 * Converts byte streams to Base64 text and back, for configuration values. A decode table is built
 * at compile time: it maps each alphabet character to its 6-bit value and every other byte to -1.
 * StreamToText packs each three bytes into 24 bits and writes four 6-bit indices, padding a one-
 * or two-byte tail with "==" or "=". TextToStream reverses this group by group and throws
 * InvalidInput on bad length, misplaced padding, unknown characters or non-zero dropped bits, so
 * the two functions are exact inverses.
 */
#include "host/ConfigStore.h"

#include <array>
#include <stdexcept>

namespace vela::host {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The table has 256 entries, so any unsigned char indexes it; entries not set from the alphabet
// stay -1, which marks a character as invalid.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return t;
}
constexpr auto kDecode = MakeDecodeTable();
}  // namespace

std::string StreamToText(std::string_view bytes) {
  std::string out;
  // Reserves four characters per started group of three bytes, e.g. 4 bytes give (4 + 2) / 3 * 4 =
  // 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // The cast goes through unsigned char so that bytes of 0x80 and above do not sign-extend into
  // the high bits of the 24-bit group.
  auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte 0xFF gives v = 0xFF0000, indices 63 and 48, and so "/w==".
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    uint32_t v = at(i) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t v = (at(i) << 16) | (at(i + 1) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string TextToStream(std::string_view text) {
  // Only whole groups are valid; an empty text passes and decodes to an empty stream.
  if (text.size() % 4 != 0) throw InvalidInput("stream text has a length not divisible by 4");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + static_cast<size_t>(k)];
      if (c == '=') {
        // Padding only in the last group, and only at its end.
        if (i + 4 != text.size() || k < 2) throw InvalidInput("misplaced padding in stream text");
        v[k] = 0;
        ++pad;
      } else {
        // A data character after a '=' in the same group means padding in the middle, as in
        // "Zg=a".
        if (pad) throw InvalidInput("misplaced padding in stream text");
        v[k] = kDecode[static_cast<unsigned char>(c)];
        if (v[k] < 0) throw InvalidInput("invalid character in stream text");
      }
    }
    uint32_t n = (static_cast<uint32_t>(v[0]) << 18) | (static_cast<uint32_t>(v[1]) << 12) |
                 (static_cast<uint32_t>(v[2]) << 6) | static_cast<uint32_t>(v[3]);
    out += static_cast<char>((n >> 16) & 0xFF);
    // Two '=' leave one byte of output, one '=' leaves two.
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    // Take "Zh==": h is 33, so n keeps 0x1000 in its low 16 bits and the check below throws.
    // "Zg==" (g is 32) leaves them zero and decodes to "f".
    if (pad < 1) out += static_cast<char>(n & 0xFF);
    // Canonical form only: the bits dropped by padding must be zero, so text and stream are
    // exact inverses.
    if ((pad == 1 && (n & 0xFF)) || (pad == 2 && (n & 0xFFFF)))
      throw InvalidInput("non-canonical stream text");
  }
  return out;
}

}  // namespace vela::host
