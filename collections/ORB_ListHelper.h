// TORB_List_Helper<T>: operations over whole TORB_Lists: comparing two lists, writing a list
// to a text stream and reading it back (one element per line), sorting with removal of
// duplicates, binary search for the first equal element, comma-separated text, and enumerating
// element pointers.
//
//   using H = vela::TORB_List_Helper<int>;
//   auto text = [](const int& v) { return std::to_string(v); };
//   H::SaveToStream(list, out, text);
//   H::LoadFromStream(in, list, [](const std::string& s) { return std::stoi(s); });
//   std::string joined = H::ToCommaSeperatedString(list, text);   // "1, 2, 3"
//   for (int* p : H::GetPEnumerator(list)) *p += 1;
//
// Streams are UTF-8 text; lines end in "\n" ("\r\n" and a leading byte order mark are accepted
// when reading).
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <iterator>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "collections/ORB_Comparers.h"
#include "collections/ORB_List.h"

namespace vela {

template <class T>
using TORB_FromString_Func = std::function<T(const std::string&)>;
template <class T>
using TORB_ToString_Func = std::function<std::string(const T&)>;
// The same, bound to an object: a lambda capturing it.
template <class T>
using TORB_ToString_FuncOfObj = std::function<std::string(const T&)>;

template <class T>
struct TORB_List_Helper {
  // Enumerates the addresses of a list's elements in index order, so that records can be
  // changed in place: for (T* p : GetPEnumerator(list)).
  class TPEnumerator {
   public:
    class iterator {
     public:
      using iterator_concept = std::forward_iterator_tag;
      using value_type = T*;
      using difference_type = std::ptrdiff_t;
      iterator() = default;
      explicit iterator(T* current) : FCurrent(current) {}
      T* operator*() const { return FCurrent; }
      iterator& operator++() {
        ++FCurrent;
        return *this;
      }
      iterator operator++(int) { return iterator(FCurrent++); }
      friend bool operator==(const iterator&, const iterator&) = default;

     private:
      T* FCurrent = nullptr;
    };
    explicit TPEnumerator(TORB_List<T>& list) : FList(&list) {}
    iterator begin() const { return iterator(FList->begin()); }
    iterator end() const { return iterator(FList->end()); }

   private:
    TORB_List<T>* FList;
  };

  // The count difference when the counts differ (elements are then not compared); otherwise the
  // first non-zero Compare(list1[i], list2[i]), or 0. An empty comparer means T's default.
  static int CompareTwoLists(const TORB_List<T>& list1, const TORB_List<T>& list2,
                             const TORB_Comparer<T>& comparer = {}) {
    const int difference = list1.Count() - list2.Count();
    if (difference != 0) return difference;
    return orb_detail::WithComparer(comparer, [&](auto compare) {
      for (int i = 0; i < list1.Count(); ++i) {
        const int result = compare(list1[i], list2[i]);
        if (result != 0) return result;
      }
      return 0;
    });
  }

  // CompareTwoLists of sorted copies of both lists; the lists themselves stay as they are.
  static int CompareTwoLists_OrderIrrelevant(const TORB_List<T>& list1, const TORB_List<T>& list2,
                                             const TORB_Comparer<T>& comparer) {
    TORB_List<T> sorted1(comparer);
    TORB_List<T> sorted2(comparer);
    sorted1.AddRange(std::span<const T>(list1.begin(), list1.end()));
    sorted2.AddRange(std::span<const T>(list2.begin(), list2.end()));
    sorted1.Sort();
    sorted2.Sort();
    return CompareTwoLists(sorted1, sorted2, comparer);
  }

  // Clears target, then adds fromString(line) for every line of source up to its end.
  static void LoadFromStream(std::istream& source, TORB_List<T>& target,
                             const TORB_FromString_Func<T>& fromString) {
    target.Clear();
    std::string line;
    bool first = true;
    while (std::getline(source, line)) {
      if (first && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
      first = false;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      target.Add(fromString(line));
    }
    if (source.bad()) throw std::runtime_error("TORB_List_Helper.LoadFromStream: read error");
  }

  // Writes toString(element) as one line per element, in index order, and flushes.
  static void SaveToStream(const TORB_List<T>& source, std::ostream& target,
                           const TORB_ToString_Func<T>& toString) {
    for (const T& item : source) target << toString(item) << '\n';
    target.flush();
    if (!target) throw std::runtime_error("TORB_List_Helper.SaveToStream: write error");
  }

  // Sorts with the list's own comparer, then keeps the first of each run of elements that
  // compare equal under comparer (the list's own when empty). The list's notifications fire for
  // the clearing and re-adding, so this is meant for value elements.
  static void SortAndRemoveDuplicates(TORB_List<T>& list, const TORB_Comparer<T>& comparer) {
    if (list.IsEmpty()) return;
    list.Sort();
    const std::vector<T> sorted = list.ToArray();
    list.Clear();
    list.Add(sorted[0]);
    orb_detail::WithComparer(comparer ? comparer : list.Comparer(), [&](auto compare) {
      for (std::size_t i = 1; i < sorted.size(); ++i)
        if (compare(sorted[i], list.Last()) != 0) list.Add(sorted[i]);
    });
  }
  static void SortAndRemoveDuplicates(TORB_List<T>& list) {
    SortAndRemoveDuplicates(list, list.Comparer());
  }

  // BinarySearch with the list's comparer; when found, index is the first equal element.
  static bool BinarySearch_First(const TORB_List<T>& list, const T& item, int& index) {
    const bool found = list.BinarySearch(item, index);
    if (found)
      while (index > 0 && list.CompareItems(list[index - 1], item) == 0) --index;
    return found;
  }

  // The elements' texts joined by ", "; no separator is added while the text built so far is
  // still empty (so leading empty texts leave no trace).
  static std::string ToCommaSeperatedString(const TORB_List<T>& list,
                                            const TORB_ToString_Func<T>& toString) {
    return Join(std::span<const T>(list.begin(), list.end()), toString);
  }
  static std::string ToCommaSeperatedString(std::span<const T> items,
                                            const TORB_ToString_Func<T>& toString) {
    return Join(items, toString);
  }

  static TPEnumerator GetPEnumerator(TORB_List<T>& list) { return TPEnumerator(list); }

 private:
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

  static std::string Join(std::span<const T> items, const TORB_ToString_Func<T>& toString) {
    std::string text;
    for (const T& item : items) {
      if (!text.empty()) text += ", ";
      text += toString(item);
    }
    return text;
  }
};

}  // namespace vela
