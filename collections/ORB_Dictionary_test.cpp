/*
 * Tests TORB_Dictionary, a hash table whose slot count is a power of two and that grows at three
 * quarters full; keys are looked up by walking a probe chain from a home slot to the next empty
 * slot. HomeByHundreds lets a test choose each key's home slot, and KeysInSlotOrder reads the
 * table back, so the tests can check exactly how chains form and how removal shifts them.
 * TRecorder attaches to a dictionary and logs every key and value notification together with the
 * count at that moment, which shows whether the table was already updated when the callback ran. A
 * randomized test compares the dictionary with std::unordered_map.
 */
#include "collections/ORB_Dictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "collections/CollectionsTestSupport.h"

namespace vela {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

using TIntDict = TORB_Dictionary<int, std::string>;

// Places key k at home slot k / 100 (modulo the slot count), so tests can lay out probe chains:
// the stored hash is code + 1, and the home slot is the stored hash AND (slots - 1).
TORB_EqualityComparer<int> HomeByHundreds() {
  // Worked example in 8 slots: key 601 gives code 5, stored hash 6, home 6; keys 1, 2 and 5 give
  // code -1, stored hash 0, home 0.
  return {[](const int& a, const int& b) { return a == b; },
          [](const int& key) { return key / 100 - 1; }};
}

// Equality and hash both lower-case the text, so keys that compare equal also get equal hash
// codes, as the dictionary requires.
TORB_EqualityComparer<std::string> NoCase() {
  auto lower = [](std::string s) {
    // The cast to unsigned char keeps std::tolower defined for negative char values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  return {[lower](const std::string& a, const std::string& b) { return lower(a) == lower(b); },
          [lower](const std::string& key) { return TORB_GetHashCode(lower(key)); }};
}

template <class K, class V>
std::vector<K> KeysInSlotOrder(const TORB_Dictionary<K, V>& dict) {
  // Keys enumerates the table slot by slot, so with HomeByHundreds the result shows the physical
  // layout.
  return dict.Keys().ToArray();
}

// Records key and value notifications as "key added 1 (count 1)" lines.
class TRecorder {
 public:
  // Replaces any callbacks already set on dict; this recorder must outlive the dictionary, because
  // the callbacks capture this.
  void Attach(TIntDict& dict) {
    dict.SetOnKeyNotify(
        [this](const TIntDict& sender, const int& key, TORB_CollectionNotification action) {
          // Count is read inside the callback, so the logged number shows whether the change was
          // already applied.
          FLines.push_back("key " + testing::ActionName(action) + " " + std::to_string(key) +
                           " (count " + std::to_string(sender.Count()) + ")");
        });
    dict.SetOnValueNotify([this](const TIntDict& sender, const std::string& value,
                                 TORB_CollectionNotification action) {
      FLines.push_back("value " + testing::ActionName(action) + " " + value + " (count " +
                       std::to_string(sender.Count()) + ")");
    });
  }
  const std::vector<std::string>& Lines() const { return FLines; }

