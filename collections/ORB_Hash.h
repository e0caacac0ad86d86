// Hash codes for dictionary keys: TORB_GetHashCode(key) gives a 32-bit code for integers, enums,
// strings and object pointers; equal keys give equal codes. Key records of their own declare
// an overload in their namespace (found by argument-dependent lookup), as IntKeys.h does.
//
//   int32_t h = vela::TORB_GetHashCode(std::string("4711"));
//   int32_t k = vela::TORB_Fold64(vela::TORB_HashCombine(a, b));
//
// The dictionary picks its slot from the low bits of the code, so integers are mixed (the
// finalisers of MurmurHash3) rather than used as they are; strings use the standard library's
// string hash folded to 32 bits.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace vela {

// Avalanche mix of 32 bits: every input bit changes about half of the output bits.
constexpr uint32_t TORB_Mix32(uint32_t x) noexcept {
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return x;
}

// Avalanche mix of 64 bits.
constexpr uint64_t TORB_Mix64(uint64_t x) noexcept {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

// Folds 64 bits into a 32-bit code, keeping the influence of every input bit.
constexpr int32_t TORB_Fold64(uint64_t x) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(x ^ (x >> 32)));
}

// Mixes two 32-bit values into one 64-bit value; used to hash records of integers.
constexpr uint64_t TORB_HashCombine(int32_t a, int32_t b) noexcept {
  return TORB_Mix64((static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) |
                    static_cast<uint32_t>(b));
}

template <std::integral I>
constexpr int32_t TORB_GetHashCode(I value) noexcept {
  if constexpr (sizeof(I) <= 4) {
    return static_cast<int32_t>(TORB_Mix32(static_cast<uint32_t>(value)));
  } else {
    return TORB_Fold64(TORB_Mix64(static_cast<uint64_t>(value)));
  }
}

template <class E>
requires std::is_enum_v<E>
constexpr int32_t TORB_GetHashCode(E value) noexcept {
  return TORB_GetHashCode(static_cast<std::underlying_type_t<E>>(value));
}

inline int32_t TORB_GetHashCode(std::string_view text) noexcept {
  return TORB_Fold64(static_cast<uint64_t>(std::hash<std::string_view>{}(text)));
}

inline int32_t TORB_GetHashCode(const std::string& text) noexcept {
  return TORB_GetHashCode(std::string_view(text));
}

// Object references hash by identity.
template <class T>
int32_t TORB_GetHashCode(T* object) noexcept {
  return TORB_Fold64(TORB_Mix64(reinterpret_cast<std::uintptr_t>(object)));
}

}  // namespace vela
