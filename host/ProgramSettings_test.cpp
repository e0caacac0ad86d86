#include "host/ProgramSettings.h"

#include <gtest/gtest.h>

#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

TEST(ProgramSettings, ValuesSurviveAReopenAndNamesIgnoreCase) {
  testing::TempSuite suite;
  EXPECT_EQ(suite.host().Settings().Get("STANDARD", "KLAUSER", "Lokalverzeichnis"), "");
  suite.host().Settings().Set("STANDARD", "KLAUSER", "Lokalverzeichnis", "/srv/alt");
  suite.host().Settings().Set("standard", "klauser", "LOKALVERZEICHNIS", "/srv/klauser");
  suite.host().Settings().Set("STANDARD", "ANDERS", "Lokalverzeichnis", "/srv/anders");
  suite.Reopen();
  ProgramSettings& s = suite.host().Settings();
  EXPECT_EQ(s.Get("STANDARD", "KLAUSER", "Lokalverzeichnis"), "/srv/klauser");
  EXPECT_EQ(s.Get("Standard", "Klauser", "lokalverzeichnis"), "/srv/klauser");
  EXPECT_EQ(s.Get("STANDARD", "ANDERS", "Lokalverzeichnis"), "/srv/anders");
  s.Set("STANDARD", "KLAUSER", "Lokalverzeichnis", "");
  EXPECT_EQ(s.Get("STANDARD", "KLAUSER", "Lokalverzeichnis"), "");
  EXPECT_EQ(s.Get("STANDARD", "ANDERS", "Lokalverzeichnis"), "/srv/anders");
}

}  // namespace
}  // namespace vela::host
