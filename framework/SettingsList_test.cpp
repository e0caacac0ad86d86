/*
 * Tests SettingsList: case-blind lookup where the first line wins, in-place SetValue that keeps
 * empty values, list rewrites that leave no stale elements, the stop at the first gap, and the
 * text round trip.
 */
#include "framework/SettingsList.h"

#include <gtest/gtest.h>

namespace vela::framework {
namespace {

using Lines = std::vector<std::string>;

TEST(SettingsListTest, LookupByNameIgnoresCaseAndMissingReadsEmpty) {
  // "OHNEGLEICH" has no '=', so it has no name.
  SettingsList s(Lines{"LIEFART=2", "liefart=9", "OHNEGLEICH", "LEER=", "TEXT=a=b"});
  EXPECT_EQ(s.Value("LiefArt"), "2");  // first line wins
  EXPECT_EQ(s.Value("OHNEGLEICH"), "");
  EXPECT_FALSE(s.Has("OHNEGLEICH"));  // a line without '=' has no name
  EXPECT_TRUE(s.Has("LEER"));
  EXPECT_EQ(s.Value("TEXT"), "a=b");
  EXPECT_EQ(s.Value("FEHLT"), "");
}

TEST(SettingsListTest, SetValueReplacesInPlaceAndKeepsEmptyValues) {
  SettingsList s(Lines{"A=1", "B=2"});
  s.SetValue("a", "");
  s.SetValue("C", "3");
  EXPECT_EQ(s.Lines(), (Lines{"A=", "B=2", "C=3"}));
  s.Remove("b");
  EXPECT_EQ(s.Lines(), (Lines{"A=", "C=3"}));
}

TEST(SettingsListTest, ListsShrinkWithoutStaleElementsAndKeepEmptyElements) {
  // "WGN" and "WGNX" are not numbered names, so every WriteList keeps them.
  SettingsList s(Lines{"WGN=kein Element", "X=1", "WGNX=2"});
  s.WriteList("WGN", {"10", "", "30"});
  EXPECT_EQ(s.ReadList("WGN"), (Lines{"10", "", "30"}));
  s.WriteList("WGN", {"40"});
  EXPECT_EQ(s.Lines(), (Lines{"WGN=kein Element", "X=1", "WGNX=2", "WGN0=40"}));
  s.WriteList("WGN", {});
  EXPECT_TRUE(s.ReadList("WGN").empty());
  // Only WGN, X and WGNX remain.
  EXPECT_EQ(s.Count(), 3u);
}

TEST(SettingsListTest, ReadListStopsAtTheFirstGap) {
  SettingsList s(Lines{"L0=a", "L1=b", "L3=d"});
  EXPECT_EQ(s.ReadList("L"), (Lines{"a", "b"}));
}

TEST(SettingsListTest, TextRoundTripDropsCarriageReturns) {
  SettingsList s;
  // The empty line between the two line feeds is kept, and the carriage return is dropped.
  s.SetText("A=1\r\nB=2\n\nC=3");
  EXPECT_EQ(s.Lines(), (Lines{"A=1", "B=2", "", "C=3"}));
  SettingsList back;
  back.SetText(s.Text());
  EXPECT_EQ(back, s);
}

}  // namespace
}  // namespace vela::framework
