/*
 * Exercises TORB_List_Helper with gtest cases on int, string and TIntPair lists. The cases cover
 * comparison by count and then by element, a save and load round trip through a text stream,
 * sorting with removal of duplicates under the list's own comparer or a given one, the
 * first-of-equal binary search, comma joining and in-place pointer enumeration. The comparers and
 * IntText at the top are shared by several tests. Each test builds its own lists, so no test
 * depends on the state another leaves behind.
 */
#include "collections/ORB_ListHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "collections/IntKeys.h"

namespace vela {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using IntHelper = TORB_List_Helper<int>;
using TextHelper = TORB_List_Helper<std::string>;

// Reverses the natural order: 1 vs 2 gives 2 - 1 = 1, so larger values sort first.
const TORB_Comparer<int> kDescending = [](const int& a, const int& b) { return b - a; };
// Compares lowercase copies, so "A" and "a" are equal. The cast to unsigned char keeps
// std::tolower defined for bytes above 127.
const TORB_Comparer<std::string> kNoCase = [](const std::string& a, const std::string& b) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  return lower(a).compare(lower(b));
};

std::string IntText(const int& v) {
  return std::to_string(v);
}

TEST(ORB_List_Helper, CompareTwoListsComparesCountsFirstThenElements) {
  struct Case {
    std::vector<int> first;
    std::vector<int> second;
    int expected;
  };
  // {1, 2} vs {5} gives the count difference 2 - 1 = 1, and {5} vs {1, 2, 3} gives 1 - 3 = -2,
  // without any element being compared. With equal counts, {1, 2, 9} vs {1, 3, 0} stops at 2 vs 3,
  // where the default comparer must give exactly -1.
  const Case cases[] = {
      {{1, 2}, {5}, 1},    {{5}, {1, 2, 3}, -2},       {{}, {}, 0},
      {{1, 2}, {1, 2}, 0}, {{1, 2, 9}, {1, 3, 0}, -1}, {{4, 2}, {3, 9}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.first) + " vs " + ::testing::PrintToString(c.second));
    EXPECT_EQ(IntHelper::CompareTwoLists(TORB_List<int>(c.first), TORB_List<int>(c.second)),
              c.expected);
  }
  // kDescending turns 2 vs 3 into 3 - 2 = 1, so the comparer argument decides the sign.
  EXPECT_GT(IntHelper::CompareTwoLists({1, 2}, {1, 3}, kDescending), 0);
  TORB_List<int> ownComparer(kDescending);
  ownComparer.AddRange({1, 2});
  // The braced {1, 3} becomes a temporary list. A negative result shows that ownComparer's
  // kDescending is ignored.
  EXPECT_LT(IntHelper::CompareTwoLists(ownComparer, {1, 3}), 0)
      << "without a comparer the default order of the element type counts, not the list's";
}

TEST(ORB_List_Helper, CompareTwoListsOrderIrrelevantLeavesTheListsAsTheyAre) {
  TORB_List<int> first{3, 1, 2};
  TORB_List<int> second{2, 3, 1};
  // Both lists sort to 1, 2, 3, so they compare as 0 even though their orders differ.
  EXPECT_EQ(IntHelper::CompareTwoLists_OrderIrrelevant(first, second, {}), 0);
  EXPECT_THAT(first.ToArray(), ElementsAre(3, 1, 2));
  EXPECT_THAT(second.ToArray(), ElementsAre(2, 3, 1));
  EXPECT_NE(IntHelper::CompareTwoLists_OrderIrrelevant(first, {1, 2, 4}, kDescending), 0);
  // Under kNoCase both lists sort to a pair equal to a, b.
  EXPECT_EQ(TextHelper::CompareTwoLists_OrderIrrelevant({"b", "A"}, {"a", "B"}, kNoCase), 0);
}

TEST(ORB_List_Helper, StreamRoundTripKeepsEveryElementInOrder) {
  // An empty line, non-ASCII UTF-8 and surrounding blanks must all survive unchanged.
  TORB_List<std::string> source{"Filiale 1", "", "Größe 42", "  blanks  "};
  std::stringstream stream;
  TextHelper::SaveToStream(source, stream, [](const std::string& s) { return s; });
  EXPECT_EQ(stream.str(), "Filiale 1\n\nGröße 42\n  blanks  \n");

  // A non-empty target shows that LoadFromStream clears it first. Reading the same stringstream
  // starts at the beginning, because writing moved only the put position.
  TORB_List<std::string> target{"old"};
  TextHelper::LoadFromStream(stream, target, [](const std::string& s) { return s; });
  EXPECT_THAT(target.ToArray(), ElementsAreArray(source.ToArray()));
}

