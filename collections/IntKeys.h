// The suite's small key records: TIntPair (two 32-bit signed integers, e.g. a client key) and
// TIntTrio / TInt32Trio (three, e.g. a document key or a product id). They compare and hash over
// their whole contents, field by field, so they serve as keys of TORB_Dictionary, of sorted
// TORB_Lists and of the standard containers alike.
//
//   vela::TIntPair client{1, 42};
//   vela::TORB_Dictionary<vela::TIntPair, std::string> names;
//   std::unordered_set<vela::TInt32Trio> seen;
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "collections/ORB_Hash.h"

namespace vela {

struct TIntPair {
  int32_t Int1 = 0;
  int32_t Int2 = 0;
  friend auto operator<=>(const TIntPair&, const TIntPair&) = default;
  friend bool operator==(const TIntPair&, const TIntPair&) = default;
};

struct TIntTrio {
  int32_t Int1 = 0;
  int32_t Int2 = 0;
  int32_t Int3 = 0;
  friend auto operator<=>(const TIntTrio&, const TIntTrio&) = default;
  friend bool operator==(const TIntTrio&, const TIntTrio&) = default;
};

struct TInt32Trio {
  int32_t Int1 = 0;
  int32_t Int2 = 0;
  int32_t Int3 = 0;
  friend auto operator<=>(const TInt32Trio&, const TInt32Trio&) = default;
  friend bool operator==(const TInt32Trio&, const TInt32Trio&) = default;
};

constexpr int32_t TORB_GetHashCode(const TIntPair& key) noexcept {
  return TORB_Fold64(TORB_HashCombine(key.Int1, key.Int2));
}

constexpr int32_t TORB_GetHashCode(const TIntTrio& key) noexcept {
  return TORB_Fold64(
      TORB_Mix64(TORB_HashCombine(key.Int1, key.Int2) ^ static_cast<uint32_t>(key.Int3)));
}

constexpr int32_t TORB_GetHashCode(const TInt32Trio& key) noexcept {
  return TORB_Fold64(
      TORB_Mix64(TORB_HashCombine(key.Int1, key.Int2) ^ static_cast<uint32_t>(key.Int3)));
}

}  // namespace vela

template <>
struct std::hash<vela::TIntPair> {
  std::size_t operator()(const vela::TIntPair& key) const noexcept {
    return static_cast<uint32_t>(vela::TORB_GetHashCode(key));
  }
};

template <>
struct std::hash<vela::TIntTrio> {
  std::size_t operator()(const vela::TIntTrio& key) const noexcept {
    return static_cast<uint32_t>(vela::TORB_GetHashCode(key));
  }
};

template <>
struct std::hash<vela::TInt32Trio> {
  std::size_t operator()(const vela::TInt32Trio& key) const noexcept {
    return static_cast<uint32_t>(vela::TORB_GetHashCode(key));
  }
};
