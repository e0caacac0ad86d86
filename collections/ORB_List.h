// TORB_List<T>: a growable array list with an ordering comparer and change notifications.
//
// Elements are stored contiguously; raising Count exposes new elements holding T{}. Capacity
// grows from 0 to exactly what the first request needs and doubles after that. Every element
// that enters or leaves the list is announced to NotifyItem (added, removed, or extracted for
// Extract), which calls the OnNotify callback; owning subclasses free objects there. Without a
// callback or owning subclass no notification code runs.
//
//   vela::TORB_List<int> list;                  // default order: numeric
//   list.AddToSortedList_IfNotContained(5);     // sorted insert without duplicates
//   int at = 0;
//   if (list.BinarySearch(5, at)) { ... }       // at: first equal element or insertion point
//   for (int v : list) { ... }                  // iterators are pointers into the storage
//
// Index errors raise std::out_of_range and leave the list unchanged; a list that cannot grow any
// further raises std::length_error. Not synchronised: one thread at a time.
#pragma once

#include <algorithm>
#include <climits>
#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "collections/ORB_Comparers.h"
#include "collections/ORB_Errors.h"

namespace vela {

template <class T>
class TORB_List {
  static_assert(!std::is_same_v<T, bool>, "TORB_List<bool> would not store its elements in place");

 public:
  using value_type = T;
  using P = T*;
  using iterator = T*;
  using const_iterator = const T*;
  // Called after an element entered (cnAdded) or left (cnRemoved, cnExtracted) the list. It
  // must not change the list.
  using TNotifyEvent = std::function<void(const TORB_List& sender, const T& item,
                                          TORB_CollectionNotification action)>;

  // Enumerator in the list's own style: MoveNext, then Current; Current past the end raises
  // std::out_of_range. Range-for and the standard algorithms use begin()/end() instead.
  class TEnumerator {
   public:
    explicit TEnumerator(const TORB_List& list) : FList(&list) {}
    bool MoveNext() {
      if (FIndex >= FList->Count()) return false;
      ++FIndex;
      return FIndex < FList->Count();
    }
    const T& Current() const { return FList->Items(FIndex); }

   private:
    const TORB_List* FList;
    int FIndex = -1;
  };

  TORB_List() = default;
  // An empty comparer means the default order of T.
  explicit TORB_List(TORB_Comparer<T> comparer) : FComparer(std::move(comparer)) {}
  // The elements, added as one range (capacity exactly their number).
  TORB_List(std::initializer_list<T> items) { InsertRange(0, items); }
  // Default order, then InsertRange(0, collection).
  template <std::ranges::input_range R>
  requires(!std::derived_from<std::remove_cvref_t<R>, TORB_List> &&
           std::convertible_to<std::ranges::range_reference_t<R>,
                               T>) explicit TORB_List(const R& collection) {
    InsertRange(0, collection);
  }

  // A new list with the default order (not the mother's) holding the mother's elements in
  // order, added as one range.
  static TORB_List Clone(const TORB_List& mother) {
    TORB_List list;
    list.InsertRange(0, std::span<const T>(mother.begin(), mother.end()));
    return list;
  }

  // Copying would be ambiguous for owning lists; use Clone or AssignFrom.
  TORB_List(const TORB_List&) = delete;
  TORB_List& operator=(const TORB_List&) = delete;

  TORB_List(TORB_List&& other) noexcept
      : FComparer(std::exchange(other.FComparer, nullptr)),
        FOnNotify(std::exchange(other.FOnNotify, nullptr)) {
    FItems.swap(other.FItems);
    UpdateNotify();
    other.UpdateNotify();
  }

  // Removes this list's elements (with removed notifications), then takes the other's elements,
  // comparer and callback.
  TORB_List& operator=(TORB_List&& other) {
    if (this != &other) {
      Clear();
      FItems.swap(other.FItems);
      FComparer = std::exchange(other.FComparer, nullptr);
      FOnNotify = std::exchange(other.FOnNotify, nullptr);
      UpdateNotify();
      other.UpdateNotify();
    }
    return *this;
  }

  // Removes every element with a removed notification; an exception of a callback is swallowed
  // so that the remaining elements are still announced.
  virtual ~TORB_List() { ReleaseAll(); }

  // --- Properties ---------------------------------------------------------------------------

  int Count() const { return static_cast<int>(FItems.size()); }
  // Below 0: std::out_of_range. Above the capacity: the capacity becomes exactly c and the new
  // slots hold T{}. Below Count: the tail is removed (one removed notification per element).
  void SetCount(int c) {
    if (c < 0) orb_detail::ThrowOutOfRange("TORB_List.SetCount: negative count");
    if (Capacity() < c) SetCapacity(c);
    if (c < Count()) {
      DeleteRange(c, Count() - c);
    } else {
      FItems.resize(static_cast<std::size_t>(c));
    }
  }

