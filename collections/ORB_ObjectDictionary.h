// TORB_ObjectDictionary<K, V>: a TORB_Dictionary that may own its keys and/or its values when
// they are object pointers. An owned key or value is deleted when it leaves the table as
// removed: Remove, Clear, destruction, and (for values) replacement by AddOrSetValue or
// SetItems. ExtractPair and ExtractValue hand them back instead. Ownership can be switched at
// any time; it decides at the moment an object leaves.
//
//   vela::TORB_ObjectDictionary<std::string, TPicture*> pictures(
//       vela::TORB_DictionaryOwnerships::OwnsValues);
//   pictures.AddOrSetValue("front.jpg", std::make_unique<TPicture>());
//   std::unique_ptr<TPicture> kept = pictures.ExtractValue("front.jpg");
//
// Asking to own keys or values that are not pointers to objects raises TORB_EInvalidCast. The
// std::unique_ptr overloads require owned values (std::logic_error otherwise).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "collections/ORB_Dictionary.h"

namespace vela {

// A set of ownerships, combined with |.
enum class TORB_DictionaryOwnerships : unsigned { None = 0, OwnsKeys = 1, OwnsValues = 2 };

constexpr TORB_DictionaryOwnerships operator|(TORB_DictionaryOwnerships a,
                                              TORB_DictionaryOwnerships b) {
  return static_cast<TORB_DictionaryOwnerships>(static_cast<unsigned>(a) |
                                                static_cast<unsigned>(b));
}

constexpr bool HasOwnership(TORB_DictionaryOwnerships set, TORB_DictionaryOwnerships flag) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

template <class K, class V>
class TORB_ObjectDictionary : public TORB_Dictionary<K, V> {
  using Base = TORB_Dictionary<K, V>;
  template <class X>
  static constexpr bool kIsObjectPointer =
      std::is_pointer_v<X>&& std::is_class_v<std::remove_pointer_t<X>>;

 public:
  static constexpr bool kKeysOwnable = kIsObjectPointer<K>;
  static constexpr bool kValuesOwnable = kIsObjectPointer<V>;
  using TValueObject = std::remove_pointer_t<V>;

  explicit TORB_ObjectDictionary(TORB_DictionaryOwnerships ownerships, int capacity = 0,
                                 TORB_EqualityComparer<K> comparer = {})
      : Base(capacity, std::move(comparer)) {
    SetOwnsKeys(HasOwnership(ownerships, TORB_DictionaryOwnerships::OwnsKeys));
    SetOwnsValues(HasOwnership(ownerships, TORB_DictionaryOwnerships::OwnsValues));
  }
  TORB_ObjectDictionary(TORB_DictionaryOwnerships ownerships, TORB_EqualityComparer<K> comparer)
      : TORB_ObjectDictionary(ownerships, 0, std::move(comparer)) {}

  TORB_ObjectDictionary(TORB_ObjectDictionary&& other) noexcept
      : Base(std::move(other)), FOwnsKeys(other.FOwnsKeys), FOwnsValues(other.FOwnsValues) {
    this->SetNotifyHook(FOwnsKeys || FOwnsValues);
  }
  // Frees this dictionary's owned objects, then takes the other's entries and ownerships.
  TORB_ObjectDictionary& operator=(TORB_ObjectDictionary&& other) {
    if (this != &other) {
      Base::operator=(std::move(other));
      FOwnsKeys = other.FOwnsKeys;
      FOwnsValues = other.FOwnsValues;
      this->SetNotifyHook(FOwnsKeys || FOwnsValues);
    }
    return *this;
  }

  // The base destructor can no longer reach this class's notifications, so owned objects are
  // freed here.
  ~TORB_ObjectDictionary() override { this->ReleaseAll(); }

  bool OwnsKeys() const { return FOwnsKeys; }
  void SetOwnsKeys(bool owns) {
    if (owns && !kKeysOwnable)
      throw TORB_EInvalidCast("TORB_ObjectDictionary: keys are not object pointers");
    FOwnsKeys = owns;
    this->SetNotifyHook(FOwnsKeys || FOwnsValues);
  }
  bool OwnsValues() const { return FOwnsValues; }
  void SetOwnsValues(bool owns) {
    if (owns && !kValuesOwnable)
      throw TORB_EInvalidCast("TORB_ObjectDictionary: values are not object pointers");
    FOwnsValues = owns;
    this->SetNotifyHook(FOwnsKeys || FOwnsValues);
  }