TEST(ORB_List_Helper, LoadFromStreamAcceptsCrLfAByteOrderMarkAndAMissingLastNewline) {
  // The literal is split after the byte order mark because a hex escape takes every following hex
  // digit, and '1' would otherwise join \xBF. The last line has no newline and must still be read.
  std::istringstream stream(
      "\xEF\xBB\xBF"
      "1;2\r\n3;4\r\n5;6");
  TORB_List<TIntPair> pairs;
  TORB_List_Helper<TIntPair>::LoadFromStream(stream, pairs, [](const std::string& line) {
    const auto separator = line.find(';');
    return TIntPair{std::stoi(line.substr(0, separator)), std::stoi(line.substr(separator + 1))};
  });
  EXPECT_THAT(pairs.ToArray(), ElementsAre(TIntPair{1, 2}, TIntPair{3, 4}, TIntPair{5, 6}));
}

TEST(ORB_List_Helper, LoadFromStreamOfAnEmptyStreamClearsTheTarget) {
  std::istringstream stream("");
  TORB_List<int> target{1, 2};
  IntHelper::LoadFromStream(stream, target, [](const std::string& s) { return std::stoi(s); });
  EXPECT_TRUE(target.IsEmpty());
}

TEST(ORB_List_Helper, SaveToStreamReportsAFailedWrite) {
  std::ostringstream stream;
  // The badbit set in advance makes the stream fail, so the check after the flush throws.
  stream.setstate(std::ios::badbit);
  EXPECT_THROW(IntHelper::SaveToStream({1}, stream, IntText), std::runtime_error);
}

TEST(ORB_List_Helper, SortAndRemoveDuplicates) {
  TORB_List<int> numbers{3, 1, 3, 2, 1, 3};
  IntHelper::SortAndRemoveDuplicates(numbers);
  EXPECT_THAT(numbers.ToArray(), ElementsAre(1, 2, 3));

  TORB_List<std::string> names(kNoCase);
  // "b" and "B" are equal under kNoCase, as are "A" and "a". Which one of each pair is kept
  // depends on the sort, so the checks below ignore case.
  names.AddRange({"b", "A", "a", "B", "c"});
  TextHelper::SortAndRemoveDuplicates(names);
  ASSERT_EQ(names.Count(), 3) << "the list's own comparer decides what is a duplicate";
  EXPECT_EQ(kNoCase(names[0], "a"), 0);
  EXPECT_EQ(kNoCase(names[1], "b"), 0);
  EXPECT_EQ(names[2], "c");

  TORB_List<int> byDecade{15, 11, 23, 12};
  IntHelper::SortAndRemoveDuplicates(byDecade,
                                     [](const int& a, const int& b) { return a / 10 - b / 10; });
  EXPECT_THAT(byDecade.ToArray(), ElementsAre(11, 23)) << "the first of each run stays";

  // An empty list returns before Sort, so sorted[0] is never read.
  TORB_List<int> empty;
  IntHelper::SortAndRemoveDuplicates(empty);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(ORB_List_Helper, BinarySearchFirstFindsTheFirstOfEqualElements) {
  TORB_List<int> list{1, 2, 2, 2, 7};
  int index = -1;
  // After BinarySearch, the index walks back while the previous element equals 2, which ends at 1.
  EXPECT_TRUE(IntHelper::BinarySearch_First(list, 2, index));
  EXPECT_EQ(index, 1);
  // When nothing is found, index is BinarySearch's insertion point: 4 is where 5 would go, before
  // 7.
  EXPECT_FALSE(IntHelper::BinarySearch_First(list, 5, index));
  EXPECT_EQ(index, 4);
}

TEST(ORB_List_Helper, ToCommaSeperatedStringAddsNoSeparatorWhileTheTextIsEmpty) {
  struct Case {
    std::vector<std::string> items;
    std::string expected;
  };
  // A separator is added only once the text is non-empty. So {"", "b"} gives "b", while {"a", "",
  // "b"} keeps the empty middle text as "a, , b".
  const Case cases[] = {
      {{}, ""},
      {{"x"}, "x"},
      {{"a", "", "b"}, "a, , b"},
      {{"", "b"}, "b"},
      {{"", "", "c", "d"}, "c, d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.items));
    const auto same = [](const std::string& s) { return s; };
    EXPECT_EQ(TextHelper::ToCommaSeperatedString(TORB_List<std::string>(c.items), same),
              c.expected);
    EXPECT_EQ(TextHelper::ToCommaSeperatedString(c.items, same), c.expected) << "array form";
  }
  struct TFormatter {
    std::string Prefix;
    std::string Format(const int& v) const { return Prefix + std::to_string(v); }
  } formatter{"#"};
  // TORB_ToString_FuncOfObj is a plain std::function, so binding means capturing formatter, which
  // must outlive bound.
  const TORB_ToString_FuncOfObj<int> bound = [&formatter](const int& v) {
    return formatter.Format(v);
  };
  EXPECT_EQ(IntHelper::ToCommaSeperatedString({1, 2}, bound), "#1, #2");
}

TEST(ORB_List_Helper, PointerEnumerationChangesRecordsInPlace) {
  TORB_List<TIntPair> list{{1, 1}, {2, 2}};
  for (TIntPair* pair : TORB_List_Helper<TIntPair>::GetPEnumerator(list)) pair->Int2 *= 10;
  EXPECT_THAT(list.ToArray(), ElementsAre(TIntPair{1, 10}, TIntPair{2, 20}));
}

}  // namespace
}  // namespace vela
