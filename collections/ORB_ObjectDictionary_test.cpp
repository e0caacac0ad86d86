/*
 * Tests how TORB_ObjectDictionary frees owned keys and values, using TCounted objects that report
 * their construction and destruction to a TLifeCounter. Each test fills a dictionary, acts on it
 * inside a scope, and checks the Alive and Destroyed counts both inside the scope and after the
 * dictionary is destroyed. The cases cover removal, replacement, extraction, non-owning use,
 * refused ownership, a throwing callback and moves.
 */
#include "collections/ORB_ObjectDictionary.h"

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

using testing::TCounted;
using testing::TLifeCounter;

using TValueOwner = TORB_ObjectDictionary<std::string, TCounted*>;
constexpr auto kOwnsValues = TORB_DictionaryOwnerships::OwnsValues;
constexpr auto kOwnsKeys = TORB_DictionaryOwnerships::OwnsKeys;

// Three owned values under the keys "a", "b", "c" with the ids 1, 2, 3.
void Fill(TValueOwner& dict, TLifeCounter& lives) {
  // The std::unique_ptr overload of Add throws unless the dictionary owns its values, so Fill only
  // works on dictionaries built with kOwnsValues.
  dict.Add("a", std::make_unique<TCounted>(lives, 1));
  dict.Add("b", std::make_unique<TCounted>(lives, 2));
  dict.Add("c", std::make_unique<TCounted>(lives, 3));
}

TEST(ORB_ObjectDictionary, OwnedValuesAreFreedExactlyOnceWhenTheyLeaveAsRemoved) {
  struct Case {
    const char* name;
    std::function<void(TValueOwner&, TLifeCounter&)> act;
    int expectedDestroyed;
    int expectedCount;
  };
  const std::vector<Case> cases = {
      {"Remove", [](TValueOwner& d, TLifeCounter&) { d.Remove("b"); }, 1, 2},
      {"Remove of a missing key", [](TValueOwner& d, TLifeCounter&) { d.Remove("x"); }, 0, 3},
      {"Clear", [](TValueOwner& d, TLifeCounter&) { d.Clear(); }, 3, 0},
      {"AddOrSetValue replaces",
       [](TValueOwner& d, TLifeCounter& lives) {
         d.AddOrSetValue("a", std::make_unique<TCounted>(lives, 9));
       },
       1, 3},
      {"SetItems replaces",
       [](TValueOwner& d, TLifeCounter& lives) { d.SetItems("a", new TCounted(lives, 9)); }, 1, 3},
      {"storing the same object again",
       [](TValueOwner& d, TLifeCounter&) {
         // Passing back the stored pointer hits the early return in HoldsSameOwnedValue, so
         // nothing is deleted and expectedDestroyed is 0.
         d.AddOrSetValue("a", d.Items("a"));
         d.SetItems("b", d.Items("b"));
       },
       0, 3},
      {"Add of a duplicate leaves the object with the caller",
       [](TValueOwner& d, TLifeCounter& lives) {
         auto object = std::make_unique<TCounted>(lives, 9);
         // The duplicate is found before release(), so object still holds id 9. It is destroyed
         // when the lambda returns, which is the single destruction this case expects.
         EXPECT_THROW(d.Add("a", std::move(object)), TORB_EDuplicateKey);
         EXPECT_NE(object, nullptr);
       },
       1, 3},
      {"SetItems of a missing key leaves the object with the caller",
       [](TValueOwner& d, TLifeCounter& lives) {
         auto object = std::make_unique<TCounted>(lives, 9);
         EXPECT_THROW(d.SetItems("x", std::move(object)), TORB_EKeyNotFound);
         EXPECT_NE(object, nullptr);
       },
       1, 3},
  };
  // Each case starts from a fresh counter and dictionary, so the counts of one case never carry
  // into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLifeCounter lives;
    {
      TValueOwner dict(kOwnsValues);
      Fill(dict, lives);
      c.act(dict, lives);
      EXPECT_EQ(lives.Destroyed, c.expectedDestroyed);
      EXPECT_EQ(dict.Count(), c.expectedCount);
      // Every stored value is owned and every value that leaves is freed, so the number of live
      // objects must equal the entry count.
      EXPECT_EQ(lives.Alive, dict.Count());
    }
    EXPECT_EQ(lives.Alive, 0) << "destruction frees the rest";
  }
}

TEST(ORB_ObjectDictionary, ExtractionHandsTheObjectBackUnfreed) {
  TLifeCounter lives;
  std::unique_ptr<TCounted> byValue;
  std::unique_ptr<TCounted> byPair;
  {
    TValueOwner dict(kOwnsValues);
    Fill(dict, lives);
    byValue = dict.ExtractValue("a");
    byPair.reset(dict.ExtractPair("b").Value);
    // "a" was already extracted, so the second extraction finds no slot and returns an empty
    // pointer.
    EXPECT_EQ(dict.ExtractValue("a"), nullptr);
    EXPECT_EQ(dict.Count(), 1);
  }
  EXPECT_EQ(byValue->Id, 1);
  EXPECT_EQ(byPair->Id, 2);
  EXPECT_EQ(lives.Alive, 2);
  // Only "c" is left for the destructor to free: one destruction, while the two extracted objects
  // stay alive.
  EXPECT_EQ(lives.Destroyed, 1);
}

