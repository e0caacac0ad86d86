/*
 * Specifies TORB_List behaviour with gtest cases. The cases cover capacity growth, count and
 * capacity changes, change notifications, index errors, enumeration, binary search and sorted
 * insertion, cloning, merging, element moves, searches with a comparer, self-insertion, standard
 * range use, assignment, release of storage and moving lists. TRecorder hooks a list's notify
 * callback and logs each notice together with the count the list reports at that moment. That
 * logged count is how the tests check whether a change is announced after the list is consistent.
 * The table-driven tests build a fresh {1, 2, 3} list for each case, so one case cannot affect the
 * next.
 */
#include "collections/ORB_List.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>
#include <numeric>
#include <ranges>
#include <stdexcept>
#include <string>
#include <vector>

#include "collections/CollectionsTestSupport.h"

namespace vela {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::TNotice;

// Records the notifications of a list as "added 4 (count 4)" lines: the item, the kind and the
// list's count when the notification arrived.
template <class T>
class TRecorder {
 public:
  // Replaces any callback the list has with one that captures this. The recorder must therefore
  // outlive the list, since destruction also notifies.
  void Attach(TORB_List<T>& list) {
    list.SetOnNotify(
        [this](const TORB_List<T>& sender, const T& item, TORB_CollectionNotification action) {
          // Count is read inside the callback, so it reflects the list at the moment of the
          // notice. Add on a three-element list, for example, logs "added 4 (count 4)".
          FLines.push_back(testing::ActionName(action) + " " + Text(item) + " (count " +
                           std::to_string(sender.Count()) + ")");
        });
  }
  const std::vector<std::string>& Lines() const { return FLines; }

 private:
  // These overloads are chosen by T, so TRecorder compiles only for int and string lists.
  static std::string Text(const int& v) { return std::to_string(v); }
  static std::string Text(const std::string& v) { return v; }
  std::vector<std::string> FLines;
};

// Larger values compare as smaller: 5 vs 3 gives 3 - 5 = -2.
const TORB_Comparer<int> kDescending = [](const int& a, const int& b) { return b - a; };

// Case-insensitive comparison on lowercase copies. As a plain function it converts to the list's
// comparer type.
int CompareNoCase(const std::string& a, const std::string& b) {
  std::string la = a, lb = b;
  for (char& c : la) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : lb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return la.compare(lb);
}

// Capacity starts at 0, becomes 1 on the first Add, then doubles whenever the store is full: 1, 2,
// 4, 4, 8, 8, 8, 8, 16 over nine adds. Add returns the new element's index.
TEST(ORB_List, AddOnEmptyListAllocatesOneSlotThenDoubles) {
  TORB_List<int> list;
  EXPECT_EQ(list.Capacity(), 0);
  std::vector<int> capacities;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(list.Add(i * 10), i) << "Add returns the old Count";
    capacities.push_back(list.Capacity());
  }
  EXPECT_THAT(capacities, ElementsAre(1, 2, 4, 4, 8, 8, 8, 8, 16));
}

