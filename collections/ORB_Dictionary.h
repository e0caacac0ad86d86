// TORB_Dictionary<K, V>: a hash table with open addressing and linear probing.
//
// Each slot holds a 31-bit hash code (-1 marks an empty slot), the key and the value. Slot
// counts are 0 or powers of two of at least 4; the table doubles when an insertion finds it
// three quarters full, so at least one slot always stays empty. Removal closes the gap by
// shifting later entries of the probe chain back (no tombstones). Enumeration visits the slots
// in order, so it follows the hash codes, not the insertion order.
//
//   vela::TORB_Dictionary<vela::TIntPair, std::string> names;
//   names.Add({1, 42}, "Filiale 42");                 // TORB_EDuplicateKey when present
//   names.AddOrSetValue({1, 42}, "Zentrale");        // insert or replace
//   std::string name;
//   if (names.TryGetValue({1, 42}, name)) { ... }
//   for (const auto& [key, value] : names) { ... }   // Values() gives mutable values
//
// Keys and values entering or leaving the table are announced to NotifyKey / NotifyValue
// (key first, then value), which call the callbacks; owning subclasses free objects there.
// A missing key raises TORB_EKeyNotFound where a value is required. Not synchronised.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "collections/ORB_Comparers.h"
#include "collections/ORB_Errors.h"

namespace vela {

template <class K, class V>
struct TORB_Pair {
  K Key;
  V Value;
};

template <class K, class V>
class TORB_Dictionary {
 public:
  using TPair = TORB_Pair<K, V>;
  using PValue = V*;
  // Called after a key or value entered (cnAdded) or left (cnRemoved, cnExtracted) the table.
  // They must not change the dictionary.
  using TKeyNotifyEvent = std::function<void(const TORB_Dictionary& sender, const K& key,
                                             TORB_CollectionNotification action)>;
  using TValueNotifyEvent = std::function<void(const TORB_Dictionary& sender, const V& value,
                                               TORB_CollectionNotification action)>;

 protected:
  static constexpr int32_t kEmpty = -1;
  struct TItem : TPair {
    int32_t HashCode = kEmpty;
  };

 private:
  struct ProjectPair {
    const TPair& operator()(const TItem& item) const { return item; }
  };
  struct ProjectKey {
    const K& operator()(const TItem& item) const { return item.Key; }
  };
  struct ProjectValue {
    V& operator()(TItem& item) const { return item.Value; }
    const V& operator()(const TItem& item) const { return item.Value; }
  };

 public:
  // Forward iterator over the occupied slots in slot order.
  template <class ItemT, class Project>
  class TSlotIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using reference = decltype(Project{}(std::declval<ItemT&>()));
    using value_type = std::remove_cvref_t<reference>;
    using pointer = std::add_pointer_t<reference>;

    TSlotIterator() = default;
    TSlotIterator(ItemT* current, ItemT* end) : FCurrent(current), FEnd(end) { SkipEmpty(); }
    reference operator*() const { return Project{}(*FCurrent); }
    pointer operator->() const { return &Project{}(*FCurrent); }
    TSlotIterator& operator++() {
      ++FCurrent;
      SkipEmpty();
      return *this;
    }
    TSlotIterator operator++(int) {
      TSlotIterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const TSlotIterator& a, const TSlotIterator& b) {
      return a.FCurrent == b.FCurrent;
    }

   private:
    void SkipEmpty() {
      while (FCurrent != FEnd && FCurrent->HashCode == kEmpty) ++FCurrent;
    }
    ItemT* FCurrent = nullptr;
    ItemT* FEnd = nullptr;
  };

  using const_iterator = TSlotIterator<const TItem, ProjectPair>;
  using iterator = const_iterator;  // keys must not change in place

