/*
 * Tests the key records of IntKeys.h: they order field by field through the default comparer and
 * sort in a TORB_List, equal records hash alike while changing any one field changes the code,
 * codes of structured keys spread over their low bits, and the records serve as keys of
 * TORB_Dictionary and std::unordered_set.
 */
#include "collections/IntKeys.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_set>

#include "collections/ORB_Dictionary.h"
#include "collections/ORB_Hash.h"
#include "collections/ORB_List.h"

namespace vela {
namespace {

using ::testing::ElementsAre;

TEST(IntKeys, RecordsOrderFieldByField) {
  struct Case {
    TIntTrio a;
    TIntTrio b;
    int expected;
  };
  // Int1 decides before later fields: {1, 9, 0} against {2, 0, 0} gives -1 although Int2 is
  // larger.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 0},   {{1, 2, 3}, {1, 2, 4}, -1},
      {{1, 9, 0}, {2, 0, 0}, -1},  {{1, 3, 0}, {1, 2, 9}, 1},
      {{-1, 0, 0}, {0, 0, 0}, -1}, {{INT32_MIN, 0, 0}, {INT32_MAX, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a.Int1) + "," + std::to_string(c.a.Int2) + "," +
                 std::to_string(c.a.Int3));
    EXPECT_EQ(TORB_DefaultComparer<TIntTrio>::Compare(c.a, c.b), c.expected);
    // The reversed call must give the negated sign, so the order is antisymmetric.
    EXPECT_EQ(TORB_DefaultComparer<TIntTrio>::Compare(c.b, c.a), -c.expected);
    EXPECT_EQ(c.a == c.b, c.expected == 0);
  }
  TORB_List<TIntPair> pairs{{2, 1}, {1, 5}, {1, -3}};
  // An empty comparer sorts by operator<=>, so when Int1 ties at 1, Int2 puts -3 before 5.
  pairs.Sort();
  EXPECT_THAT(pairs.ToArray(), ElementsAre(TIntPair{1, -3}, TIntPair{1, 5}, TIntPair{2, 1}));
}

TEST(IntKeys, EqualRecordsHashAlikeAndEveryFieldCounts) {
  EXPECT_EQ(TORB_GetHashCode(TIntPair{7, 8}), TORB_GetHashCode(TIntPair{7, 8}));
  // Swapped fields must give different codes.
  EXPECT_NE(TORB_GetHashCode(TIntPair{7, 8}), TORB_GetHashCode(TIntPair{8, 7}));
  const TInt32Trio base{1, 2, 3};
  EXPECT_NE(TORB_GetHashCode(base), TORB_GetHashCode(TInt32Trio{0, 2, 3}));
  EXPECT_NE(TORB_GetHashCode(base), TORB_GetHashCode(TInt32Trio{1, 0, 3}));
  EXPECT_NE(TORB_GetHashCode(base), TORB_GetHashCode(TInt32Trio{1, 2, 0}));
  EXPECT_EQ(TORB_GetHashCode(TIntTrio{1, 2, 3}), TORB_GetHashCode(TIntTrio{1, 2, 3}));
  EXPECT_EQ(std::hash<TIntTrio>{}(TIntTrio{4, 5, 6}), std::hash<TIntTrio>{}(TIntTrio{4, 5, 6}));
}

// The dictionary takes its slot from the low bits of the code, so keys that differ only in
// high bits (multiples of 65536, a client number in the upper field) must still spread.
TEST(IntKeys, StructuredKeysSpreadOverTheLowBitsOfTheirHashCodes) {
  std::set<uint32_t> integerSlots;
  std::set<uint32_t> pairSlots;
  for (int32_t i = 0; i < 4096; ++i) {
    // The largest product, 4095 * 65536 = 268369920, stays within int32; masking with 4095 keeps
    // the low 12 bits, the slot in a 4096-slot table.
    integerSlots.insert(static_cast<uint32_t>(TORB_GetHashCode(i * 65536)) & 4095u);
    pairSlots.insert(static_cast<uint32_t>(TORB_GetHashCode(TIntPair{i, 1})) & 4095u);
  }
  // 4096 random codes would fill about 63 % of the 4096 slots.
  EXPECT_GT(integerSlots.size(), 2400u);
  EXPECT_GT(pairSlots.size(), 2400u);
}

TEST(IntKeys, ServeAsKeysOfOurAndTheStandardContainers) {
  TORB_Dictionary<TInt32Trio, int> products;
  std::unordered_set<TIntPair> clients;
  for (int i = 0; i < 5000; ++i) {
    products.Add({i % 7, i, -i}, i);
    clients.insert({i % 3, i});
  }
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(products.Items({i % 7, i, -i}), i);
  // i = 1 stored {1, 1, -1}, so {0, 1, -1} was never added.
  EXPECT_FALSE(products.ContainsKey({0, 1, -1}));
  // Int2 is i itself, so all 5000 pairs differ.
  EXPECT_EQ(clients.size(), 5000u);
  EXPECT_TRUE(clients.contains({4998 % 3, 4998}));
  // 4998 % 3 is 0, so {1, 4998} was never inserted.
  EXPECT_FALSE(clients.contains({1, 4998}));
}

}  // namespace
}  // namespace vela