  int Capacity() const { return static_cast<int>(FItems.capacity()); }
  // Below Count: first SetCount(c). Then the storage holds exactly c slots.
  void SetCapacity(int c) {
    if (c < Count()) SetCount(c);
    if (c != Capacity()) Reallocate(c);
  }

  const TNotifyEvent& OnNotify() const { return FOnNotify; }
  void SetOnNotify(TNotifyEvent handler) {
    FOnNotify = std::move(handler);
    UpdateNotify();
  }

  const T& Items(int index) const {
    CheckIndex("TORB_List.Items", index);
    return FItems[index];
  }
  const T& operator[](int index) const { return Items(index); }
  // Stores value, then announces the old element removed and the new one added.
  void SetItems(int index, T value) {
    CheckIndex("TORB_List.SetItems", index);
    if (!FNotify) {
      FItems[index] = std::move(value);
      return;
    }
    T old = std::exchange(FItems[index], std::move(value));
    NotifyItem(old, TORB_CollectionNotification::cnRemoved);
    NotifyItem(FItems[index], TORB_CollectionNotification::cnAdded);
  }

  // The element in place, for changing records without copying. Valid until the list grows,
  // shrinks or moves elements.
  T* Items_Ptr(int index) {
    CheckIndex("TORB_List.Items_Ptr", index);
    return &FItems[index];
  }
  const T* Items_Ptr(int index) const {
    CheckIndex("TORB_List.Items_Ptr", index);
    return &FItems[index];
  }

  const T& First() const { return Items(0); }
  const T& Last() const { return Items(Count() - 1); }

  // The comparer given at construction; empty when the list uses the default order.
  const TORB_Comparer<T>& Comparer() const { return FComparer; }
  // Compares with the list's comparer.
  int CompareItems(const T& a, const T& b) const {
    return FComparer ? FComparer(a, b) : TORB_DefaultComparer<T>::Compare(a, b);
  }

  bool IsEmpty() const { return FItems.empty(); }
  bool IndexInRange(int index) const { return 0 <= index && index < Count(); }

  // --- Adding -------------------------------------------------------------------------------

  // Appends value; returns its index (the old Count).
  int Add(const T& value) {
    if (FItems.size() == FItems.capacity()) [[unlikely]]
      return AddGrowing(T(value));
    FItems.push_back(value);
    return FinishAdd();
  }
  int Add(T&& value) {
    if (FItems.size() == FItems.capacity()) [[unlikely]]
      return AddGrowing(std::move(value));
    FItems.push_back(std::move(value));
    return FinishAdd();
  }

  // Adds value unless an element compares equal to it; true when it was added.
  bool AddIfNotContained(const T& value) {
    if (Contains(value)) return false;
    Add(value);
    return true;
  }

  // 0 <= index <= Count. The tail moves up by one; then the element is announced.
  void Insert(int index, const T& value) { InsertValue(index, T(value)); }
  void Insert(int index, T&& value) { InsertValue(index, std::move(value)); }

  // An array: the tail moves once, all elements are copied in, then each is announced in order.
  void InsertRange(int index, std::span<const T> values) {
    if (index < 0 || index > Count())
      orb_detail::ThrowIndexOutOfRange("TORB_List.InsertRange", index, Count());
    if (values.empty()) return;
    if (Overlaps(values)) {
      const std::vector<T> copy(values.begin(), values.end());
      InsertRange(index, std::span<const T>(copy));
      return;
    }
    const int k = SizeAsCount(values.size());
    EnsureCapacity(SaturatingSum(Count(), k));
    FItems.insert(FItems.begin() + index, values.begin(), values.end());
    if (FNotify) NotifyEach(FItems.data() + index, k, TORB_CollectionNotification::cnAdded);
  }
  void InsertRange(int index, std::initializer_list<T> values) {
    InsertRange(index, std::span<const T>(values.begin(), values.size()));
  }
  // A collection: one Insert per element at index, index + 1, ...
  void InsertRange(int index, const TORB_List& collection) {
    if (&collection == this) {
      const std::vector<T> copy = ToArray();
      InsertEach(index, copy);
    } else {
      InsertEach(index, collection);
    }
  }
  template <std::ranges::input_range R>
  requires(
      !std::derived_from<std::remove_cvref_t<R>, TORB_List> &&
      !std::convertible_to<const R&, std::span<const T>> &&
      std::convertible_to<std::ranges::range_reference_t<R>, T>) void InsertRange(int index,
                                                                                  R&& collection) {
    InsertEach(index, collection);
  }

