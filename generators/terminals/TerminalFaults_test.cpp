// The terminal exports under failing file operations: the Daude files, the tagged file and the
// notebook stocktaking's zip delivered into a folder run with the n-th file operation failing
// (once, and from then on), for n = 1, 2, … until a run meets no failure. Each failed run must
// report the failure as an error of the run (a scheduler's exit status 1), leave no partial file
// under a final name, and whatever temporary files it could not remove must be gone after the
// next, normal run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>

#include "generators/terminals/DaudeMDE.h"
#include "generators/terminals/MotoVariants.h"
#include "host/SafeFile.h"
#include "host/testing/EndedProcess.h"
#include "host/testing/FaultyHost.h"
#include "platform/Text.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using vela::testing::FileNames;
using vela::testing::Lines;
using vela::testing::ReadFile;
using vela::testing::WriteFile;

const fs::path kDaude = DAUDE_TESTDATA;
const fs::path kMoto = MOTO_TESTDATA;
// What a target held before the run; a run that fails may leave it.
const std::string kAlt = "alte Fassung";

// The content of the single entry of a zip archive; "" when it is no complete archive.
std::string Unzip(const fs::path& archive) {
  int err = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!z) return "";
  std::string data;
  zip_stat_t st;
  if (zip_get_num_entries(z, 0) == 1 && zip_stat_index(z, 0, 0, &st) == 0) {
    data.resize(st.size);
    zip_file_t* f = zip_fopen_index(z, 0, 0);
    if (!f || zip_fread(f, data.data(), st.size) != static_cast<zip_int64_t>(st.size)) data.clear();
    if (f) zip_fclose(f);
  }
  zip_close(z);
  return data;
}

struct Case {
  const char* name;
  const framework::TVODOveeratorClass& (*cls)();
  fs::path suite;
  Lines config;
  bool delivery;  // into the export folder
  Lines own;      // the names in "MDEData" the run writes under temporary names
};

class TerminalFaultsTest : public vela::testing::GeneratorFixture,
                           public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    ImportFile(GetParam().suite / "suite.json");
    // No open shipments: the tagged file is the expected one of that setting.
    H().Params().Set("MDESENDL", "bool", "false");
    fs::create_directories(export_dir);
    Lines config = GetParam().config;
    if (GetParam().delivery) config.push_back("EXPORTVERZEICHNIS=" + export_dir.string());
    SetConfig(GetParam().cls(), "FEHLER", config);
  }

  // The unattended run as a scheduler starts it, on the host the test installed: its exit
  // status (0 complete, 1 the run logged errors).
  int Run() { return RunBatch(GetParam().cls(), "fehler"); }

  // The folders a run writes into, with what each holds after a complete run.
  std::map<fs::path, std::map<std::string, std::string>> Contents() {
    return {{data, Files(data)}, {export_dir, Files(export_dir)}};
  }
  // An archive by what it holds: its bytes carry the packing time.
  std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const std::string& n : FileNames(dir))
      out[n] = n.ends_with(".zip") ? "zip:" + Unzip(dir / n) : ReadFile(dir / n);
    return out;
  }

  // Whether a file left by a failed run is whole: the complete new content, or (archives) an
  // archive of it, or what was there before the run.
  bool Whole(const fs::path& dir, const std::string& name, const std::string& bytes) {
    if (bytes == kAlt) return true;
    if (name.ends_with(".zip")) return !inventory.empty() && Unzip(dir / name) == inventory;
    if (name.ends_with(".inv")) return bytes == inventory;
    const auto& done = complete[dir];
    const auto it = done.find(name);
    return it != done.end() && it->second == bytes;
  }

  // The old content under every final name, as an earlier run left it.
  void PutOldFiles() {
    for (const auto& [dir, files] : complete) {
      for (const auto& [name, bytes] : files) WriteFile(dir / name, kAlt);
    }
  }

  fs::path data = Folder("MDEData");
  fs::path export_dir = suite.dir() / "abholung";
  std::map<fs::path, std::map<std::string, std::string>> complete;
  std::string inventory;  // the notebook's file inside its archive
};