TEST(ORB_ObjectDictionary, OwnedKeysAreFreedOnRemovalAndWithTheirExtractedValue) {
  TLifeCounter keyLives;
  TLifeCounter valueLives;
  {
    TORB_ObjectDictionary<TCounted*, TCounted*> dict(kOwnsKeys | kOwnsValues);
    TCounted* first = new TCounted(keyLives, 1);
    TCounted* second = new TCounted(keyLives, 2);
    TCounted* third = new TCounted(keyLives, 3);
    dict.Add(first, std::make_unique<TCounted>(valueLives, 10));
    dict.Add(second, std::make_unique<TCounted>(valueLives, 20));
    // The raw-pointer Add from the base class also hands the object to the dictionary, which later
    // frees it along with its key.
    dict.Add(third, new TCounted(valueLives, 30));
    dict.Remove(first);
    EXPECT_EQ(keyLives.Destroyed, 1);
    EXPECT_EQ(valueLives.Destroyed, 1);
    const std::unique_ptr<TCounted> value = dict.ExtractValue(second);
    EXPECT_EQ(value->Id, 20);
    // ExtractValue returns only the value, so the owned key is deleted during the extraction.
    EXPECT_EQ(keyLives.Destroyed, 2) << "the key is not handed back, so it is freed";
  }
  EXPECT_EQ(keyLives.Alive, 0);
  EXPECT_EQ(valueLives.Alive, 0);
}

TEST(ORB_ObjectDictionary, NonOwningDictionaryFreesNothing) {
  TLifeCounter lives;
  TCounted object(lives, 1);
  {
    TValueOwner dict(TORB_DictionaryOwnerships::None);
    dict.Add("a", &object);
    dict.AddOrSetValue("a", &object);
    dict.Remove("a");
    dict.Add("b", &object);
    EXPECT_THROW(dict.AddOrSetValue("c", std::make_unique<TCounted>(lives, 2)), std::logic_error);
    EXPECT_THROW((void)dict.ExtractValue("b"), std::logic_error);
  }
  // The stack object is still in scope here, so the one destruction comes from the refused
  // unique_ptr temporary.
  EXPECT_EQ(lives.Destroyed, 1) << "only the refused object, freed by its unique_ptr";
}

TEST(ORB_ObjectDictionary, OwningNonObjectsIsAnInvalidCast) {
  using TStrings = TORB_ObjectDictionary<std::string, std::string>;
  EXPECT_THROW((void)TStrings(kOwnsKeys), TORB_EInvalidCast);
  EXPECT_THROW((void)TStrings(kOwnsValues, 10), TORB_EInvalidCast);
  EXPECT_THROW((void)(TORB_ObjectDictionary<int*, int>(kOwnsKeys)), std::bad_cast)
      << "pointers to non-class types are not objects";
  TValueOwner dict(kOwnsValues);
  // SetOwnsKeys throws before it assigns, so the earlier ownership setting is kept.
  EXPECT_THROW(dict.SetOwnsKeys(true), TORB_EInvalidCast);
  EXPECT_FALSE(dict.OwnsKeys());
}

TEST(ORB_ObjectDictionary, ThrowingCallbackDoesNotKeepOwnedValuesFromBeingFreed) {
  TLifeCounter lives;
  TValueOwner dict(kOwnsValues);
  Fill(dict, lives);
  dict.SetOnValueNotify([](const TORB_Dictionary<std::string, TCounted*>&, TCounted* const&,
                           TORB_CollectionNotification) { throw std::runtime_error("failed"); });
  // NotifyValue holds each removed value in a unique_ptr before calling the callback. The value is
  // therefore deleted even though the callback throws, and the test expects the table to be empty
  // afterwards.
  EXPECT_THROW(dict.Clear(), std::runtime_error);
  EXPECT_EQ(lives.Alive, 0);
  EXPECT_EQ(dict.Count(), 0);
}

TEST(ORB_ObjectDictionary, MovedDictionaryKeepsOwnershipAndFreesOnce) {
  TLifeCounter lives;
  {
    TValueOwner first(kOwnsValues);
    Fill(first, lives);
    TValueOwner second(std::move(first));
    EXPECT_TRUE(second.OwnsValues());
    TValueOwner third(kOwnsValues);
    third.Add("z", std::make_unique<TCounted>(lives, 26));
    third = std::move(second);
    // Move assignment first frees third's own value (id 26), then takes second's three entries.
    EXPECT_EQ(lives.Destroyed, 1) << "third's own value";
    EXPECT_EQ(third.Count(), 3);
  }
  EXPECT_EQ(lives.Alive, 0);
  // The three moved entries are freed once, by third, which makes four destructions in total.
  EXPECT_EQ(lives.Destroyed, 4);
}

}  // namespace
}  // namespace vela