  void AddRange(std::span<const T> values) { InsertRange(Count(), values); }
  void AddRange(std::initializer_list<T> values) { InsertRange(Count(), values); }
  // A collection: element by element at the end.
  void AddRange(const TORB_List& collection) { InsertRange(Count(), collection); }
  template <std::ranges::input_range R>
  requires(
      !std::derived_from<std::remove_cvref_t<R>, TORB_List> &&
      !std::convertible_to<const R&, std::span<const T>> &&
      std::convertible_to<std::ranges::range_reference_t<R>, T>) void AddRange(R&& collection) {
    InsertEach(Count(), collection);
  }

  // --- Removing -----------------------------------------------------------------------------

  // Removes the first element equal to value; returns the index it had, or -1.
  int Remove(const T& value) {
    const int index = IndexOf(value);
    if (index >= 0) RemoveAt(index, TORB_CollectionNotification::cnRemoved);
    return index;
  }

  void Delete(int index) { RemoveAt(index, TORB_CollectionNotification::cnRemoved); }

  // Removes count elements from index. The elements are taken out and the list is consistent
  // before the removed notifications are sent, one per element in index order.
  void DeleteRange(int index, int count) {
    if (index < 0 || count < 0 || static_cast<long long>(index) + count > Count())
      orb_detail::ThrowOutOfRange("TORB_List.DeleteRange: range outside the list");
    if (count == 0) return;
    const auto first = FItems.begin() + index;
    std::vector<T> deleted;
    if (FNotify)
      deleted.assign(std::make_move_iterator(first), std::make_move_iterator(first + count));
    FItems.erase(first, first + count);
    if (FNotify) NotifyEach(deleted.data(), count, TORB_CollectionNotification::cnRemoved);
  }

  // Removes the first element equal to value with an extracted notification and returns it; a
  // missing value gives T{} and nothing happens.
  T Extract(const T& value) {
    const int index = IndexOf(value);
    if (index < 0) return T();
    return RemoveAt(index, TORB_CollectionNotification::cnExtracted);
  }

  // Count := 0, then Capacity := 0.
  void Clear() {
    SetCount(0);
    SetCapacity(0);
  }

  // Capacity := Count.
  void TrimExcess() { SetCapacity(Count()); }

  // --- Reordering (no notifications) --------------------------------------------------------

  void Exchange(int index1, int index2) {
    CheckIndex("TORB_List.Exchange", index1);
    CheckIndex("TORB_List.Exchange", index2);
    std::swap(FItems[index1], FItems[index2]);
  }

  // Lifts the element at curIndex out and stores it at newIndex, shifting the ones between.
  void Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex("TORB_List.Move", newIndex);
    CheckIndex("TORB_List.Move", curIndex);
    T* base = FItems.data();
    T moving = std::move(base[curIndex]);
    if (curIndex < newIndex) {
      std::move(base + curIndex + 1, base + newIndex + 1, base + curIndex);
    } else {
      std::move_backward(base + newIndex, base + curIndex, base + curIndex + 1);
    }
    base[newIndex] = std::move(moving);
  }

  void Reverse() { std::reverse(begin(), end()); }

  // In-place, unstable. An empty comparer argument means the list's own comparer.
  void Sort() { Sort(FComparer); }
  void Sort(const TORB_Comparer<T>& comparer) {
    orb_detail::WithComparer(comparer ? comparer : FComparer, [this](auto compare) {
      std::sort(begin(), end(), [&compare](const T& a, const T& b) { return compare(a, b) < 0; });
    });
  }

  // --- Searching ----------------------------------------------------------------------------

  bool Contains(const T& value) const { return IndexOf(value) >= 0; }

  int IndexOf(const T& value) const {
    return orb_detail::WithComparer(FComparer, [&](auto compare) {
      for (int i = 0; i < Count(); ++i)
        if (compare(FItems[i], value) == 0) return i;
      return -1;
    });
  }

  int LastIndexOf(const T& value) const {
    return orb_detail::WithComparer(FComparer, [&](auto compare) {
      for (int i = Count() - 1; i >= 0; --i)
        if (compare(FItems[i], value) == 0) return i;
      return -1;
    });
  }

