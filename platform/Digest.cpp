/*
 * Computes MD5 and SHA-256 through libcrypto's EVP functions, which are loaded from a shared
 * library at run time. Crypto() loads the function table on first use and keeps it. Each Digest
 * fetches its algorithm and a context in the constructor; Reset, Update and Final drive that
 * context, and the destructor frees both. Of does one digest in a single call, and Hex turns bytes
 * into text.
 */
#include "platform/Digest.h"

#include <openssl/evp.h>

#include "host/SharedLibrary.h"

namespace vela::platform {

namespace {

// Each pointer takes the exact type of the header's declaration, so the loaded symbols are called
// with the same signatures.
struct CryptoApi {
  decltype(&::EVP_MD_fetch) md_fetch;
  decltype(&::EVP_MD_free) md_free;
  decltype(&::EVP_MD_CTX_new) ctx_new;
  decltype(&::EVP_MD_CTX_free) ctx_free;
  decltype(&::EVP_DigestInit_ex) init;
  decltype(&::EVP_DigestUpdate) update;
  decltype(&::EVP_DigestFinal_ex) final;
};

CryptoApi LoadCrypto() {
  try {
    // Static so the library stays loaded for the life of the process and the pointers found in it
    // stay valid.
    static const host::SharedLibrary lib(VELA_CRYPTO_LIBRARY);
    CryptoApi c{};
    lib.Find("EVP_MD_fetch", c.md_fetch);
    lib.Find("EVP_MD_free", c.md_free);
    lib.Find("EVP_MD_CTX_new", c.ctx_new);
    lib.Find("EVP_MD_CTX_free", c.ctx_free);
    lib.Find("EVP_DigestInit_ex", c.init);
    lib.Find("EVP_DigestUpdate", c.update);
    lib.Find("EVP_DigestFinal_ex", c.final);
    return c;
  } catch (const host::Error& e) {
    throw DigestError(std::string("the crypto library: ") + e.what());
  }
}

const CryptoApi& Crypto() {
  static const CryptoApi api = LoadCrypto();  // a failed load is tried again next time
  return api;
}

const char* NameOf(Digest::Algorithm a) {
  return a == Digest::Algorithm::kMd5 ? "MD5" : "SHA256";
}

}  // namespace

Digest::Digest(Algorithm algorithm) {
  const CryptoApi& c = Crypto();
  // Fetched once: an implicit fetch on every digest would cost more than hashing a short text.
  md_ = c.md_fetch(nullptr, NameOf(algorithm), nullptr);
  ctx_ = c.ctx_new();
  // A throwing constructor runs no destructor, so whichever of the two was made is freed here.
  if (!md_ || !ctx_) {
    c.ctx_free(static_cast<EVP_MD_CTX*>(ctx_));
    c.md_free(static_cast<EVP_MD*>(md_));
    throw DigestError(std::string(NameOf(algorithm)) + " is not available");
  }
  Reset();
}

Digest::~Digest() {
  // A Digest exists only after Crypto() succeeded, so this returns the table already loaded.
  Crypto().ctx_free(static_cast<EVP_MD_CTX*>(ctx_));
  Crypto().md_free(static_cast<EVP_MD*>(md_));
}

void Digest::Reset() {
  if (Crypto().init(static_cast<EVP_MD_CTX*>(ctx_), static_cast<EVP_MD*>(md_), nullptr) != 1)
    throw DigestError("cannot start a digest");
}

void Digest::Update(std::string_view bytes) {
  if (Crypto().update(static_cast<EVP_MD_CTX*>(ctx_), bytes.data(), bytes.size()) != 1)
    throw DigestError("cannot add to a digest");
}

std::string Digest::Final() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (Crypto().final(static_cast<EVP_MD_CTX*>(ctx_), md, &len) != 1)
    throw DigestError("cannot end a digest");
  // Raw bytes that may include NUL; pass them to Hex for printable text.
  return std::string(reinterpret_cast<const char*>(md), len);
}

std::string Digest::Of(Algorithm algorithm, std::string_view bytes) {
  Digest d(algorithm);
  d.Update(bytes);
  return d.Final();
}

std::string Digest::Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(2 * bytes.size(), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // High nibble first: the byte 0xA7 becomes "a7".
    out[2 * i] = kHex[b >> 4];
    out[2 * i + 1] = kHex[b & 0x0F];
  }
  return out;
}

}  // namespace vela::platform