TEST_P(TerminalFaultsTest, EveryFailingFileOperationIsReportedAndLeavesNoPartialFile) {
  // A day of its own, so the run's date in the files is known.
  platform::FixedClock clock(platform::Clock::from_time_t(1741953600));  // 2025-03-14 12:00 UTC
  vela::testing::FaultyHost faulty(suite.host());
  host::HostScope scope(faulty);

  ASSERT_EQ(Run(), 0) << "a run without failures logs no errors";
  complete = Contents();
  if (GetParam().delivery) {
    ASSERT_EQ(complete[export_dir].size(), 1u);
    inventory = Unzip(export_dir / "nbinvsta.zip");
    EXPECT_TRUE(inventory.starts_with("#VERS#0200\r\n"));
    EXPECT_NE(inventory.find("#PARA#KUNDKENN"), std::string::npos);
    EXPECT_TRUE(complete[data].empty());
  } else if (&GetParam().cls() == &TMotoMDE::Class()) {
    std::string expected = ReadFile(kMoto / "kvk-alle.mde");
    expected.replace(expected.find("YYYYMMDD"), 8,
                     platform::FormatLocal(platform::Now(), "yyyymmdd"));
    EXPECT_EQ(complete[data], (std::map<std::string, std::string>{{"motomde.mde", expected}}));
  } else {
    std::map<std::string, std::string> expected;
    for (const auto& e : fs::directory_iterator(kDaude / "standard"))
      expected[e.path().filename().string()] = ReadFile(e.path());
    EXPECT_EQ(complete[data], expected);
  }

  // What a crash left under temporary names goes with the next run.
  const long crashed = vela::testing::EndedProcessId();
  for (const std::string& name : GetParam().own)
    WriteFile(data / host::SafeFile::TemporaryName(name, crashed, "0badf00d"), "halb");
  if (GetParam().delivery)
    WriteFile(export_dir / host::SafeFile::TemporaryName("nbinvsta.zip", crashed, "0badf00d"),
              "halb");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Contents(), complete);

  // The n-th operation fails once; then (a disk that filled up or went read-only) every
  // operation from the n-th on, so the temporary files cannot be removed either.
  for (bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "failing from then on" : "failing once");
    int64_t n = 1;
    for (; n < 1000; ++n) {
      PutOldFiles();
      faulty.Faults().FailNth(vela::testing::kAllFileOps, n, persistent);
      const int status = Run();
      if (faulty.Faults().Failures() == 0) break;  // the run made fewer than n file operations
      const std::string failed = faulty.Faults().Failed().at(0);
      SCOPED_TRACE("operation " + std::to_string(n) + ": " + failed);
      EXPECT_EQ(status, 1) << "the failure was not reported as an error of the run";
      for (const fs::path& dir : {data, export_dir}) {
        for (const std::string& name : FileNames(dir)) {
          if (host::SafeFile::IsTemporaryName(name)) continue;  // checked after the next run
          EXPECT_TRUE(Whole(dir, name, ReadFile(dir / name))) << (dir / name) << " is partial";
        }
      }

      // The next run, without failures, delivers everything and leaves nothing else behind.
      faulty.Faults().Heal();
      EXPECT_EQ(Run(), 0);
      EXPECT_EQ(Contents(), complete);
    }
    // Every run touched the files more than a handful of times, and all of them were tried.
    EXPECT_GT(n, 10);
    EXPECT_LT(n, 1000);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exports, TerminalFaultsTest,
    ::testing::Values(Case{"Daude", TDaudeMDE::Class, kDaude, {}, false, TDaudeMDE::Dateien()},
                      Case{"Motorola",
                           TMotoMDE::Class,
                           kMoto,
                           {"KVKEXPORT=1", "NULLBESTAND=0", "EANEXPORT=0"},
                           false,
                           {"motomde.mde", "motomde.etk"}},
                      Case{"Notebook",
                           TNBInvAuf::Class,
                           kMoto,
                           {},
                           true,
                           {"nbinvsta.inv", "nbinvsta.zip", "motomde.etk"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vela::generators