 private:
  std::vector<std::string> FLines;
};

TEST(ORB_Dictionary, CapacityGivesPowerOfTwoSlotsAndThreeQuarterThreshold) {
  struct Case {
    int capacity;
    int slots;
    int threshold;
  };
  // Worked example: capacity 5 rounds up to 8 slots with threshold 8 * 3 / 4 = 6; capacity 0 gives
  // a table without slots, and any positive capacity gets at least 4 slots.
  const Case cases[] = {{0, 0, 0}, {1, 4, 3},   {4, 4, 3},        {5, 8, 6},
                        {8, 8, 6}, {9, 16, 12}, {1000, 1024, 768}};
  for (const Case& c : cases) {
    SCOPED_TRACE("capacity " + std::to_string(c.capacity));
    TIntDict dict(c.capacity);
    EXPECT_EQ(dict.Capacity(), c.slots);
    EXPECT_EQ(dict.GrowThreshold(), c.threshold);
  }
  EXPECT_THROW(TIntDict(-1), std::out_of_range);
}

TEST(ORB_Dictionary, GrowsWhenAnInsertionFindsTheThresholdReached) {
  TIntDict dict(5);
  // Capacity 5 gives 8 slots and threshold 6, so six keys fit; the seventh Add finds count 6 at
  // the threshold and doubles the table to 16.
  for (int key = 0; key < 6; ++key) dict.Add(key, "v");
  EXPECT_EQ(dict.Capacity(), 8);
  dict.Add(6, "v");
  EXPECT_EQ(dict.Capacity(), 16);
  for (int key = 0; key < 7; ++key) EXPECT_TRUE(dict.ContainsKey(key)) << key;

  // A default dictionary has no slots, and its first Add allocates 4.
  TIntDict empty;
  empty.Add(1, "v");
  EXPECT_EQ(empty.Capacity(), 4);
}

TEST(ORB_Dictionary, AddOrSetValueGrowsBeforeLookingUpEvenWhenItOnlyReplaces) {
  TIntDict dict;
  for (int key = 0; key < 3; ++key) dict.Add(key, "v");
  ASSERT_EQ(dict.Capacity(), 4);
  // Three entries in 4 slots reach threshold 3, so the table grows to 8 before the lookup finds
  // that key 1 is already present.
  dict.AddOrSetValue(1, "w");
  EXPECT_EQ(dict.Capacity(), 8);
  EXPECT_EQ(dict.Count(), 3);
  EXPECT_EQ(dict.Items(1), "w");
}

TEST(ORB_Dictionary, TrimExcessKeepsRoomForOneMoreEntry) {
  TIntDict dict(100);
  for (int key : {3, 1, 2}) dict.Add(key, std::to_string(key));
  // Three entries need a count below the slot count, and the smallest power of two above 3 is 4.
  dict.TrimExcess();
  EXPECT_EQ(dict.Capacity(), 4);
  for (int key : {1, 2, 3}) EXPECT_EQ(dict.Items(key), std::to_string(key));
  EXPECT_FALSE(dict.ContainsKey(4)) << "a miss ends at the one empty slot";
}

TEST(ORB_Dictionary, RemovalShiftsTheProbeChainBackAcrossTheTableEnd) {
  TIntDict dict(8, HomeByHundreds());
  // Home 6: 600, 601, 602 fill slots 6, 7 and (wrapping) 0; 700 (home 7) lands in 1 and
  // 5 (home 0) in 2.
  for (int key : {600, 601, 602, 700, 5}) dict.Add(key, std::to_string(key));
  // Slot order 0 to 7: 602, 700, 5, then empty slots 3 to 5, then 600 and 601.
  ASSERT_THAT(KeysInSlotOrder(dict), ElementsAre(602, 700, 5, 600, 601));

  dict.Remove(600);
  // Removing 600 from slot 6 moves 601 to 6, 602 to 7 and 700 to 0, its nearest free slot after
  // home 7, and 5 moves from slot 2 to slot 1.
  EXPECT_THAT(KeysInSlotOrder(dict), ElementsAre(700, 5, 601, 602));
  for (int key : {601, 602, 700, 5}) EXPECT_EQ(dict.Items(key), std::to_string(key)) << key;
  EXPECT_FALSE(dict.ContainsKey(600));

  // Slot 0 becomes empty, and 5, whose home is 0, moves back into it.
  dict.Remove(700);
  EXPECT_THAT(KeysInSlotOrder(dict), ElementsAre(5, 601, 602)) << "5 moves home";
  dict.Remove(601);
  EXPECT_THAT(KeysInSlotOrder(dict), ElementsAre(5, 602));
}

TEST(ORB_Dictionary, EntriesAtTheirHomeStayWhenAnEarlierEntryIsRemoved) {
  TIntDict dict(8, HomeByHundreds());
  for (int key : {100, 101, 300, 400}) dict.Add(key, "v");  // slots 1, 2, 3, 4
  // 101 (home 1) moves from slot 2 into slot 1; 300 and 400 already sit at their homes 3 and 4, so
  // they do not move.
  dict.Remove(100);
  EXPECT_THAT(KeysInSlotOrder(dict), ElementsAre(101, 300, 400));
  dict.Add(200, "v");  // 101 went back to its home 1, so 200 finds its home 2 free
  EXPECT_THAT(KeysInSlotOrder(dict), ElementsAre(101, 200, 300, 400));
}

// Random operations against std::unordered_map, with a hash that collides a lot and with the
// default one: every key must stay findable through growth, removal and trimming.
TEST(ORB_Dictionary, BehavesLikeAMapUnderRandomOperations) {
  const std::vector<std::pair<const char*, TORB_EqualityComparer<int>>> comparers = {
      {"default hash", {}},
      {"13 hash codes only",
       {[](const int& a, const int& b) { return a == b; },
        [](const int& key) { return key % 13; }}},
  };
  for (const auto& [name, comparer] : comparers) {
    SCOPED_TRACE(name);
    // The fixed seed makes every run take the same steps, so a failing step number can be
    // reproduced.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> keyOf(-300, 300);
    std::uniform_int_distribution<int> operationOf(0, 9);
    TORB_Dictionary<int, int> dict(comparer);
    std::unordered_map<int, int> model;
    for (int step = 0; step < 20000; ++step) {
      const int key = keyOf(random);
      // Of ten outcomes, three set a value, one adds, two remove, one extracts, one may trim, and
      // two look up.
      switch (operationOf(random)) {
        case 0:
        case 1:
        case 2:
          dict.AddOrSetValue(key, step);
          model[key] = step;
          break;
        case 3:
          if (model.count(key)) {
            EXPECT_THROW(dict.Add(key, step), TORB_EDuplicateKey);
          } else {
            dict.Add(key, step);
            model[key] = step;
          }
          break;
        case 4:
        case 5:
          dict.Remove(key);
          model.erase(key);
          break;
        case 6: {
          const auto pair = dict.ExtractPair(key);
          EXPECT_EQ(pair.Key, key);
          // ExtractPair of a missing key still returns the key, paired with the value type's
          // default, here 0.
          EXPECT_EQ(pair.Value, model.count(key) ? model[key] : 0);
          model.erase(key);
          break;
        }
        case 7:
          if (step % 50 == 0) dict.TrimExcess();
          break;
        default: {
          int value = -1;
          const bool found = dict.TryGetValue(key, value);
          // ASSERT stops this test at the first mismatch, so one broken chain does not flood the
          // output.
          ASSERT_EQ(found, model.count(key) == 1) << "step " << step << " key " << key;
          if (found) {
            ASSERT_EQ(value, model[key]);
          }
        }
      }
      ASSERT_EQ(dict.Count(), static_cast<int>(model.size())) << "step " << step;
      if (dict.Capacity() > 0) {
        ASSERT_LT(dict.Count(), dict.Capacity()) << "an empty slot must end every probe";
      }
    }
    std::vector<std::pair<int, int>> pairs;
    // Iterating the dictionary yields key and value pairs; comparing them with the model without
    // order checks that nothing was duplicated or lost.
    for (const auto& [key, value] : dict) pairs.emplace_back(key, value);
    EXPECT_THAT(pairs, ::testing::UnorderedElementsAreArray(model.begin(), model.end()));
  }
}

TEST(ORB_Dictionary, NotifiesKeyThenValueAfterTheTableIsConsistent) {
  struct Case {
    const char* name;
    std::function<void(TIntDict&)> change;
    std::vector<std::string> expectedNotices;
  };
  const std::vector<Case> cases = {
      {"Add",
       [](TIntDict& d) { d.Add(3, "c"); },
       {"key added 3 (count 3)", "value added c (count 3)"}},
      {"AddOrSetValue of a new key",
       [](TIntDict& d) { d.AddOrSetValue(3, "c"); },
       {"key added 3 (count 3)", "value added c (count 3)"}},
      {"AddOrSetValue of a present key replaces the value only",
       [](TIntDict& d) { d.AddOrSetValue(1, "x"); },
       {"value removed a (count 2)", "value added x (count 2)"}},
      {"SetItems",
       [](TIntDict& d) { d.SetItems(2, "y"); },
       {"value removed b (count 2)", "value added y (count 2)"}},
      {"Remove",
       [](TIntDict& d) { d.Remove(1); },
       {"key removed 1 (count 1)", "value removed a (count 1)"}},
      {"Remove of a missing key", [](TIntDict& d) { d.Remove(7); }, {}},
      {"ExtractPair",
       [](TIntDict& d) {
         const auto pair = d.ExtractPair(2);
         EXPECT_EQ(pair.Key, 2);
         EXPECT_EQ(pair.Value, "b");
       },
       {"key extracted 2 (count 1)", "value extracted b (count 1)"}},
      {"ExtractPair of a missing key",
       [](TIntDict& d) {
         const auto pair = d.ExtractPair(7);
         EXPECT_EQ(pair.Key, 7);
         EXPECT_EQ(pair.Value, "");
       },
       {}},
      {"Clear empties the table first",
       [](TIntDict& d) { d.Clear(); },
       {"key removed 1 (count 0)", "value removed a (count 0)", "key removed 2 (count 0)",
        "value removed b (count 0)"}},
      {"Add of a present key",
       [](TIntDict& d) { EXPECT_THROW(d.Add(1, "z"), TORB_EDuplicateKey); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keys 1 and 2 share home 0, so they sit in slots 0 and 1.
    TRecorder recorder;  // outlives the dictionary, which notifies when destroyed
    TIntDict dict(HomeByHundreds());
    dict.Add(1, "a");
    dict.Add(2, "b");
    // Attached after the two Adds, so the setup produces no lines.
    recorder.Attach(dict);
    c.change(dict);
    EXPECT_THAT(recorder.Lines(), ElementsAreArray(c.expectedNotices));
  }
}

TEST(ORB_Dictionary, DestructionAnnouncesEveryEntryRemoved) {
  TRecorder recorder;
  {
    TIntDict dict;
    dict.Add(5, "e");
    // When the block ends, the destructor announces 5 and "e" as removed, with the count already
    // 0.
    recorder.Attach(dict);
  }
  EXPECT_THAT(recorder.Lines(),
              ElementsAre("key removed 5 (count 0)", "value removed e (count 0)"));
}

TEST(ORB_Dictionary, MissingKeysRaiseKeyNotFoundAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(TIntDict&)> act;
  };
  const std::vector<Case> cases = {
      {"Items", [](TIntDict& d) { (void)d.Items(9); }},
      {"SetItems never inserts", [](TIntDict& d) { d.SetItems(9, "x"); }},
      {"GetPItem", [](TIntDict& d) { (void)d.GetPItem(9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecorder recorder;
    TIntDict dict{{1, "a"}};
    recorder.Attach(dict);
    EXPECT_THROW(c.act(dict), TORB_EKeyNotFound);
    // TORB_EKeyNotFound derives from std::out_of_range, so both expectations catch the same
    // exception type.
    EXPECT_THROW(c.act(dict), std::out_of_range) << "also a standard range error";
    EXPECT_EQ(dict.Count(), 1);
    EXPECT_FALSE(dict.ContainsKey(9));
    EXPECT_THAT(recorder.Lines(), IsEmpty());
  }
  TIntDict empty;
  EXPECT_THROW((void)empty.Items(1), TORB_EKeyNotFound) << "a table without slots";
}

TEST(ORB_Dictionary, LookupsGiveZeroValuesOrPointersIntoTheTable) {
  TIntDict dict{{1, "a"}, {2, "b"}};
  std::string value = "old";
  // On a miss, TryGetValue overwrites the output with an empty string, the value type's default,
  // rather than leaving "old".
  EXPECT_FALSE(dict.TryGetValue(3, value));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(dict.TryGetValue(2, value));
  EXPECT_EQ(value, "b");

  bool success = true;
  EXPECT_EQ(dict.TryGetValuePointer(3, success), nullptr);
  EXPECT_FALSE(success);
  *dict.TryGetValuePointer(1, success) += "!";
  EXPECT_TRUE(success);
  *dict.GetPItem(2) += "?";
  EXPECT_EQ(dict.Items(1), "a!");
  EXPECT_EQ(dict.Items(2), "b?");
  EXPECT_TRUE(dict.ContainsValue("b?"));
  EXPECT_FALSE(dict.ContainsValue("b"));
}

TEST(ORB_Dictionary, EnumeratesPairsKeysAndValuesInSlotOrder) {
  TIntDict dict(8, HomeByHundreds());
  // With 8 slots the homes are 5, 3 and 1, so slot order is ascending whatever the insertion
  // order.
  for (int key : {500, 300, 100}) dict.Add(key, "v" + std::to_string(key));
  EXPECT_THAT(dict.Keys().ToArray(), ElementsAre(100, 300, 500)) << "hash order, not insertion";
  EXPECT_EQ(dict.Keys().Count(), 3);
  // Values yields references to the stored strings, so this loop changes the entries in place.
  for (std::string& value : dict.Values()) value += "*";
  EXPECT_THAT(dict.Values().ToArray(), ElementsAre("v100*", "v300*", "v500*"));
  std::vector<std::string> pairs;
  for (const auto& [key, value] : dict) pairs.push_back(std::to_string(key) + "=" + value);
  EXPECT_THAT(pairs, ElementsAre("100=v100*", "300=v300*", "500=v500*"));
  EXPECT_EQ(dict.ToArray().size(), 3u);
  // Checked at compile time, so standard algorithms such as std::distance accept the iterators.
  static_assert(std::forward_iterator<TIntDict::const_iterator>);
  EXPECT_EQ(std::distance(dict.begin(), dict.end()), 3);
}

TEST(ORB_Dictionary, CustomComparerDecidesKeyEquality) {
  TORB_Dictionary<std::string, int> dict(NoCase());
  dict.Add("Filiale", 1);
  EXPECT_THROW(dict.Add("FILIALE", 2), TORB_EDuplicateKey);
  EXPECT_EQ(dict.Items("filiale"), 1);

  TORB_Dictionary<std::string, int> exact;
  exact.Add("Filiale", 1);
  EXPECT_FALSE(exact.ContainsKey("filiale")) << "strings are case-sensitive by default";

  // A comparer with Equals but no hash is rejected with std::invalid_argument at construction.
  TORB_EqualityComparer<std::string> halfComparer;
  halfComparer.Equals = [](const std::string& a, const std::string& b) { return a == b; };
  EXPECT_THROW((TORB_Dictionary<std::string, int>(halfComparer)), std::invalid_argument);
}

TEST(ORB_Dictionary, CloneUsesTheDefaultComparer) {
  TORB_Dictionary<std::string, int> mother(NoCase());
  mother.Add("Ab", 1);
  mother.Add("cd", 2);
  auto clone = TORB_Dictionary<std::string, int>::Clone(mother);
  EXPECT_EQ(clone.Count(), 2);
  EXPECT_EQ(clone.Items("Ab"), 1);
  // The clone hashes with the default, case-sensitive comparer, so "AB" misses there while the
  // mother's NoCase comparer still finds it.
  EXPECT_FALSE(clone.ContainsKey("AB"));
  EXPECT_TRUE(mother.ContainsKey("AB"));
}

TEST(ORB_Dictionary, FillingFromPairsLetsLaterPairsWin) {
  const std::vector<TORB_Pair<int, std::string>> pairs = {{1, "a"}, {2, "b"}, {1, "c"}};
  // The duplicate key 1 does not raise TORB_EDuplicateKey; the later pair replaces "a" with "c".
  TIntDict dict(pairs);
  EXPECT_EQ(dict.Count(), 2);
  EXPECT_EQ(dict.Items(1), "c");

  TIntDict target{{9, "z"}};
  // AssignFrom clears the target first, which is why key 9 is gone.
  target.AssignFrom(pairs);
  EXPECT_EQ(target.Count(), 2);
  EXPECT_FALSE(target.ContainsKey(9));
  target.AssignFrom(target);
  EXPECT_EQ(target.Count(), 2) << "self-assignment keeps the entries";
}

TEST(ORB_Dictionary, MovingADictionaryMovesItsEntries) {
  TIntDict first{{1, "a"}, {2, "b"}};
  TIntDict second(std::move(first));
  // The moved-from dictionary is left empty but stays usable, as the Add below shows.
  EXPECT_EQ(first.Count(), 0);
  EXPECT_FALSE(first.ContainsKey(1));
  TIntDict third;
  third = std::move(second);
  EXPECT_THAT(third.Keys().ToArray(), UnorderedElementsAre(1, 2));
  first.Add(3, "c");
  EXPECT_EQ(first.Items(3), "c");
}

}  // namespace
}  // namespace vela
