// Test helpers for the collections tests: an object type that counts its lives and deaths (so a
// test can see that an owning container freed each object exactly once; AddressSanitizer
// reports any second delete), and a recorder of change notifications.
//
//   TLifeCounter lives;
//   auto* p = new TCounted(lives, 7);   // lives.Alive == 1
//   delete p;                           // lives.Alive == 0, lives.Destroyed == 1
#pragma once

#include <string>
#include <vector>

#include "collections/ORB_Comparers.h"

namespace vela::testing {

struct TLifeCounter {
  int Alive = 0;
  int Destroyed = 0;
};

class TCounted {
 public:
  TCounted(TLifeCounter& counter, int id) : FCounter(&counter), Id(id) { ++FCounter->Alive; }
  TCounted(const TCounted&) = delete;
  TCounted& operator=(const TCounted&) = delete;
  ~TCounted() {
    --FCounter->Alive;
    ++FCounter->Destroyed;
  }

 private:
  TLifeCounter* FCounter;

 public:
  const int Id;
};

// One notification: the item (as text), its kind, and the container's count at that moment.
struct TNotice {
  std::string Item;
  TORB_CollectionNotification Action;
  int CountThen;
  bool operator==(const TNotice&) const = default;
};

inline std::string ActionName(TORB_CollectionNotification action) {
  switch (action) {
    case TORB_CollectionNotification::cnAdded:
      return "added";
    case TORB_CollectionNotification::cnExtracted:
      return "extracted";
    case TORB_CollectionNotification::cnRemoved:
      return "removed";
  }
  return "?";
}

// "added 3" style lines, easy to compare and to read in a failure message.
inline std::vector<std::string> Lines(const std::vector<TNotice>& notices) {
  std::vector<std::string> lines;
  for (const TNotice& notice : notices)
    lines.push_back(ActionName(notice.Action) + " " + notice.Item);
  return lines;
}

}  // namespace vela::testing
