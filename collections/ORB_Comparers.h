// Orderings, equalities and change kinds shared by the TORB_ containers.
//
//   TORB_Comparer<T>: Compare(a, b) giving negative, 0 or positive; an empty one stands for
//   TORB_DefaultComparer<T> (numeric order for integers, byte-wise ordinal order for strings,
//   address order for object pointers, operator<=> for records).
//   TORB_EqualityComparer<K>: Equals and GetHashCode for dictionary keys; empty means
//   TORB_DefaultEqualityComparer<K> (operator== and TORB_GetHashCode).
//
//   vela::TORB_List<std::string> byLength(
//       [](const std::string& a, const std::string& b) { return int(a.size()) - int(b.size()); });
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "collections/ORB_Hash.h"

namespace vela {

// What happened to an element or key; passed to change callbacks.
enum class TORB_CollectionNotification { cnAdded, cnExtracted, cnRemoved };

template <class T>
using TORB_Comparer = std::function<int(const T&, const T&)>;

template <class T>
struct TORB_DefaultComparer {
  static int Compare(const T& a, const T& b) {
    if constexpr (std::three_way_comparable<T>) {
      // std::compare_three_way also gives a total order over unrelated pointers.
      const auto order = std::compare_three_way{}(a, b);
      return order < 0 ? -1 : (order > 0 ? 1 : 0);
    } else {
      static_assert(std::totally_ordered<T>,
                    "no default order for this element type: give it operator<=> or pass a "
                    "comparer");
      return a < b ? -1 : (b < a ? 1 : 0);
    }
  }
  int operator()(const T& a, const T& b) const { return Compare(a, b); }
};

template <class K>
struct TORB_EqualityComparer {
  std::function<bool(const K&, const K&)> Equals;
  std::function<int32_t(const K&)> GetHashCode;

  // True when both functions are given; a comparer with only one of them is refused by the
  // dictionary.
  bool IsComplete() const { return Equals && GetHashCode; }
  bool IsEmpty() const { return !Equals && !GetHashCode; }
};

template <class K>
struct TORB_DefaultEqualityComparer {
  static bool Equals(const K& a, const K& b) { return a == b; }
  static int32_t GetHashCode(const K& key) { return TORB_GetHashCode(key); }
};

namespace orb_detail {

// Calls f with a callable Compare(a, b): the given comparer, or, when it is empty, the default
// one as a plain function object, so that sorting and searching with the default order pay no
// indirect call per comparison.
template <class T, class F>
decltype(auto) WithComparer(const TORB_Comparer<T>& comparer, F&& f) {
  if (comparer) {
    return f([&comparer](const T& a, const T& b) { return comparer(a, b); });
  }
  return f(TORB_DefaultComparer<T>{});
}

}  // namespace orb_detail
}  // namespace vela
