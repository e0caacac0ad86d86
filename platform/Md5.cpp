/*
 * Keeps one OpenSSL digest context and one fetched MD5 algorithm in a private Context, and every
 * digest reuses them. Reset starts a digest, Update feeds it, and Final ends it with 16 bytes,
 * which the hex forms turn into text.
 */
#include "platform/Md5.h"

#include <openssl/evp.h>

namespace vela::platform {

struct Md5::Context {
  EVP_MD* md = nullptr;
  EVP_MD_CTX* ctx = nullptr;
  ~Context() {
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
  }
};

Md5::Md5() : ctx_(new Context) {
  // Fetched once: an implicit fetch on every digest would cost more than hashing a short text.
  ctx_->md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  ctx_->ctx = EVP_MD_CTX_new();
  // A constructor that throws never reaches the destructor, so the Context is deleted here before
  // raising.
  if (!ctx_->md || !ctx_->ctx) {
    delete ctx_;
    throw Md5Error("MD5 is not available");
  }
  Reset();
}

Md5::~Md5() {
  delete ctx_;
}

void Md5::Reset() {
  if (EVP_DigestInit_ex(ctx_->ctx, ctx_->md, nullptr) != 1) throw Md5Error("MD5 init failed");
}

void Md5::Update(std::string_view bytes) {
  if (EVP_DigestUpdate(ctx_->ctx, bytes.data(), bytes.size()) != 1) {
    throw Md5Error("MD5 update failed");
  }
}

Md5::Digest Md5::Final() {
  Digest d{};
  unsigned int len = 0;
  // A length other than the 16 bytes of Digest also counts as a failure.
  if (EVP_DigestFinal_ex(ctx_->ctx, d.data(), &len) != 1 || len != d.size()) {
    throw Md5Error("MD5 final failed");
  }
  return d;
}

void Md5::ToHex(const Digest& digest, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.resize(32);
  for (size_t i = 0; i < digest.size(); ++i) {
    // Each byte gives two digits, high nibble first: 0x9f becomes "9f".
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
}

void Md5::HexFinal(std::string& out) {
  ToHex(Final(), out);
}

std::string Md5::HexFinal() {
  std::string out;
  HexFinal(out);
  return out;
}

std::string Md5::Hex(std::string_view bytes) {
  Reset();
  Update(bytes);
  return HexFinal();
}

}  // namespace vela::platform