  // A view of the keys or values; Count is the dictionary's. Valid while the dictionary lives.
  template <class DictT, class ItemT, class Project>
  class TView {
   public:
    explicit TView(DictT& dictionary) : FDictionary(&dictionary) {}
    int Count() const { return FDictionary->Count(); }
    TSlotIterator<ItemT, Project> begin() const {
      return {FDictionary->FItems.get(), FDictionary->FItems.get() + FDictionary->FSlotCount};
    }
    TSlotIterator<ItemT, Project> end() const {
      ItemT* last = FDictionary->FItems.get() + FDictionary->FSlotCount;
      return {last, last};
    }
    auto ToArray() const {
      std::vector<std::remove_cvref_t<decltype(Project{}(std::declval<ItemT&>()))>> result;
      result.reserve(static_cast<std::size_t>(Count()));
      for (const auto& element : *this) result.push_back(element);
      return result;
    }

   private:
    DictT* FDictionary;
  };
  using TKeyCollection = TView<const TORB_Dictionary, const TItem, ProjectKey>;
  using TValueCollection = TView<TORB_Dictionary, TItem, ProjectValue>;
  using TConstValueCollection = TView<const TORB_Dictionary, const TItem, ProjectValue>;

  // --- Construction -------------------------------------------------------------------------

  TORB_Dictionary() = default;
  // Slots for capacity entries (see Capacity()); below 0: std::out_of_range.
  explicit TORB_Dictionary(int capacity) { SetCapacity(capacity); }
  // An empty comparer means the key type's default (for strings exact and case-sensitive).
  explicit TORB_Dictionary(TORB_EqualityComparer<K> comparer)
      : TORB_Dictionary(0, std::move(comparer)) {}
  TORB_Dictionary(int capacity, TORB_EqualityComparer<K> comparer) {
    SetComparer(std::move(comparer));
    SetCapacity(capacity);
  }
  // Fills by AddOrSetValue, so later pairs win.
  TORB_Dictionary(std::initializer_list<TPair> pairs, TORB_EqualityComparer<K> comparer = {}) {
    SetComparer(std::move(comparer));
    for (const TPair& pair : pairs) AddOrSetValue(pair.Key, pair.Value);
  }
  template <std::ranges::input_range R>
  requires(!std::derived_from<std::remove_cvref_t<R>, TORB_Dictionary>) &&
      std::convertible_to<std::ranges::range_reference_t<R>, const TPair&> explicit TORB_Dictionary(
          const R& pairs, TORB_EqualityComparer<K> comparer = {}) {
    SetComparer(std::move(comparer));
    for (const TPair& pair : pairs) AddOrSetValue(pair.Key, pair.Value);
  }

  // A new dictionary with the default comparer holding the mother's pairs, added by Add in the
  // mother's enumeration order.
  static TORB_Dictionary Clone(const TORB_Dictionary& mother) {
    TORB_Dictionary dictionary;
    for (const TPair& pair : mother) dictionary.Add(pair.Key, pair.Value);
    return dictionary;
  }

  TORB_Dictionary(const TORB_Dictionary&) = delete;
  TORB_Dictionary& operator=(const TORB_Dictionary&) = delete;

  TORB_Dictionary(TORB_Dictionary&& other) noexcept
      : FItems(std::move(other.FItems)),
        FSlotCount(std::exchange(other.FSlotCount, 0)),
        FCount(std::exchange(other.FCount, 0)),
        FGrowThreshold(std::exchange(other.FGrowThreshold, 0)),
        FComparer(std::exchange(other.FComparer, {})),
        FCustomComparer(std::exchange(other.FCustomComparer, false)),
        FOnKeyNotify(std::exchange(other.FOnKeyNotify, nullptr)),
        FOnValueNotify(std::exchange(other.FOnValueNotify, nullptr)) {
    UpdateNotify();
    other.UpdateNotify();
  }
  // Clears this dictionary (with notifications), then takes the other's entries, comparer and
  // callbacks.
  TORB_Dictionary& operator=(TORB_Dictionary&& other) {
    if (this != &other) {
      Clear();
      FItems = std::move(other.FItems);
      FSlotCount = std::exchange(other.FSlotCount, 0);
      FCount = std::exchange(other.FCount, 0);
      FGrowThreshold = std::exchange(other.FGrowThreshold, 0);
      FComparer = std::exchange(other.FComparer, {});
      FCustomComparer = std::exchange(other.FCustomComparer, false);
      FOnKeyNotify = std::exchange(other.FOnKeyNotify, nullptr);
      FOnValueNotify = std::exchange(other.FOnValueNotify, nullptr);
      UpdateNotify();
      other.UpdateNotify();
    }
    return *this;
  }

