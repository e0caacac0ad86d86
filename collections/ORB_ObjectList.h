// TORB_ObjectList<T>: a TORB_List of T* that may own its objects. While OwnsObjects() is set
// (the default), an object is deleted when it leaves the list as removed: Delete, DeleteRange,
// Remove, Clear, lowering Count or Capacity, replacing through SetItems and destroying the list.
// Extract hands the object back instead, never freed: as its new owner's pointer when the list
// owned it, as a pointer that frees nothing when it did not. OwnsObjects can be switched at any
// time; it decides at the moment an object leaves.
//
//   vela::TORB_ObjectList<TPicture> pictures;          // owns its objects
//   pictures.Add(std::make_unique<TPicture>());
//   auto kept = pictures.Extract(pictures[0]);         // kept now owns the picture
//   pictures.Clear();                                  // deletes the rest
//
// Adding a std::unique_ptr requires an owning list (std::logic_error otherwise); raw pointers
// added to an owning list are adopted by it. Two owning lists must not hold the same object.
#pragma once

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "collections/ORB_List.h"

namespace vela {

// What TORB_ObjectList::Extract hands back: the object, freed with the pointer only when the
// list owned it (and so handed its ownership over).
template <class T>
struct TORB_ExtractedDeleter {
  bool owns = true;
  void operator()(T* object) const {
    if (owns) delete object;
  }
};
template <class T>
using TORB_Extracted = std::unique_ptr<T, TORB_ExtractedDeleter<T>>;

template <class T>
class TORB_ObjectList : public TORB_List<T*> {
  static_assert(std::is_class_v<T>, "TORB_ObjectList holds objects of a class type");
  using Base = TORB_List<T*>;

 public:
  explicit TORB_ObjectList(bool ownsObjects = true) { SetOwnsObjects(ownsObjects); }
  TORB_ObjectList(TORB_Comparer<T*> comparer, bool ownsObjects) : Base(std::move(comparer)) {
    SetOwnsObjects(ownsObjects);
  }
  // The collection's pointers, added one by one; with ownsObjects the list adopts them.
  template <std::ranges::input_range R>
  requires std::convertible_to<std::ranges::range_reference_t<R>, T*> TORB_ObjectList(
      const R& collection, bool ownsObjects) {
    SetOwnsObjects(ownsObjects);
    this->InsertRange(0, collection);
  }

  TORB_ObjectList(TORB_ObjectList&& other) noexcept
      : Base(std::move(other)), FOwnsObjects(other.FOwnsObjects) {
    this->SetNotifyHook(FOwnsObjects);
  }
  // Frees this list's owned objects, then takes the other's objects and ownership.
  TORB_ObjectList& operator=(TORB_ObjectList&& other) {
    if (this != &other) {
      Base::operator=(std::move(other));
      SetOwnsObjects(other.FOwnsObjects);
    }
    return *this;
  }

  // The base destructor can no longer reach this class's NotifyItem, so owned objects are freed
  // here.
  ~TORB_ObjectList() override { this->ReleaseAll(); }

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool owns) {
    FOwnsObjects = owns;
    this->SetNotifyHook(owns);
  }

  using Base::Add;
  using Base::Insert;

  // Takes ownership of object once it is stored; when the list cannot grow, the caller keeps it.
  int Add(std::unique_ptr<T>&& object) {
    RequireOwnership("TORB_ObjectList.Add");
    ReserveOneMore();
    return Base::Add(object.release());
  }

  void Insert(int index, std::unique_ptr<T>&& object) {
    RequireOwnership("TORB_ObjectList.Insert");
    if (index < 0 || index > this->Count())
      orb_detail::ThrowIndexOutOfRange("TORB_ObjectList.Insert", index, this->Count());
    ReserveOneMore();
    Base::Insert(index, object.release());
  }

  // Replaces the object at index; an owned old object is deleted. Storing the object that is
  // already there changes nothing (it would otherwise be deleted while still in the list).
  void SetItems(int index, T* object) {
    if (this->Items(index) == object) return;
    Base::SetItems(index, object);
  }
  void SetItems(int index, std::unique_ptr<T>&& object) {
    RequireOwnership("TORB_ObjectList.SetItems");
    if (this->Items(index) == object.get()) return;
    Base::SetItems(index, object.release());
  }

  // Removes object with an extracted notification and hands it back unfreed; a missing object
  // gives an empty pointer and no notification. The pointer owns the object when the list did.
  [[nodiscard]] TORB_Extracted<T> Extract(T* object) {
    const bool owns = FOwnsObjects;
    return TORB_Extracted<T>(Base::Extract(object), TORB_ExtractedDeleter<T>{owns});
  }

 protected:
  // Calls the callback, then deletes an owned object that was removed (also when the callback
  // throws).
  void NotifyItem(T* const& item, TORB_CollectionNotification action) override {
    if (FOwnsObjects && action == TORB_CollectionNotification::cnRemoved) {
      const std::unique_ptr<T> owned(item);
      Base::NotifyItem(item, action);
    } else {
      Base::NotifyItem(item, action);
    }
  }

 private:
  void RequireOwnership(const char* operation) const {
    if (!FOwnsObjects)
      throw std::logic_error(std::string(operation) + ": the list does not own its objects");
  }

  // Grows before ownership is taken, so that a failed growth leaves the object with the caller.
  void ReserveOneMore() {
    const int count = this->Count();
    this->EnsureCapacity(count == INT_MAX ? -1 : count + 1);
  }

  bool FOwnsObjects = true;
};

}  // namespace vela
