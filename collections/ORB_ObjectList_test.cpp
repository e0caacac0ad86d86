/*
 * Checks how TORB_ObjectList<TCounted> handles object lifetimes. An owning list deletes every
 * object that leaves it by delete, clear, shrink, replacement or move. Extract hands an object
 * back without freeing it, and a non-owning list frees nothing. Each test fills a list, acts on
 * it, then compares the TLifeCounter's Alive and Destroyed counts and the ids left in the list.
 */
#include "collections/ORB_ObjectList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "collections/CollectionsTestSupport.h"

namespace vela {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::TCounted;
using testing::TLifeCounter;

using TList = TORB_ObjectList<TCounted>;

// Collects the ids in iteration order, so that results can be compared as ordered sequences.
std::vector<int> Ids(const TList& list) {
  std::vector<int> ids;
  for (const TCounted* object : list) ids.push_back(object->Id);
  return ids;
}

// Five owned objects with the ids 0 to 4.
void Fill(TList& list, TLifeCounter& lives) {
  for (int id = 0; id < 5; ++id) list.Add(std::make_unique<TCounted>(lives, id));
}

// Each case starts from a fresh counter and the five objects 0 to 4, and expectedDestroyed counts
// only what the action frees.
TEST(ORB_ObjectList, OwningListFreesEachObjectThatLeavesAsRemovedExactlyOnce) {
  struct Case {
    const char* name;
    std::function<void(TList&, TLifeCounter&)> act;
    int expectedDestroyed;
    std::vector<int> expectedIds;
  };
  const std::vector<Case> cases = {
      {"Delete", [](TList& l, TLifeCounter&) { l.Delete(1); }, 1, {0, 2, 3, 4}},
      {"DeleteRange", [](TList& l, TLifeCounter&) { l.DeleteRange(1, 3); }, 3, {0, 4}},
      {"Remove", [](TList& l, TLifeCounter&) { EXPECT_EQ(l.Remove(l[2]), 2); }, 1, {0, 1, 3, 4}},
      {"Clear", [](TList& l, TLifeCounter&) { l.Clear(); }, 5, {}},
      {"lowering Count", [](TList& l, TLifeCounter&) { l.SetCount(2); }, 3, {0, 1}},
      {"lowering Capacity", [](TList& l, TLifeCounter&) { l.SetCapacity(1); }, 4, {0}},
      {"replacing through SetItems",
       [](TList& l, TLifeCounter& lives) { l.SetItems(0, std::make_unique<TCounted>(lives, 9)); },
       1,
       {9, 1, 2, 3, 4}},
      {"storing the same object again",
       [](TList& l, TLifeCounter&) { l.SetItems(3, l[3]); },
       0,
       {0, 1, 2, 3, 4}},
      {"Exchange, Move and Reverse keep every object",
       [](TList& l, TLifeCounter&) {
         // Traced from 0 1 2 3 4: Exchange gives 4 1 2 3 0, Move(0, 1) gives 1 4 2 3 0, and
         // Reverse gives 0 3 2 4 1.
         l.Exchange(0, 4);
         l.Move(0, 1);
         l.Reverse();
       },
       0,
       {0, 3, 2, 4, 1}},
      {"moving another list in frees the old objects",
       [](TList& l, TLifeCounter& lives) {
         TList other;
         other.Add(std::make_unique<TCounted>(lives, 7));
         // Move-assigning frees all five old objects, and the list takes over object 7.
         l = std::move(other);
       },
       5,
       {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLifeCounter lives;
    {
      TList list;
      Fill(list, lives);
      c.act(list, lives);
      EXPECT_EQ(lives.Destroyed, c.expectedDestroyed);
      EXPECT_THAT(Ids(list), ElementsAreArray(c.expectedIds));
      // Every living object is still in the list, so nothing leaked and nothing was freed twice.
      EXPECT_EQ(lives.Alive, list.Count());
    }
    // The list's destructor frees whatever the action left.
    EXPECT_EQ(lives.Alive, 0) << "destruction frees the rest";
  }
}

TEST(ORB_ObjectList, ExtractHandsTheObjectBackUnfreed) {
  TLifeCounter lives;
  std::vector<std::string> notices;
  TORB_Extracted<TCounted> kept;
  {
    TList list;
    Fill(list, lives);
    list.SetOnNotify([&](const TORB_List<TCounted*>&, TCounted* const& item,
                         TORB_CollectionNotification action) {
      notices.push_back(testing::ActionName(action) + " " + std::to_string(item->Id));
    });
    // Extracting sends "extracted" rather than "removed", and the object survives the list's
    // destruction inside kept.
    kept = list.Extract(list[2]);
    // A pointer no longer in the list yields nullptr and adds no notice.
    EXPECT_EQ(list.Extract(kept.get()), nullptr) << "no longer in the list";
  }
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Id, 2);
  EXPECT_EQ(lives.Alive, 1);
  // The destructor notifies "removed" for each remaining object in index order.
  EXPECT_THAT(notices,
              ElementsAre("extracted 2", "removed 0", "removed 1", "removed 3", "removed 4"));
}

TEST(ORB_ObjectList, NonOwningListFreesNothingAndExtractsWithoutHandingOverOwnership) {
  TLifeCounter lives;
  std::vector<std::unique_ptr<TCounted>> owner;
  for (int id = 0; id < 3; ++id) owner.push_back(std::make_unique<TCounted>(lives, id));
  std::vector<std::string> notices;
  {
    TList list(false);
    for (const auto& object : owner) list.Add(object.get());
    // Deleting from a non-owning list leaves the list at 1 2 and frees nothing. SetItems then
    // makes it 0 2.
    list.Delete(0);
    list.SetItems(0, owner[0].get());
    auto adopted = std::make_unique<TCounted>(lives, 9);
    // A non-owning list refuses to adopt a unique_ptr and raises logic_error without taking the
    // pointer.
    EXPECT_THROW(list.Add(std::move(adopted)), std::logic_error);
    EXPECT_NE(adopted, nullptr) << "the caller keeps an object the list could not own";
    list.SetOnNotify([&](const TORB_List<TCounted*>&, TCounted* const& item,
                         TORB_CollectionNotification action) {
      notices.push_back(testing::ActionName(action) + " " + std::to_string(item->Id));
    });
    {
      const TORB_Extracted<TCounted> extracted = list.Extract(owner[2].get());
      EXPECT_EQ(extracted.get(), owner[2].get());
      // After this, only object 0 remains, which gives the count of 1 below.
      EXPECT_EQ(list.Extract(owner[2].get()), nullptr) << "no longer in the list";
    }  // the pointer goes, the object stays its owner's
    EXPECT_EQ(list.Count(), 1);
    // Clearing the callback before destruction keeps the destructor's removal out of notices.
    list.SetOnNotify(nullptr);
  }
  EXPECT_THAT(notices, ElementsAre("extracted 2"));
  // The refused object 9 dies at the end of the list's scope. Every object in owner stays alive.
  EXPECT_EQ(lives.Destroyed, 1) << "only the refused object, freed by its unique_ptr";
  EXPECT_EQ(lives.Alive, 3);
}

TEST(ORB_ObjectList, OwnershipDecidesWhenTheObjectLeaves) {
  TLifeCounter lives;
  TCounted* survivor = new TCounted(lives, 1);
  {
    TList list(false);
    list.Add(new TCounted(lives, 0));
    list.Add(survivor);
    // Ownership is read when an object leaves. Object 0 is freed here, and switching back before
    // destruction keeps survivor alive.
    list.SetOwnsObjects(true);
    list.Delete(0);
    EXPECT_EQ(lives.Destroyed, 1);
    list.SetOwnsObjects(false);
  }
  EXPECT_EQ(lives.Alive, 1);
  delete survivor;
}

TEST(ORB_ObjectList, ThrowingCallbackDoesNotKeepOwnedObjectsFromBeingFreed) {
  TLifeCounter lives;
  TList list;
  Fill(list, lives);
  list.SetOnNotify([](const TORB_List<TCounted*>&, TCounted* const&, TORB_CollectionNotification) {
    throw std::runtime_error("callback failed");
  });
  // Even though the first notification raises, the three objects leave and are all freed before
  // the exception reaches the caller. This leaves 3 and 4.
  EXPECT_THROW(list.DeleteRange(0, 3), std::runtime_error);
  EXPECT_EQ(lives.Destroyed, 3);
  EXPECT_EQ(list.Count(), 2);
}

TEST(ORB_ObjectList, UniquePtrInsertTakesOwnershipOnlyOnSuccess) {
  TLifeCounter lives;
  TList list;
  Fill(list, lives);
  auto object = std::make_unique<TCounted>(lives, 8);
  // Index 9 is past the count of 5, so the insert raises and the unique_ptr keeps its object.
  EXPECT_THROW(list.Insert(9, std::move(object)), std::out_of_range);
  ASSERT_NE(object, nullptr);
  list.Insert(1, std::move(object));
  EXPECT_EQ(object, nullptr);
  EXPECT_THAT(Ids(list), ElementsAre(0, 8, 1, 2, 3, 4));
}

TEST(ORB_ObjectList, MovedListKeepsOwnershipAndFreesOnce) {
  TLifeCounter lives;
  {
    TList first;
    Fill(first, lives);
    // Move construction carries the ownership flag along and empties the source, so the five
    // objects are freed once, by second.
    TList second(std::move(first));
    EXPECT_TRUE(second.OwnsObjects());
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(lives.Alive, 5);
  }
  EXPECT_EQ(lives.Alive, 0);
  EXPECT_EQ(lives.Destroyed, 5);
}

}  // namespace
}  // namespace vela