  // Clears with removed notifications; an exception of a callback is swallowed so that the
  // remaining entries are still announced.
  virtual ~TORB_Dictionary() { ReleaseAll(); }

  // --- Properties ---------------------------------------------------------------------------

  int Count() const { return FCount; }
  // Number of slots (0 or a power of two of at least 4) and the entry count at which the next
  // insertion grows the table (three quarters of the slots).
  int Capacity() const { return FSlotCount; }
  int GrowThreshold() const { return FGrowThreshold; }

  TKeyCollection Keys() const { return TKeyCollection(*this); }
  TValueCollection Values() { return TValueCollection(*this); }
  TConstValueCollection Values() const { return TConstValueCollection(*this); }

  const TKeyNotifyEvent& OnKeyNotify() const { return FOnKeyNotify; }
  void SetOnKeyNotify(TKeyNotifyEvent handler) {
    FOnKeyNotify = std::move(handler);
    UpdateNotify();
  }
  const TValueNotifyEvent& OnValueNotify() const { return FOnValueNotify; }
  void SetOnValueNotify(TValueNotifyEvent handler) {
    FOnValueNotify = std::move(handler);
    UpdateNotify();
  }

  // The value of key; TORB_EKeyNotFound when missing.
  const V& Items(const K& key) const {
    return FItems[RequireSlot(key, "TORB_Dictionary.Items")].Value;
  }
  // Replaces the value of a present key (old value removed, new added); never inserts:
  // TORB_EKeyNotFound when missing.
  void SetItems(const K& key, V value) {
    ReplaceAt(RequireSlot(key, "TORB_Dictionary.SetItems"), std::move(value));
  }

  // --- Adding and replacing -----------------------------------------------------------------

  // Inserts; a present key raises TORB_EDuplicateKey (the table may have grown, nothing else
  // changed).
  void Add(K key, V value) {
    int32_t hash = 0;
    bool found = false;
    const int32_t slot = FindForInsert(key, hash, found);
    if (found) throw TORB_EDuplicateKey("TORB_Dictionary.Add: duplicate key");
    InsertAt(slot, hash, std::move(key), std::move(value));
  }

  // Inserts, or replaces the value of a present key.
  void AddOrSetValue(K key, V value) {
    int32_t hash = 0;
    bool found = false;
    const int32_t slot = FindForInsert(key, hash, found);
    if (found) {
      ReplaceAt(slot, std::move(value));
    } else {
      InsertAt(slot, hash, std::move(key), std::move(value));
    }
  }

  // Clear, then AddOrSetValue for every pair. Assigning a dictionary to itself changes nothing.
  template <std::ranges::input_range R>
  requires std::convertible_to < std::ranges::range_reference_t<R>,
  const TPair& > void AssignFrom(const R& pairs) {
    if constexpr (std::derived_from<std::remove_cvref_t<R>, TORB_Dictionary>) {
      if (static_cast<const TORB_Dictionary*>(&pairs) == this) return;
    }
    Clear();
    for (const TPair& pair : pairs) AddOrSetValue(pair.Key, pair.Value);
  }

  // --- Removing -----------------------------------------------------------------------------

