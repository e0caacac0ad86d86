// Message digests (MD5, SHA-256) from OpenSSL's libcrypto, which is loaded when the first digest
// is made rather than at every start of the program. One object keeps its context, so hashing
// many short texts in a row costs no allocation per text.
//
//   platform::Digest sha(platform::Digest::Algorithm::kSha256);
//   sha.Update(key);
//   std::string bytes = sha.Final();            // 32 bytes; Reset() before the next one
//   std::string md5 = platform::Digest::Of(platform::Digest::Algorithm::kMd5, "text");
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vela::platform {

class DigestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Digest {
 public:
  enum class Algorithm { kMd5, kSha256 };

  // Raises DigestError when libcrypto cannot be loaded or offers no such digest.
  explicit Digest(Algorithm algorithm);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  // Starts a new digest (the constructor starts the first).
  void Reset();
  void Update(std::string_view bytes);
  // Ends the digest and gives its bytes (16 for MD5, 32 for SHA-256).
  std::string Final();

  static std::string Of(Algorithm algorithm, std::string_view bytes);
  // Bytes as lower-case hexadecimal digits.
  static std::string Hex(std::string_view bytes);

 private:
  void* md_ = nullptr;   // EVP_MD*
  void* ctx_ = nullptr;  // EVP_MD_CTX*
};

}  // namespace vela::platform
