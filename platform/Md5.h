// MD5 digests (RFC 1321) through OpenSSL's EVP interface, with one context that is reused for
// every digest, as hashing many small texts in a row wants.
//
//   platform::Md5 md5;
//   std::string hex = md5.Hex("text");          // 32 lower-case hexadecimal digits
//   md5.Reset(); md5.Update("te"); md5.Update("xt");
//   md5.HexFinal(hex);                          // the same digest
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vela::platform {

class Md5Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Md5 {
 public:
  using Digest = std::array<uint8_t, 16>;

  // Raises Md5Error when OpenSSL offers no MD5.
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  // Starts a new digest.
  void Reset();
  void Update(std::string_view bytes);
  // Ends the digest; the next one needs Reset().
  Digest Final();
  // Final() as 32 lower-case hexadecimal digits.
  void HexFinal(std::string& out);
  std::string HexFinal();
  // One digest of bytes, as hexadecimal text.
  std::string Hex(std::string_view bytes);

  // A digest as 32 lower-case hexadecimal digits.
  static void ToHex(const Digest& digest, std::string& out);

 private:
  struct Context;
  Context* ctx_;
};

}  // namespace vela::platform