  // For a list sorted by the comparer in use: index becomes the position of the first element
  // not less than item (the first of several equal ones, or the insertion point); the result
  // tells whether that element equals item. An empty comparer argument means the list's own.
  bool BinarySearch(const T& item) const {
    int index = 0;
    return BinarySearch(item, index);
  }
  bool BinarySearch(const T& item, int& index) const {
    return BinarySearch(item, index, FComparer);
  }
  bool BinarySearch(const T& item, int& index, const TORB_Comparer<T>& comparer) const {
    return orb_detail::WithComparer(comparer ? comparer : FComparer, [&](auto compare) {
      const T* first = std::lower_bound(
          begin(), end(), item, [&compare](const T& a, const T& b) { return compare(a, b) < 0; });
      index = static_cast<int>(first - begin());
      return first != end() && compare(*first, item) == 0;
    });
  }

  // On a sorted list: the index of the equal element, or of item inserted where it belongs.
  int AddToSortedList_IfNotContained(const T& item, const TORB_Comparer<T>& comparer = {}) {
    int index = 0;
    if (!BinarySearch(item, index, comparer)) Insert(index, item);
    return index;
  }

  // --- Whole-list operations ----------------------------------------------------------------

  std::vector<T> ToArray() const { return std::vector<T>(begin(), end()); }

  TEnumerator GetEnumerator() const { return TEnumerator(*this); }

  // Clear, then one Add per element of other, in order; the list keeps its own comparer.
  // Assigning a list to itself changes nothing.
  void AssignFrom(const TORB_List& other) {
    if (&other == this) return;
    Clear();
    for (const T& value : other) Add(value);
  }

  // Clears the list, then fills it from the given lists:
  // - none: stays empty; exactly one: AssignFrom it (order and duplicates kept);
  // - several, inAllenAnderen false (union): every element of every list goes through
  //   AddToSortedList_IfNotContained, giving a sorted list without duplicates;
  // - several, inAllenAnderen true (intersection): every list is sorted in place with its own
  //   comparer (the caller's lists change); the elements of the shortest list (on equal length
  //   the later one) that every other list holds are added sorted and without duplicates; an
  //   empty list makes the result empty.
  // This list may be one of the inputs: its elements are taken before it is cleared.
  void MergeFrom(std::span<TORB_List* const> others, bool inAllenAnderen) {
    std::vector<TORB_List*> lists(others.begin(), others.end());
    std::optional<TORB_List> ownElements;
    for (TORB_List*& list : lists) {
      if (list == nullptr) throw std::invalid_argument("TORB_List.MergeFrom: null list");
      if (list == this) {
        if (!ownElements) {
          ownElements.emplace(FComparer);
          ownElements->InsertRange(0, std::span<const T>(begin(), end()));
        }
        list = &*ownElements;
      }
    }
    Clear();
    if (lists.empty()) return;
    if (lists.size() == 1) {
      AssignFrom(*lists[0]);
      return;
    }
    if (!inAllenAnderen) {
      for (const TORB_List* list : lists)
        for (const T& value : *list) AddToSortedList_IfNotContained(value);
      return;
    }
    std::size_t shortest = 0;
    for (std::size_t i = 0; i < lists.size(); ++i) {
      lists[i]->Sort();
      if (lists[i]->Count() <= lists[shortest]->Count()) shortest = i;
      if (lists[shortest]->Count() == 0) return;
    }
    for (const T& value : *lists[shortest]) {
      bool inAll = true;
      for (std::size_t i = 0; i < lists.size() && inAll; ++i) {
        int index = 0;
        if (i != shortest) inAll = lists[i]->BinarySearch(value, index);
      }
      if (inAll) AddToSortedList_IfNotContained(value);
    }
  }
  void MergeFrom(std::initializer_list<TORB_List*> others, bool inAllenAnderen) {
    MergeFrom(std::span<TORB_List* const>(others.begin(), others.size()), inAllenAnderen);
  }

  // --- Iteration ----------------------------------------------------------------------------

  T* begin() { return FItems.data(); }
  T* end() { return FItems.data() + FItems.size(); }
  const T* begin() const { return FItems.data(); }
  const T* end() const { return FItems.data() + FItems.size(); }

 protected:
  // Announces a change: calls OnNotify when set. Overridden by owning lists, which free removed
  // objects here. Only called while the list has a callback or a notification hook.
  virtual void NotifyItem(const T& item, TORB_CollectionNotification action) {
    if (FOnNotify) FOnNotify(*this, item, action);
  }

  // For subclasses whose NotifyItem must run even without a callback.
  void SetNotifyHook(bool on) {
    FNotifyHook = on;
    UpdateNotify();
  }

  // Makes room for n elements: grows when n exceeds the capacity; a negative n (an overflowing
  // request) raises std::length_error.
  void EnsureCapacity(int n) {
    if (n > Capacity()) {
      GrowCapacity(n);
    } else if (n < 0) {
      orb_detail::ThrowCapacity("TORB_List: capacity request overflows");
    }
  }

