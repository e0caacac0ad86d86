/*
 * Tests the TVODOveerator run protocol against a temporary suite using the TTestGen generator:
 * counter resets, progress reports and cancelling, output removal, resource teardown when saving
 * fails, kind errors, the manifest, menu log entries, export-error bookmarks and masked file
 * deletion. Logged errors are read back through ErrorLines, each as the qualified name, a colon
 * and the message.
 */
#include "framework/VODOveerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "framework/Registry.h"
#include "framework/testing/LogView.h"
#include "framework/testing/TestGenerators.h"
#include "host/testing/TempSuite.h"
#include "platform/Application.h"

namespace vela::framework {
namespace {

using ::testing::ElementsAre;
using testing::ErrorLines;
using ::testing::HasSubstr;
using testing::MenuTexts;
using testing::TTestGen;

class VODOveeratorTest : public ::testing::Test {
 protected:
  vela::testing::TempSuite suite;
  host::Host& h = suite.host();
  std::filesystem::path data = h.FileSys().Folder("MDEData");
};

// Verarbeiten_Start zeroes every counter, clears the cancel flag and the current file, and calls
// FilesClear once, but it leaves the set-count text as it was.
TEST_F(VODOveeratorTest, VerarbeitenStartResetsCountersButKeepsSetCountStr) {
  TTestGen g;
  g.SetSetCountStr("12 von 40");
  g.SetFileCount(4);
  g.SetCurFileCount(2);
  g.SetFileName(data / "a.txt");
  g.Progress();
  g.SetAbort(true);
  // This file stands for output left by an earlier run, which the FilesClear call must remove.
  std::ofstream(data / "testgen-alt.txt") << "alt";

  g.Verarbeiten_Start();

  EXPECT_FALSE(g.Abort());
  EXPECT_EQ(g.FileCount(), 0);
  EXPECT_EQ(g.CurFileCount(), 0);
  EXPECT_EQ(g.FileSetCount(), 0);
  EXPECT_EQ(g.SetCount(), 0);
  EXPECT_TRUE(g.CurrentFile().empty());
  EXPECT_EQ(g.SetCountStr(), "12 von 40");
  EXPECT_EQ(g.files_clear_calls, 1);
  EXPECT_FALSE(std::filesystem::exists(data / "testgen-alt.txt"));
}

// SetFileName reports too, with the file's record count at 0, while Progress reports after
// counting. So "zwei.txt" starts at 0/2 and its first record gives 1/3.
TEST_F(VODOveeratorTest, CountersAcrossFilesAndProgressAfterAbort) {
  TTestGen g;
  std::vector<std::string> reported;
  g.SetOnProgress([&](TVODOveerator&, const std::filesystem::path& f, int32_t, int32_t,
                      int32_t file_sets, int32_t sets, const std::string&, bool&) {
    reported.push_back(f.filename().string() + ":" + std::to_string(file_sets) + "/" +
                       std::to_string(sets));
  });
  g.SetFileName("eins.txt");
  EXPECT_TRUE(g.Progress());
  EXPECT_TRUE(g.Progress());
  g.SetFileName("zwei.txt");
  EXPECT_TRUE(g.Progress());
  EXPECT_EQ(g.FileSetCount(), 1);
  EXPECT_EQ(g.SetCount(), 3);

  // The cancelled call is still reported, as zwei.txt:2/4.
  g.SetAbort(true);
  EXPECT_FALSE(g.Progress());  // the first call after the cancel says stop...
  EXPECT_EQ(g.SetCount(), 4);  // ...and still counts its record
  EXPECT_THAT(reported, ElementsAre("eins.txt:0/0", "eins.txt:1/1", "eins.txt:2/2", "zwei.txt:0/2",
                                    "zwei.txt:1/3", "zwei.txt:2/4"));
}

TEST_F(VODOveeratorTest, ProgressHandlerCancelsAndMessagesAreProcessed) {
  TTestGen g;
  int rounds = 0;
  // The hook counts the rounds in which Progress lets the platform process messages.
  platform::SetMessageHook([&] { ++rounds; });
  // Counts arrive already incremented: the first call sees sets=1 and goes on, and the second sees
  // 2 and cancels, so Progress returns false and Abort stays set.
  g.SetOnProgress([](TVODOveerator&, const std::filesystem::path&, int32_t, int32_t, int32_t,
                     int32_t sets, const std::string&, bool& abort) { abort = sets >= 2; });
  EXPECT_TRUE(g.Progress());
  EXPECT_FALSE(g.Progress());
  EXPECT_TRUE(g.Abort());
  // The hook is removed so that later tests are not counted.
  platform::SetMessageHook({});
  EXPECT_EQ(rounds, 1);  // the second round falls inside the 300 ms interval
}

// An exception from the handler is logged under DoProgress's name, and Progress still returns
// true, so the run continues.
TEST_F(VODOveeratorTest, ErrorInProgressHandlerIsLoggedAndTheRunGoesOn) {
  TTestGen g;
  g.SetOnProgress([](TVODOveerator&, const std::filesystem::path&, int32_t, int32_t, int32_t,
                     int32_t, const std::string&, bool&) { throw std::runtime_error("Anzeige"); });
  EXPECT_TRUE(g.Progress());
  EXPECT_THAT(ErrorLines(h), ElementsAre("TVODOveerator.DoProgress: Anzeige"));
}

// A cancelled run calls FilesClear and removes the partial file without tidying up. A completed
// run tidies up once and keeps the file.
TEST_F(VODOveeratorTest, VerarbeitenEndeClearsFilesOnlyAfterCancel) {
  struct Case {
    bool abort;
    int files_clear, aufraeumen;
  };
  for (const Case& c : {Case{true, 1, 0}, Case{false, 0, 1}}) {
    SCOPED_TRACE(c.abort ? "cancelled" : "completed");
    TTestGen g;
    std::ofstream(data / "testgen.txt") << "teil";
    g.SetAbort(c.abort);
    g.Verarbeiten_Ende();
    EXPECT_EQ(g.files_clear_calls, c.files_clear);
    EXPECT_EQ(g.aufraeumen_calls, c.aufraeumen);
    EXPECT_EQ(std::filesystem::exists(data / "testgen.txt"), !c.abort);
  }
}

// Done must still destroy the resources and clear Initialized when the generator's own Config_Save
// fails. The failure is logged under TTestGen's name.
TEST_F(VODOveeratorTest, DoneDestroysResourcesWhenSavingFails) {
  TTestGen g;
  g.Init("");
  ASSERT_TRUE(g.Initialized());
  g.fail_config_save = true;
  g.Done("");
  EXPECT_FALSE(g.Initialized());
  EXPECT_EQ(g.resources_created, 1);
  EXPECT_EQ(g.resources_destroyed, 1);
  EXPECT_THAT(ErrorLines(h), ElementsAre("TTestGen.Config_Save: Speichern fehlgeschlagen"));
}

// The suite with a configuration store that refuses to save, for the store-failure path.
class SaveFailingHost : public host::ForwardingHost {
 public:
  // Forwards everything to the real host except Configs, which returns the wrapping store.
  explicit SaveFailingHost(host::Host& real) : ForwardingHost(real), store_(real.Configs()) {}
  host::ConfigStore& Configs() override { return store_; }