  // Removes key's entry (key, then value announced removed); a missing key changes nothing.
  void Remove(const K& key) {
    bool found = false;
    const int32_t slot = FindSlot(key, found);
    if (found) RemoveAt(slot, TORB_CollectionNotification::cnRemoved);
  }

  // Removes key's entry with extracted notifications and hands it back; a missing key gives
  // (key, V{}) and changes nothing.
  TPair ExtractPair(const K& key) {
    bool found = false;
    const int32_t slot = FindSlot(key, found);
    if (!found) return TPair{key, V()};
    return RemoveAt(slot, TORB_CollectionNotification::cnExtracted);
  }

  // Empties the table first (no slots), then announces every former key and its value removed,
  // in slot order. A throwing callback does not keep the other entries from being announced;
  // the first exception is passed on afterwards.
  void Clear() {
    std::unique_ptr<TItem[]> items = std::move(FItems);
    const int32_t slots = std::exchange(FSlotCount, 0);
    FCount = 0;
    FGrowThreshold = 0;
    if (!FNotify) return;
    std::exception_ptr first;
    for (int32_t i = 0; i < slots; ++i) {
      if (items[i].HashCode == kEmpty) continue;
      try {
        NotifyKey(items[i].Key, TORB_CollectionNotification::cnRemoved);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
      try {
        NotifyValue(items[i].Value, TORB_CollectionNotification::cnRemoved);
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first) std::rethrow_exception(first);
  }

  // Shrinks to the fewest slots that hold Count + 1 entries.
  void TrimExcess() { SetCapacity(FCount + 1); }

  // --- Looking up ---------------------------------------------------------------------------

  // True and the value when present; false and V{} when missing.
  bool TryGetValue(const K& key, V& value) const {
    bool found = false;
    const int32_t slot = FindSlot(key, found);
    value = found ? FItems[slot].Value : V();
    return found;
  }

  // The value in place, or nullptr (success false) when missing. Valid until the table changes.
  V* TryGetValuePointer(const K& key, bool& success) {
    const int32_t slot = FindSlot(key, success);
    return success ? &FItems[slot].Value : nullptr;
  }
  V* TryGetValuePointer(const K& key) {
    bool success = false;
    return TryGetValuePointer(key, success);
  }

  // The value in place; TORB_EKeyNotFound when missing.
  V* GetPItem(const K& key) { return &FItems[RequireSlot(key, "TORB_Dictionary.GetPItem")].Value; }

  bool ContainsKey(const K& key) const {
    bool found = false;
    FindSlot(key, found);
    return found;
  }

  // Linear scan with the value type's operator==.
  bool ContainsValue(const V& value) const {
    for (const V& candidate : Values())
      if (TORB_DefaultEqualityComparer<V>::Equals(candidate, value)) return true;
    return false;
  }

  std::vector<TPair> ToArray() const {
    std::vector<TPair> result;
    result.reserve(static_cast<std::size_t>(FCount));
    for (const TPair& pair : *this) result.push_back(pair);
    return result;
  }

  const_iterator begin() const { return {FItems.get(), FItems.get() + FSlotCount}; }
  const_iterator end() const { return {FItems.get() + FSlotCount, FItems.get() + FSlotCount}; }

 protected:
  // Announce a key or value change: call the callback when set. Overridden by owning
  // dictionaries, which free removed objects here. Only called while a callback or a
  // notification hook is present.
  virtual void NotifyKey(const K& key, TORB_CollectionNotification action) {
    if (FOnKeyNotify) FOnKeyNotify(*this, key, action);
  }
  virtual void NotifyValue(const V& value, TORB_CollectionNotification action) {
    if (FOnValueNotify) FOnValueNotify(*this, value, action);
  }

  // For subclasses whose NotifyKey/NotifyValue must run even without callbacks.
  void SetNotifyHook(bool on) {
    FNotifyHook = on;
    UpdateNotify();
  }

  // Grows first when Count has reached the threshold, then looks key up: the slot holding it
  // (found) or the empty slot where it belongs.
  int32_t FindForInsert(const K& key, int32_t& hash, bool& found) {
    if (FCount >= FGrowThreshold) Grow();
    hash = Hash(key);
    return Probe(key, hash, found);
  }

  // The slot holding key, or (found false) the empty slot that ends its probe chain; -1 when
  // the table has no slots.
  int32_t FindSlot(const K& key, bool& found) const {
    if (FSlotCount == 0) {
      found = false;
      return -1;
    }
    return Probe(key, Hash(key), found);
  }

  // Stores a new entry in the empty slot, then announces key and value added.
  void InsertAt(int32_t slot, int32_t hash, K key, V value) {
    TItem& item = FItems[slot];
    item.Key = std::move(key);
    item.Value = std::move(value);
    item.HashCode = hash;
    ++FCount;
    if (FNotify) {
      NotifyKey(item.Key, TORB_CollectionNotification::cnAdded);
      NotifyValue(item.Value, TORB_CollectionNotification::cnAdded);
    }
  }

  // Stores the new value, then announces the old one removed and the new one added.
  void ReplaceAt(int32_t slot, V value) {
    V& stored = FItems[slot].Value;
    if (!FNotify) {
      stored = std::move(value);
      return;
    }
    V old = std::exchange(stored, std::move(value));
    NotifyValue(old, TORB_CollectionNotification::cnRemoved);
    NotifyValue(stored, TORB_CollectionNotification::cnAdded);
  }

  const V& ValueAt(int32_t slot) const { return FItems[slot].Value; }

  // Takes the entry out, closes the gap by shifting later entries of the chain back, then
  // announces key and value.
  TPair RemoveAt(int32_t slot, TORB_CollectionNotification action) {
    const int32_t mask = FSlotCount - 1;
    TPair pair{std::move(FItems[slot].Key), std::move(FItems[slot].Value)};
    int32_t gap = slot;
    for (int32_t next = (gap + 1) & mask; FItems[next].HashCode != kEmpty;
         next = (next + 1) & mask) {
      const int32_t home = FItems[next].HashCode & mask;
      // The entry at next may stay when its home lies in the circular range (gap, next].
      const bool stays = gap < next ? (gap < home && home <= next) : (gap < home || home <= next);
      if (!stays) {
        FItems[gap] = std::move(FItems[next]);
        gap = next;
      }
    }
    FItems[gap] = TItem();
    --FCount;
    if (FNotify) {
      NotifyKey(pair.Key, action);
      NotifyValue(pair.Value, action);
    }
    return pair;
  }

  // Empties the table for destruction, each announcement guarded on its own.
  void ReleaseAll() noexcept {
    std::unique_ptr<TItem[]> items = std::move(FItems);
    const int32_t slots = std::exchange(FSlotCount, 0);
    FCount = 0;
    FGrowThreshold = 0;
    if (!FNotify) return;
    for (int32_t i = 0; i < slots; ++i) {
      if (items[i].HashCode == kEmpty) continue;
      try {
        NotifyKey(items[i].Key, TORB_CollectionNotification::cnRemoved);
      } catch (...) {
      }
      try {
        NotifyValue(items[i].Value, TORB_CollectionNotification::cnRemoved);
      } catch (...) {
      }
    }
  }

 private:
  void SetComparer(TORB_EqualityComparer<K> comparer) {
    if (!comparer.IsEmpty() && !comparer.IsComplete())
      throw std::invalid_argument("TORB_Dictionary: a comparer needs both Equals and GetHashCode");
    FCustomComparer = comparer.IsComplete();
    FComparer = std::move(comparer);
  }

  void UpdateNotify() { FNotify = FOnKeyNotify || FOnValueNotify || FNotifyHook; }

  // The key's 31-bit hash code; never kEmpty.
  int32_t Hash(const K& key) const {
    const int32_t code = FCustomComparer ? FComparer.GetHashCode(key)
                                         : TORB_DefaultEqualityComparer<K>::GetHashCode(key);
    const uint32_t positive = static_cast<uint32_t>(code) & 0x7FFFFFFFu;
    return static_cast<int32_t>((positive + 1u) & 0x7FFFFFFFu);
  }

  int32_t Probe(const K& key, int32_t hash, bool& found) const {
    if (FCustomComparer) {
      return ProbeWith(key, hash, found,
                       [this](const K& a, const K& b) { return FComparer.Equals(a, b); });
    }
    return ProbeWith(key, hash, found, [](const K& a, const K& b) {
      return TORB_DefaultEqualityComparer<K>::Equals(a, b);
    });
  }

  // Linear probing from the key's home slot; ends at the key or at an empty slot, of which the
  // table always keeps one.
  template <class Equals>
  int32_t ProbeWith(const K& key, int32_t hash, bool& found, Equals equals) const {
    const int32_t mask = FSlotCount - 1;
    const TItem* items = FItems.get();
    for (int32_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const int32_t stored = items[slot].HashCode;
      if (stored == kEmpty) {
        found = false;
        return slot;
      }
      if (stored == hash && equals(items[slot].Key, key)) {
        found = true;
        return slot;
      }
    }
  }

  int32_t RequireSlot(const K& key, const char* operation) const {
    bool found = false;
    const int32_t slot = FindSlot(key, found);
    if (!found) throw TORB_EKeyNotFound(std::string(operation) + ": key not found");
    return slot;
  }

  // Below Count: std::out_of_range. 0 gives no slots, else the smallest power of two of at
  // least 4 that is at least n.
  void SetCapacity(int n) {
    if (n < FCount) orb_detail::ThrowOutOfRange("TORB_Dictionary: capacity below the entry count");
    int32_t slots = 0;
    if (n > 0) {
      slots = 4;
      while (slots < n) {
        if (slots >= kMaxSlots) orb_detail::ThrowCapacity("TORB_Dictionary: table too large");
        slots *= 2;
      }
    }
    if (slots != FSlotCount) Rebuild(slots);
  }

  void Grow() {
    if (FSlotCount >= kMaxSlots) orb_detail::ThrowCapacity("TORB_Dictionary: table too large");
    Rebuild(FSlotCount == 0 ? 4 : FSlotCount * 2);
  }

  // New, empty slots; every entry re-inserted by its stored hash code, without notifications.
  void Rebuild(int32_t slots) {
    std::unique_ptr<TItem[]> fresh;
    if (slots > 0) fresh = std::make_unique<TItem[]>(static_cast<std::size_t>(slots));
    const int32_t mask = slots - 1;
    for (int32_t i = 0; i < FSlotCount; ++i) {
      TItem& item = FItems[i];
      if (item.HashCode == kEmpty) continue;
      int32_t slot = item.HashCode & mask;
      while (fresh[slot].HashCode != kEmpty) slot = (slot + 1) & mask;
      fresh[slot] = std::move(item);
    }
    FItems = std::move(fresh);
    FSlotCount = slots;
    FGrowThreshold = slots / 2 + slots / 4;
  }

  static constexpr int32_t kMaxSlots = 0x40000000;

  std::unique_ptr<TItem[]> FItems;  // FSlotCount slots
  int32_t FSlotCount = 0;
  int32_t FCount = 0;
  int32_t FGrowThreshold = 0;
  TORB_EqualityComparer<K> FComparer;  // used when FCustomComparer
  bool FCustomComparer = false;
  TKeyNotifyEvent FOnKeyNotify;
  TValueNotifyEvent FOnValueNotify;
  bool FNotifyHook = false;  // a subclass needs NotifyKey/NotifyValue
  bool FNotify = false;      // any callback or the hook: notifications are sent at all
};

}  // namespace vela