TEST(ORB_List, RangeInsertGrowsToTheExactNeedOnlyWhenEmpty) {
  struct Case {
    const char* name;
    int startCount;
    int rangeSize;
    int expectedCapacity;
  };
  // Adding 10 to a full store of 3 needs 13, so capacity doubles 6, 12, 24. Adding 1 doubles once
  // to 6. Only an empty store grows to exactly the range size.
  const Case cases[] = {
      {"empty store takes exactly the range", 0, 5, 5},
      {"full store doubles once", 3, 1, 6},
      {"full store doubles until the range fits", 3, 10, 24},
      {"room left: no growth", 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TORB_List<int> list;
    // Setting capacity before count leaves the store exactly full, so AddRange starts with no
    // spare room.
    list.SetCapacity(c.startCount);
    list.SetCount(c.startCount);
    list.AddRange(std::vector<int>(static_cast<std::size_t>(c.rangeSize), 7));
    EXPECT_EQ(list.Count(), c.startCount + c.rangeSize);
    EXPECT_EQ(list.Capacity(), c.expectedCapacity);
  }
}

TEST(ORB_List, SettingCountAboveCapacityRaisesItExactlyAndZeroFills) {
  TORB_List<std::string> list{"a", "b"};
  // Count 5 exceeds capacity 2, so capacity becomes exactly 5 rather than doubling. The new slots
  // hold empty strings.
  list.SetCount(5);
  EXPECT_EQ(list.Capacity(), 5);
  EXPECT_THAT(list.ToArray(), ElementsAre("a", "b", "", "", ""));
}

TEST(ORB_List, LoweringCountOrCapacityRemovesTheTailWithOneNoticeEach) {
  struct Case {
    const char* name;
    std::function<void(TORB_List<int>&)> lower;
    int expectedCapacity;
  };
  // SetCount lowers only the count and keeps capacity 5. SetCapacity below the count also cuts the
  // count. Both announce the three removed tail elements with the count already at 2.
  const Case cases[] = {
      {"SetCount", [](TORB_List<int>& l) { l.SetCount(2); }, 5},
      {"SetCapacity", [](TORB_List<int>& l) { l.SetCapacity(2); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecorder<int> recorder;  // outlives the list, which notifies when destroyed
    TORB_List<int> list{1, 2, 3, 4, 5};
    recorder.Attach(list);
    c.lower(list);
    EXPECT_THAT(list.ToArray(), ElementsAre(1, 2));
    EXPECT_EQ(list.Capacity(), c.expectedCapacity);
    EXPECT_THAT(recorder.Lines(),
                ElementsAre("removed 3 (count 2)", "removed 4 (count 2)", "removed 5 (count 2)"));
  }
}

TEST(ORB_List, SlotsFreedByRemovalHoldZeroValuesWhenCountRisesAgain) {
  // Only "c" is left after Delete(0), DeleteRange(0, 1) and Extract("d"). Raising the count to 4
  // must show empty strings, not the old "b" or "d" left in freed slots.
  TORB_List<std::string> list{"a", "b", "c", "d"};
  list.Delete(0);
  list.DeleteRange(0, 1);
  EXPECT_EQ(list.Extract("d"), "d");
  list.SetCount(4);
  EXPECT_THAT(list.ToArray(), ElementsAre("c", "", "", ""));
}

TEST(ORB_List, NotifiesEachChangeAfterTheListIsConsistent) {
  struct Case {
    const char* name;
    std::function<void(TORB_List<int>&)> change;
    std::vector<std::string> expectedNotices;
    std::vector<int> expectedItems;
  };
  // InsertRange of an array stores both values before announcing them, so both notices show count
  // 5. Inserting a list goes one element at a time, so the counts are 4 and then 5. DeleteRange
  // announces after the tail has moved, so both notices show count 1.
  const std::vector<Case> cases = {
      {"Add", [](TORB_List<int>& l) { l.Add(4); }, {"added 4 (count 4)"}, {1, 2, 3, 4}},
      {"Insert", [](TORB_List<int>& l) { l.Insert(0, 9); }, {"added 9 (count 4)"}, {9, 1, 2, 3}},
      {"InsertRange of an array: all stored, then each announced",
       [](TORB_List<int>& l) {
         l.InsertRange(1, {7, 8});
       },
       {"added 7 (count 5)", "added 8 (count 5)"},
       {1, 7, 8, 2, 3}},
      {"InsertRange of a list: one insert each",
       [](TORB_List<int>& l) {
         TORB_List<int> other{7, 8};
         l.InsertRange(1, other);
       },
       {"added 7 (count 4)", "added 8 (count 5)"},
       {1, 7, 8, 2, 3}},
      {"Delete", [](TORB_List<int>& l) { l.Delete(1); }, {"removed 2 (count 2)"}, {1, 3}},
      {"Remove",
       [](TORB_List<int>& l) { EXPECT_EQ(l.Remove(3), 2); },
       {"removed 3 (count 2)"},
       {1, 2}},
      {"Remove of a missing value",
       [](TORB_List<int>& l) { EXPECT_EQ(l.Remove(9), -1); },
       {},
       {1, 2, 3}},
      {"Extract",
       [](TORB_List<int>& l) { EXPECT_EQ(l.Extract(2), 2); },
       {"extracted 2 (count 2)"},
       {1, 3}},
      {"Extract of a missing value gives zero, no notice",
       [](TORB_List<int>& l) { EXPECT_EQ(l.Extract(9), 0); },
       {},
       {1, 2, 3}},
      {"DeleteRange: removed after the tail moved",
       [](TORB_List<int>& l) { l.DeleteRange(0, 2); },
       {"removed 1 (count 1)", "removed 2 (count 1)"},
       {3}},
      {"DeleteRange of nothing", [](TORB_List<int>& l) { l.DeleteRange(3, 0); }, {}, {1, 2, 3}},
      {"SetItems: old removed, then new added",
       [](TORB_List<int>& l) { l.SetItems(1, 5); },
       {"removed 2 (count 3)", "added 5 (count 3)"},
       {1, 5, 3}},
      {"Clear",
       [](TORB_List<int>& l) { l.Clear(); },
       {"removed 1 (count 0)", "removed 2 (count 0)", "removed 3 (count 0)"},
       {}},
      {"AddIfNotContained of a present value",
       [](TORB_List<int>& l) { EXPECT_FALSE(l.AddIfNotContained(2)); },
       {},
       {1, 2, 3}},
      {"Exchange, Move, Reverse and Sort are silent",
       [](TORB_List<int>& l) {
         // Traced from {1, 2, 3}: Exchange(0, 2) gives 3, 2, 1, Move(0, 1) gives 2, 3, 1, Reverse
         // gives 1, 3, 2, and Sort descending gives 3, 2, 1, with no notice at any step.
         l.Exchange(0, 2);
         l.Move(0, 1);
         l.Reverse();
         l.Sort(kDescending);
       },
       {},
       {3, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecorder<int> recorder;
    // The recorder is attached after construction, so the adds from the initializer list are not
    // logged.
    TORB_List<int> list{1, 2, 3};
    recorder.Attach(list);
    c.change(list);
    EXPECT_THAT(recorder.Lines(), ElementsAreArray(c.expectedNotices));
    EXPECT_THAT(list.ToArray(), ElementsAreArray(c.expectedItems));
  }
}

// Every element still held is announced when the list is destroyed, with the count already 0.
TEST(ORB_List, DestructionAnnouncesEveryElementRemoved) {
  TRecorder<int> recorder;
  {
    TORB_List<int> list{1, 2};
    recorder.Attach(list);
  }
  EXPECT_THAT(recorder.Lines(), ElementsAre("removed 1 (count 0)", "removed 2 (count 0)"));
}

TEST(ORB_List, IndexErrorsRaiseOutOfRangeAndLeaveTheListUnchanged) {
  struct Case {
    const char* name;
    std::function<void(TORB_List<int>&)> act;
  };
  // The list has a count of 3, so 3 is the first bad index for access, deletion, Move and
  // Exchange, while for insertion the first bad index is 4.
  const std::vector<Case> cases = {
      {"Items(-1)", [](TORB_List<int>& l) { (void)l.Items(-1); }},
      {"Items(Count)", [](TORB_List<int>& l) { (void)l[3]; }},
      {"Items_Ptr(Count)", [](TORB_List<int>& l) { (void)l.Items_Ptr(3); }},
      {"SetItems(Count)", [](TORB_List<int>& l) { l.SetItems(3, 0); }},
      {"Insert(-1)", [](TORB_List<int>& l) { l.Insert(-1, 0); }},
      {"Insert(Count + 1)", [](TORB_List<int>& l) { l.Insert(4, 0); }},
      {"InsertRange(Count + 1)",
       [](TORB_List<int>& l) {
         l.InsertRange(4, {1, 2});
       }},
      {"InsertRange of a list at -1",
       [](TORB_List<int>& l) {
         TORB_List<int> other{1};
         l.InsertRange(-1, other);
       }},
      {"Delete(Count)", [](TORB_List<int>& l) { l.Delete(3); }},
      {"DeleteRange negative index", [](TORB_List<int>& l) { l.DeleteRange(-1, 1); }},
      {"DeleteRange negative count", [](TORB_List<int>& l) { l.DeleteRange(0, -1); }},
      {"DeleteRange past the end", [](TORB_List<int>& l) { l.DeleteRange(2, 2); }},
      {"DeleteRange overflowing sum", [](TORB_List<int>& l) { l.DeleteRange(1, INT_MAX); }},
      {"Move to Count", [](TORB_List<int>& l) { l.Move(0, 3); }},
      {"Move to -1", [](TORB_List<int>& l) { l.Move(0, -1); }},
      {"Move from Count", [](TORB_List<int>& l) { l.Move(3, 0); }},
      {"Exchange with Count", [](TORB_List<int>& l) { l.Exchange(0, 3); }},
      {"SetCount(-1)", [](TORB_List<int>& l) { l.SetCount(-1); }},
      {"SetCapacity(-1)", [](TORB_List<int>& l) { l.SetCapacity(-1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecorder<int> recorder;
    TORB_List<int> list{1, 2, 3};
    recorder.Attach(list);
    // A failing call must change nothing: the elements, capacity 3 and the empty log are all
    // checked afterwards, so the range checks must precede any storage change or notice.
    EXPECT_THROW(c.act(list), std::out_of_range);
    EXPECT_THAT(list.ToArray(), ElementsAre(1, 2, 3));
    EXPECT_EQ(list.Capacity(), 3);
    EXPECT_THAT(recorder.Lines(), IsEmpty());
  }
}

// First and Last on an empty list throw instead of reading a slot.
TEST(ORB_List, FirstAndLastOfAnEmptyListRaiseOutOfRange) {
  TORB_List<int> list;
  EXPECT_THROW((void)list.First(), std::out_of_range);
  EXPECT_THROW((void)list.Last(), std::out_of_range);
  list.AddRange({4, 5});
  EXPECT_EQ(list.First(), 4);
  EXPECT_EQ(list.Last(), 5);
}

TEST(ORB_List, OverflowingCapacityRequestRaisesLengthError) {
  // The subclass exposes the protected EnsureCapacity. A negative request must throw
  // std::length_error and leave capacity at 1.
  struct TExposed : TORB_List<int> {
    using TORB_List<int>::EnsureCapacity;
  };
  TExposed list;
  list.Add(1);
  EXPECT_THROW(list.EnsureCapacity(-1), std::length_error);
  EXPECT_EQ(list.Capacity(), 1);
}

TEST(ORB_List, EnumeratorStopsAtTheEndAndCurrentPastItRaises) {
  TORB_List<int> list{4, 5};
  // MoveNext returns false once past the end and keeps doing so. Current then throws instead of
  // reading past the elements.
  auto e = list.GetEnumerator();
  std::vector<int> seen;
  while (e.MoveNext()) seen.push_back(e.Current());
  EXPECT_THAT(seen, ElementsAre(4, 5));
  EXPECT_FALSE(e.MoveNext());
  EXPECT_THROW((void)e.Current(), std::out_of_range);
}

TEST(ORB_List, BinarySearchGivesFirstEqualElementOrInsertionPoint) {
  struct Case {
    std::vector<int> items;
    int item;
    bool found;
    int index;
  };
  // When found, index is the first equal element, so 3 in 1, 3, 3, 3, 5 gives 1. Otherwise index
  // is the insertion point that keeps order: 4 goes at 4, 6 at the count 5, and an empty list
  // gives 0.
  const Case cases[] = {
      {{}, 7, false, 0},
      {{1, 3, 3, 3, 5}, 3, true, 1},
      {{1, 3, 3, 3, 5}, 1, true, 0},
      {{1, 3, 3, 3, 5}, 5, true, 4},
      {{1, 3, 3, 3, 5}, 0, false, 0},
      {{1, 3, 3, 3, 5}, 4, false, 4},
      {{1, 3, 3, 3, 5}, 6, false, 5},
      {{2, 2, 2, 2}, 2, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.items) + " search " + std::to_string(c.item));
    TORB_List<int> list(c.items);
    int index = -99;
    EXPECT_EQ(list.BinarySearch(c.item, index), c.found);
    EXPECT_EQ(index, c.index);
  }
}

TEST(ORB_List, BinarySearchAndSortUseTheGivenOrTheListsComparer) {
  // A list's own comparer drives Sort and BinarySearch: 1 is last in 5, 3, 1, at index 2.
  TORB_List<int> byOwnComparer(kDescending);
  byOwnComparer.AddRange({1, 5, 3});
  byOwnComparer.Sort();
  EXPECT_THAT(byOwnComparer.ToArray(), ElementsAre(5, 3, 1));
  int index = 0;
  EXPECT_TRUE(byOwnComparer.BinarySearch(1, index));
  EXPECT_EQ(index, 2);

  TORB_List<int> byArgument{5, 4, 2};
  // A comparer passed to BinarySearch overrides the list's. In descending 5, 4, 2, the value 3
  // would go at 2.
  EXPECT_FALSE(byArgument.BinarySearch(3, index, kDescending));
  EXPECT_EQ(index, 2);
  // Without an argument, Sort uses the list's order, which is ascending here.
  byArgument.Sort();
  EXPECT_THAT(byArgument.ToArray(), ElementsAre(2, 4, 5));
}

TEST(ORB_List, AddToSortedListIfNotContained) {
  struct Case {
    std::vector<int> items;
    int item;
    int expectedIndex;
    std::vector<int> expectedItems;
  };
  // The call returns the existing index when the value is present, as with 3 at 1. Otherwise it
  // returns the index where the value was inserted, as with 4 at 2 in 1, 3, 5.
  const Case cases[] = {
      {{1, 3, 5}, 3, 1, {1, 3, 5}},    {{1, 3, 5}, 4, 2, {1, 3, 4, 5}}, {{}, 4, 0, {4}},
      {{1, 3, 5}, 0, 0, {0, 1, 3, 5}}, {{1, 3, 5}, 9, 3, {1, 3, 5, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.items) + " add " + std::to_string(c.item));
    TORB_List<int> list(c.items);
    EXPECT_EQ(list.AddToSortedList_IfNotContained(c.item), c.expectedIndex);
    EXPECT_THAT(list.ToArray(), ElementsAreArray(c.expectedItems));
  }
  TORB_List<int> descending(kDescending);
  // The kDescending order is kept, and the second 9 is not added.
  for (int v : {2, 9, 4, 9}) descending.AddToSortedList_IfNotContained(v);
  EXPECT_THAT(descending.ToArray(), ElementsAre(9, 4, 2));
}

TEST(ORB_List, CloneHoldsTheElementsButOrdersByTheDefaultComparer) {
  TORB_List<int> mother(kDescending);
  mother.AddRange({5, 3, 1, 9});
  // The clone gets the elements but no comparer, so it sorts ascending and inserts 4 at 2 in 1, 3,
  // 5, 9. Capacity 4 shows that the elements arrived as one range.
  TORB_List<int> clone = TORB_List<int>::Clone(mother);
  EXPECT_THAT(clone.ToArray(), ElementsAre(5, 3, 1, 9));
  EXPECT_EQ(clone.Capacity(), 4) << "added as one range";
  EXPECT_FALSE(clone.Comparer());
  clone.Sort();
  EXPECT_THAT(clone.ToArray(), ElementsAre(1, 3, 5, 9));
  EXPECT_EQ(clone.AddToSortedList_IfNotContained(4), 2);
}

TEST(ORB_List, MergeFromAsUnionOrIntersection) {
  using Lists = std::vector<std::vector<int>>;
  struct Case {
    const char* name;
    Lists inputs;
    bool inAllenAnderen;
    std::vector<int> expected;
    Lists inputsAfter;
  };
  // A union sorts and removes duplicates while leaving the inputs untouched. An intersection sorts
  // its inputs in place, keeps only values present in all of them, and stops at the first empty
  // input. A single input is taken unsorted. The target's 42 and 43 never survive.
  const std::vector<Case> cases = {
      {"no lists", {}, false, {}, {}},
      {"one list is taken as it is", {{3, 1, 1}}, true, {3, 1, 1}, {{3, 1, 1}}},
      {"union is sorted without duplicates, inputs untouched",
       {{3, 1}, {1, 2}},
       false,
       {1, 2, 3},
       {{3, 1}, {1, 2}}},
      {"intersection sorts the inputs in place", {{3, 1}, {1, 2}}, true, {1}, {{1, 3}, {1, 2}}},
      {"intersection of three",
       {{5, 1, 3, 3}, {3, 5, 7}, {9, 3, 5}},
       true,
       {3, 5},
       {{1, 3, 3, 5}, {3, 5, 7}, {3, 5, 9}}},
      {"intersection without duplicates from the shortest list",
       {{2, 1, 1, 3}, {2, 2, 1}},
       true,
       {1, 2},
       {{1, 1, 2, 3}, {1, 2, 2}}},
      {"an empty input ends the intersection; later lists are not visited",
       {{3, 1}, {}, {2, 1}},
       true,
       {},
       {{1, 3}, {}, {2, 1}}},
      {"an empty input first", {{}, {1}}, true, {}, {{}, {1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // unique_ptr keeps each list at a fixed address while the vector grows, so the pointers handed
    // to MergeFrom stay valid.
    std::vector<std::unique_ptr<TORB_List<int>>> inputs;
    std::vector<TORB_List<int>*> pointers;
    for (const auto& items : c.inputs) {
      inputs.push_back(std::make_unique<TORB_List<int>>(items));
      pointers.push_back(inputs.back().get());
    }
    TORB_List<int> result{42, 43};
    result.MergeFrom(pointers, c.inAllenAnderen);
    EXPECT_THAT(result.ToArray(), ElementsAreArray(c.expected));
    for (std::size_t i = 0; i < inputs.size(); ++i)
      EXPECT_THAT(inputs[i]->ToArray(), ElementsAreArray(c.inputsAfter[i])) << "input " << i;
  }
}

TEST(ORB_List, MergeFromMayNameTheTargetAmongItsInputs) {
  TORB_List<int> list{4, 2};
  TORB_List<int> other{3, 2};
  // The union of {4, 2} and {3, 2} gives 2, 3, 4. The intersection of the untouched {3, 2} with
  // that result then gives 2, 3.
  list.MergeFrom({&list, &other}, false);
  EXPECT_THAT(list.ToArray(), ElementsAre(2, 3, 4));
  list.MergeFrom({&other, &list}, true);
  EXPECT_THAT(list.ToArray(), ElementsAre(2, 3));
}

TEST(ORB_List, MoveLiftsTheElementAndShiftsTheOnesBetween) {
  struct Case {
    int from;
    int to;
    std::vector<int> expected;
  };
  // Move lifts the element, then reinserts it at the target index. For 1 -> 3 on 0..4, the lift
  // gives 0, 2, 3, 4 and the reinsertion at 3 gives 0, 2, 3, 1, 4.
  const Case cases[] = {
      {1, 3, {0, 2, 3, 1, 4}}, {3, 1, {0, 3, 1, 2, 4}}, {0, 4, {1, 2, 3, 4, 0}},
      {4, 0, {4, 0, 1, 2, 3}}, {2, 2, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    TORB_List<int> list{0, 1, 2, 3, 4};
    list.Move(c.from, c.to);
    EXPECT_THAT(list.ToArray(), ElementsAreArray(c.expected));
  }
  TORB_List<int> empty;
  EXPECT_NO_THROW(empty.Move(5, 5)) << "same index does nothing, not even a range check";
}

TEST(ORB_List, LinearSearchesUseTheListsComparer) {
  // CompareNoCase drives every linear search here. IndexOf("b") finds "B" at 1 first, and
  // LastIndexOf("B") finds "b" at 3.
  TORB_List<std::string> list(CompareNoCase);
  list.AddRange({"a", "B", "c", "b"});
  EXPECT_EQ(list.IndexOf("b"), 1);
  EXPECT_EQ(list.LastIndexOf("B"), 3);
  EXPECT_TRUE(list.Contains("C"));
  EXPECT_EQ(list.IndexOf("x"), -1);
  EXPECT_EQ(list.LastIndexOf("x"), -1);
  EXPECT_EQ(list.Remove("A"), 0);
  EXPECT_FALSE(list.AddIfNotContained("C"));
  EXPECT_TRUE(list.AddIfNotContained("d"));
  EXPECT_THAT(list.ToArray(), ElementsAre("B", "c", "b", "d"));
}

TEST(ORB_List, InsertingTheListIntoItselfInsertsACopy) {
  TORB_List<std::string> list{"a", "b", "c"};
  // The span points into the list's own storage while elements are inserted into it. The expected
  // result is a copy of the original three placed at 1.
  list.InsertRange(1, std::span<const std::string>(list.begin(), list.end()));
  EXPECT_THAT(list.ToArray(), ElementsAre("a", "a", "b", "c", "b", "c"));
  TORB_List<std::string> other{"x", "y"};
  // Appending a list to itself must take the two original elements only once, not loop over the
  // growing tail.
  other.AddRange(other);
  EXPECT_THAT(other.ToArray(), ElementsAre("x", "y", "x", "y"));
}

TEST(ORB_List, AddingAnOwnElementSurvivesTheGrowthItCauses) {
  // The string is long enough to need heap storage, and capacity is 1, so Add must grow while its
  // argument refers into the old buffer.
  TORB_List<std::string> list{"a long string that does not fit in place"};
  ASSERT_EQ(list.Capacity(), 1);
  list.Add(list[0]);
  // Insert both grows and shifts the elements, while list[1] refers into the storage being
  // changed.
  list.Insert(0, list[1]);
  EXPECT_THAT(list.ToArray(),
              ::testing::Each(std::string("a long string that does not fit in place")));
  EXPECT_EQ(list.Count(), 3);
}

TEST(ORB_List, WorksWithRangeForAndStandardAlgorithms) {
  // Being a contiguous range lets std::ranges algorithms and range-for work on the storage
  // directly.
  static_assert(std::ranges::contiguous_range<TORB_List<int>>);
  TORB_List<int> list{5, 1, 4};
  std::ranges::sort(list);
  EXPECT_THAT(list.ToArray(), ElementsAre(1, 4, 5));
  EXPECT_EQ(std::accumulate(list.begin(), list.end(), 0), 10);
  for (int& v : list) v *= 2;
  EXPECT_EQ(*std::ranges::find(list, 8), 8);
  std::vector<int> copy(list.begin(), list.end());
  EXPECT_THAT(copy, ElementsAre(2, 8, 10));
  *list.Items_Ptr(0) = 7;
  EXPECT_EQ(list[0], 7);
}

TEST(ORB_List, AssignFromCopiesElementsAndKeepsTheOwnComparer) {
  TORB_List<int> target(kDescending);
  target.Add(99);
  TORB_List<int> source{1, 3, 2};
  // AssignFrom copies only the elements. The target keeps kDescending, so the later Sort gives 3,
  // 2, 1.
  target.AssignFrom(source);
  EXPECT_THAT(target.ToArray(), ElementsAre(1, 3, 2));
  target.Sort();
  EXPECT_THAT(target.ToArray(), ElementsAre(3, 2, 1));
  target.AssignFrom(target);
  EXPECT_THAT(target.ToArray(), ElementsAre(3, 2, 1)) << "self-assignment keeps the elements";
}

TEST(ORB_List, ClearAndTrimExcessReleaseStorage) {
  TORB_List<int> list{1, 2, 3};
  list.Add(4);
  // The capacity of 3 from the initializer doubles to 6 on the fourth Add. TrimExcess then cuts it
  // to the count of 4, and Clear releases it completely.
  EXPECT_EQ(list.Capacity(), 6);
  list.TrimExcess();
  EXPECT_EQ(list.Capacity(), 4);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(ORB_List, MovingAListMovesItsElementsAndCallback) {
  TRecorder<int> recorder;
  {
    // The callback moves along with the elements: first ends up empty, and the notices come from
    // second and then from third. Third's own 9 is dropped unrecorded because third never had the
    // callback.
    TORB_List<int> first{1, 2};
    recorder.Attach(first);
    TORB_List<int> second(std::move(first));
    EXPECT_EQ(first.Count(), 0);
    second.Add(3);
    TORB_List<int> third{9};
    third = std::move(second);
    EXPECT_THAT(third.ToArray(), ElementsAre(1, 2, 3));
  }
  EXPECT_THAT(recorder.Lines(), ElementsAre("added 3 (count 3)", "removed 1 (count 0)",
                                            "removed 2 (count 0)", "removed 3 (count 0)"));
}

}  // namespace
}  // namespace vela