 private:
  class Store : public host::ConfigStore {
   public:
    explicit Store(host::ConfigStore& real) : real_(real) {}
    // Every store operation except Save goes to the real store, so Init can load and list
    // configurations as usual.
    bool Exists(const host::StoreAddress& a, std::string_view n) override {
      return real_.Exists(a, n);
    }
    std::optional<std::vector<std::string>> Load(const host::StoreAddress& a,
                                                 std::string_view n) override {
      return real_.Load(a, n);
    }
    void Save(const host::StoreAddress&, std::string_view, const std::vector<std::string>&,
              std::string_view) override {
      // Save always throws, so the error path of the base Config_Save runs.
      throw std::runtime_error("database is locked");
    }
    bool Delete(const host::StoreAddress& a, std::string_view n) override {
      return real_.Delete(a, n);
    }
    std::vector<std::string> List(const host::StoreAddress& a) override { return real_.List(a); }
    std::vector<host::StoreAddress> Addresses(std::string_view c) override {
      return real_.Addresses(c);
    }

   private:
    host::ConfigStore& real_;
  };
  Store store_;
};

// While the scope lives, the generator sees the failing store. The error is logged under the base
// class's name, and Done still tears down.
TEST_F(VODOveeratorTest, DoneDestroysResourcesWhenTheStoreFails) {
  SaveFailingHost failing(h);
  host::HostScope scope(failing);
  TTestGen g;
  g.Init("");
  g.Done("");
  EXPECT_EQ(g.resources_destroyed, 1);
  EXPECT_FALSE(g.Initialized());
  EXPECT_THAT(ErrorLines(h), ElementsAre("TVODOveerator.Config_Save: database is locked"));
}

// With neither a kind nor a manifest class, VODOveerator() throws. Init, MenuLog_Append_VODOVE and
// Done each log that error instead of failing, and the expected lines show LoadSaveProps failing
// once in Init and once in Done.
TEST_F(VODOveeratorTest, ClassWithoutKindIsReportedByName) {
  static const TVODOveeratorClass ohne_art{
      .name = "TOhneArt", .create = [] { return std::make_unique<TTestGen>(ohne_art); }};
  try {
    ohne_art.VODOveerator();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Kein VODOveeratortyp definiert: TOhneArt");
  }
  std::unique_ptr<TVODOveerator> g = ohne_art.create();
  g->Init("");
  g->MenuLog_Append_VODOVE("Start");
  g->Done("");
  EXPECT_THAT(ErrorLines(h),
              ElementsAre("TVODOveerator.LoadSaveProps: Kein VODOveeratortyp definiert: TOhneArt",
                          "TVODOveerator.MenuLog_Append_VODOVE: Kein VODOveeratortyp definiert: "
                          "TOhneArt",
                          "TVODOveerator.LoadSaveProps: Kein VODOveeratortyp definiert: TOhneArt"));
  // Nothing was read from or written to another generator's configurations.
  EXPECT_TRUE(h.Configs().Addresses("VELA").empty());
  EXPECT_TRUE(MenuTexts(h).empty());
}

// TTestGen is kind 0, yet the default manifest reports 5. Repeated ExporterMani_GoC calls return
// the first object, and ExFeMani_GoC hands out that same pointer.
TEST_F(VODOveeratorTest, DefaultManifestReportsKind5ForAnyGenerator) {
  TTestGen g;  // kind 0
  TExporterMani* mani = g.ExporterMani_GoC();
  ASSERT_NE(mani, nullptr);
  EXPECT_EQ(mani->VODOveerator(), 5);
  EXPECT_EQ(g.ExporterMani_GoC(), mani);  // created once
  EXPECT_EQ(g.ExFeMani_GoC(), mani);
  EXPECT_EQ(g.VODOveerator(), 0);
}

TEST_F(VODOveeratorTest, MenuLogCarriesKindAndConfigurationUser) {
  // A configuration stored as "KASSE". Init("kasse") uses it, and the menu entry carries the
  // stored "KASSE", not the name as passed.
  h.Configs().Save({"VELA", "MDEDAUDE", "VODOVE"}, "KASSE", {"ANZAHL=1"});
  TTestGen g;
  g.Init("kasse");
  g.MenuLog_Append_VODOVE("Start der Verarbeitung");
  std::vector<host::MenuLogEntry> entries = h.Menu().Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].kind, 0);
  EXPECT_EQ(entries[0].user, "KASSE");
  EXPECT_EQ(entries[0].text, "Start der Verarbeitung");
}

