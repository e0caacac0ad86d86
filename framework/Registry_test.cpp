/*
 * Runs the registry against the shared test generators plus two local classes: a second exporter
 * of kind 0 and a class without a kind. SetUpTestSuite registers them once per test suite. The
 * test generators go first, then WithoutKind, then SecondKind0, and every expected order and index
 * below depends on that sequence. Each test gets its own temporary suite, so error lines are
 * checked per test.
 */
#include "framework/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/testing/LogView.h"
#include "framework/testing/TestGenerators.h"
#include "host/testing/TempSuite.h"

namespace vela::framework {
namespace {

using ::testing::ElementsAre;
using testing::ErrorLines;
using ::testing::IsEmpty;
using testing::TTestGen;

// A second exporter of kind 0, registered after the first, and a class without a kind.
const TVODOveeratorClass& SecondKind0() {
  // The create lambda refers back to this same descriptor, so instances it makes report
  // TZweiterDaude as their class.
  static const TVODOveeratorClass cls{
      .name = "TZweiterDaude",
      .create = [] { return std::make_unique<TTestGen>(SecondKind0()); },
      .kind = 0};
  return cls;
}
const TVODOveeratorClass& WithoutKind() {
  static const TVODOveeratorClass cls{
      .name = "TOhneArt", .create = [] { return std::make_unique<TTestGen>(WithoutKind()); }};
  return cls;
}

class RegistryTest : public ::testing::Test {
 protected:
  // The registry offers no removal, so registering per test would pile up duplicates; doing it
  // once per suite keeps the entries unique.
  static void SetUpTestSuite() {
    vela::testing::RegisterTestGenerators();
    RegisterVODOveerator(WithoutKind(), nullptr);
    RegisterVODOveerator(SecondKind0(), nullptr);
  }
  vela::testing::TempSuite suite;
  host::Host& h = suite.host();
};

// Records each enumerated class name, followed by "+" and the launcher name when a launcher class
// was registered with it.
std::vector<std::string> Enumerated(bool importer) {
  std::vector<std::string> names;
  EnumVODOveerators(importer, [&](const TVODOveeratorClass& cls, const TVODOveeratorEditClass* e) {
    names.push_back(cls.name + (e ? "+" + e->name : ""));
  });
  return names;
}

TEST_F(RegistryTest, EnumerationKeepsOrderAndSeparatesImporters) {
  // TOhneArt sits between the two kind-0 exporters in registration order but is dropped, so the
  // output keeps TTestGen before TZweiterDaude.
  EXPECT_THAT(Enumerated(false), ElementsAre("TTestGen+TVODOveeratorEdit", "TZweiterDaude"));
  EXPECT_THAT(Enumerated(true), ElementsAre("TTestImport"));
  // The class without a kind is left out, and said so each time.
  EXPECT_THAT(ErrorLines(h),
              ElementsAre("vodoveclass.EnumVODOveerators: Kein VODOveeratortyp definiert: TOhneArt",
                          "vodoveclass.EnumVODOveerators: Kein VODOveeratortyp definiert: "
                          "TOhneArt"));
}

TEST_F(RegistryTest, LookupBySchedulerNameIgnoresCaseAndMode) {
  struct Case {
    const char* name;
    bool importer;
    const TVODOveeratorClass* expected;
  };
  // MDEDAUDE matches only as an exporter and BILDIMPORT only as an importer, and an empty or
  // unknown name finds nothing.
  for (const Case& c :
       {Case{"MDEDAUDE", false, &TTestGen::Class()}, Case{"mdeDaude", false, &TTestGen::Class()},
        Case{"MDEDAUDE", true, nullptr}, Case{"bildimport", true, &TTestGen::ImportClass()},
        Case{"BILDIMPORT", false, nullptr}, Case{"XYZ", false, nullptr},
        Case{"", false, nullptr}}) {
    SCOPED_TRACE(std::string(c.name) + (c.importer ? " importer" : " exporter"));
    EXPECT_EQ(VODOveeratorClass_4_PlanerName(c.name, c.importer), c.expected);
  }
}

TEST_F(RegistryTest, GeneratorListForAdministration) {
  std::vector<RegisteredGenerator> list = RegisteredGenerators();
  // Three entries rather than four, because the class without a kind is left out.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].class_name, "TTestGen");
  EXPECT_EQ(list[0].scheduler_name, "MDEDAUDE");
  EXPECT_EQ(list[0].caption, "MDE Daude");
  EXPECT_FALSE(list[0].importer);
  EXPECT_EQ(list[1].kind, 57);
  EXPECT_TRUE(list[1].importer);
  EXPECT_EQ(list[2].class_name, "TZweiterDaude");
}

}  // namespace
}  // namespace vela::framework