  using Base::Add;

  // Storing the object that the key already holds changes nothing (it would otherwise be
  // deleted while still in the table).
  void AddOrSetValue(K key, V value) {
    if (HoldsSameOwnedValue(key, value)) return;
    Base::AddOrSetValue(std::move(key), std::move(value));
  }
  void SetItems(const K& key, V value) {
    if (HoldsSameOwnedValue(key, value)) return;
    Base::SetItems(key, std::move(value));
  }

  // Take ownership of value once it is stored; on an error (duplicate key, missing key, no
  // memory) the caller keeps it.
  void Add(K key, std::unique_ptr<TValueObject>&& value) requires kValuesOwnable {
    RequireOwnsValues("TORB_ObjectDictionary.Add");
    int32_t hash = 0;
    bool found = false;
    const int32_t slot = this->FindForInsert(key, hash, found);
    if (found) throw TORB_EDuplicateKey("TORB_ObjectDictionary.Add: duplicate key");
    this->InsertAt(slot, hash, std::move(key), value.release());
  }
  void AddOrSetValue(K key, std::unique_ptr<TValueObject>&& value) requires kValuesOwnable {
    RequireOwnsValues("TORB_ObjectDictionary.AddOrSetValue");
    int32_t hash = 0;
    bool found = false;
    const int32_t slot = this->FindForInsert(key, hash, found);
    if (!found) {
      this->InsertAt(slot, hash, std::move(key), value.release());
    } else if (this->ValueAt(slot) != value.get()) {
      this->ReplaceAt(slot, value.release());
    }
  }
  void SetItems(const K& key, std::unique_ptr<TValueObject>&& value) requires kValuesOwnable {
    RequireOwnsValues("TORB_ObjectDictionary.SetItems");
    bool found = false;
    const int32_t slot = this->FindSlot(key, found);
    if (!found) throw TORB_EKeyNotFound("TORB_ObjectDictionary.SetItems: key not found");
    if (this->ValueAt(slot) != value.get()) this->ReplaceAt(slot, value.release());
  }

  // Removes key's entry with extracted notifications and hands the value back; an owned key is
  // deleted. A missing key gives an empty pointer.
  [[nodiscard]] std::unique_ptr<TValueObject> ExtractValue(const K& key) requires kValuesOwnable {
    RequireOwnsValues("TORB_ObjectDictionary.ExtractValue");
    bool found = false;
    const int32_t slot = this->FindSlot(key, found);
    if (!found) return nullptr;
    auto pair = this->RemoveAt(slot, TORB_CollectionNotification::cnExtracted);
    std::unique_ptr<TValueObject> value(pair.Value);
    if constexpr (kKeysOwnable) {
      if (FOwnsKeys) delete pair.Key;
    }
    return value;
  }

 protected:
  // Call the callback, then delete an owned object that was removed (also when the callback
  // throws).
  void NotifyKey(const K& key, TORB_CollectionNotification action) override {
    if constexpr (kKeysOwnable) {
      if (FOwnsKeys && action == TORB_CollectionNotification::cnRemoved) {
        const std::unique_ptr<std::remove_pointer_t<K>> owned(key);
        Base::NotifyKey(key, action);
        return;
      }
    }
    Base::NotifyKey(key, action);
  }
  void NotifyValue(const V& value, TORB_CollectionNotification action) override {
    if constexpr (kValuesOwnable) {
      if (FOwnsValues && action == TORB_CollectionNotification::cnRemoved) {
        const std::unique_ptr<TValueObject> owned(value);
        Base::NotifyValue(value, action);
        return;
      }
    }
    Base::NotifyValue(value, action);
  }

 private:
  bool HoldsSameOwnedValue(const K& key, const V& value) const {
    if constexpr (kValuesOwnable) {
      if (FOwnsValues) {
        bool found = false;
        const int32_t slot = this->FindSlot(key, found);
        return found && this->ValueAt(slot) == value;
      }
    }
    return false;
  }

  void RequireOwnsValues(const char* operation) const {
    if (!FOwnsValues)
      throw std::logic_error(std::string(operation) + ": the dictionary does not own its values");
  }

  bool FOwnsKeys = false;
  bool FOwnsValues = false;
};

}  // namespace vela