// The default TTestGen class has export errors disabled, so its bookmark never reaches the
// manifest. The enabled class's bookmark appears, marked committed, after CommitExportErrors.
TEST_F(VODOveeratorTest, ExportErrorsAreBookmarkedOnlyWhenEnabled) {
  static const TVODOveeratorClass mit_fehlern{
      .name = "TMitFehlern",
      .create = [] { return std::make_unique<TTestGen>(mit_fehlern); },
      .kind = 0,
      .export_errors_enabled = true};
  TTestGen ohne;
  ohne.BookmarkExportError(0, "ARTIKEL", 7, "ohne Preis", false);
  EXPECT_TRUE(h.Manifest().ExportErrors(0).empty());

  TTestGen mit(mit_fehlern);
  mit.BookmarkExportError(0, "ARTIKEL", 7, "ohne Preis", true);
  mit.CommitExportErrors(false);
  std::vector<host::ExportErrorBookmark> marks = h.Manifest().ExportErrors(0);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].section, "ARTIKEL");
  EXPECT_TRUE(marks[0].committed);
}

// Masks match names without regard to case ("*.mde" removes a.MDE), "e.*" matches any extension,
// and subfolders are not searched, so unter/d.mde survives.
TEST_F(VODOveeratorTest, DeleteFilesInDirectoryMatchesMasksInTheFolderOnly) {
  std::filesystem::create_directories(data / "unter");
  for (const char* f : {"a.MDE", "b.mde", "c.txt", "unter/d.mde", "e.csv"}) {
    std::ofstream(data / f) << "x";
  }
  DeleteFilesInDirectory(data, {"*.mde", "e.*"});
  EXPECT_FALSE(std::filesystem::exists(data / "a.MDE"));
  EXPECT_FALSE(std::filesystem::exists(data / "b.mde"));
  EXPECT_FALSE(std::filesystem::exists(data / "e.csv"));
  EXPECT_TRUE(std::filesystem::exists(data / "c.txt"));
  EXPECT_TRUE(std::filesystem::exists(data / "unter/d.mde"));
}

}  // namespace
}  // namespace vela::framework