  // An empty store grows to exactly n slots, else the capacity doubles until it holds n; a
  // capacity of 2^30 or more cannot double.
  void GrowCapacity(int n) {
    int capacity = Capacity();
    if (capacity == 0) {
      capacity = n;
    } else {
      while (capacity < n) {
        if (capacity & 0x40000000) orb_detail::ThrowCapacity("TORB_List: capacity cannot double");
        capacity *= 2;
      }
    }
    SetCapacity(capacity);
  }

  // Takes the element at index out (tail down), then announces it.
  T RemoveAt(int index, TORB_CollectionNotification action) {
    CheckIndex("TORB_List.RemoveAt", index);
    T item = std::move(FItems[static_cast<std::size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    if (FNotify) NotifyItem(item, action);
    return item;
  }

  // Empties the list for destruction: each element is announced removed, each call guarded on
  // its own.
  void ReleaseAll() noexcept {
    std::vector<T> items;
    items.swap(FItems);
    if (!FNotify) return;
    for (const T& item : items) {
      try {
        NotifyItem(item, TORB_CollectionNotification::cnRemoved);
      } catch (...) {
      }
    }
  }

 private:
  void UpdateNotify() { FNotify = static_cast<bool>(FOnNotify) || FNotifyHook; }

  void CheckIndex(const char* operation, int index) const {
    if (static_cast<std::size_t>(static_cast<unsigned>(index)) >= FItems.size())
      orb_detail::ThrowIndexOutOfRange(operation, index, Count());
  }

  // Count + k in 32 bits; an overflow gives -1, which EnsureCapacity refuses.
  static int SaturatingSum(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? -1 : static_cast<int>(sum);
  }
  static int SizeAsCount(std::size_t n) {
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
  }

  bool Overlaps(std::span<const T> values) const {
    const T* base = FItems.data();
    if (base == nullptr || values.empty()) return false;
    const std::less<const T*> before{};
    return !before(values.data(), base) && before(values.data(), base + FItems.capacity());
  }

  // Gives the storage exactly capacity slots (at least Count), moving the elements once. The
  // vector's capacity is the list's: reserve allocates exactly what it is asked for (the
  // capacity tests hold the library to that), and every insertion is preceded by
  // EnsureCapacity, so the vector never reallocates on its own.
  void Reallocate(int capacity) {
    const auto slots = static_cast<std::size_t>(capacity);
    if (slots > FItems.capacity()) {
      FItems.reserve(slots);
      return;
    }
    std::vector<T> fresh;
    fresh.reserve(slots);
    fresh.insert(fresh.end(), std::make_move_iterator(FItems.begin()),
                 std::make_move_iterator(FItems.end()));
    FItems.swap(fresh);
  }

  int FinishAdd() {
    if (FNotify) [[unlikely]]
      NotifyLastAdded();
    return Count() - 1;
  }

  // Out of line, so that the append loop of a caller stays small when nobody listens.
  [[gnu::noinline, gnu::cold]] void NotifyLastAdded() {
    NotifyItem(FItems.back(), TORB_CollectionNotification::cnAdded);
  }

  [[gnu::noinline]] int AddGrowing(T value) {
    EnsureCapacity(SaturatingSum(Count(), 1));
    FItems.push_back(std::move(value));
    return FinishAdd();
  }

  void InsertValue(int index, T value) {
    if (index < 0 || index > Count())
      orb_detail::ThrowIndexOutOfRange("TORB_List.Insert", index, Count());
    EnsureCapacity(SaturatingSum(Count(), 1));
    const auto at = FItems.insert(FItems.begin() + index, std::move(value));
    if (FNotify) NotifyItem(*at, TORB_CollectionNotification::cnAdded);
  }

  template <class R>
  void InsertEach(int index, R&& collection) {
    for (auto&& value : collection) Insert(index++, static_cast<T>(value));
  }

  // Announces count elements; a throwing callback does not keep the others from being
  // announced (owning lists free them there); the first exception is passed on afterwards.
  void NotifyEach(const T* items, int count, TORB_CollectionNotification action) {
    std::exception_ptr first;
    for (int i = 0; i < count; ++i) {
      try {
        NotifyItem(items[i], action);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
  }

  std::vector<T> FItems;       // the Count elements; its capacity is the list's capacity
  TORB_Comparer<T> FComparer;  // empty: TORB_DefaultComparer<T>
  TNotifyEvent FOnNotify;
  bool FNotifyHook = false;  // a subclass needs NotifyItem
  bool FNotify = false;      // FOnNotify or FNotifyHook: NotifyItem is called at all
};

}  // namespace vela
