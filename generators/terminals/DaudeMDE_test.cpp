#include "generators/terminals/DaudeMDE.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "framework/testing/LogView.h"
#include "host/testing/TempSuite.h"
#include "tools/SuiteImport.h"

extern char** environ;

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

const fs::path kTestData = DAUDE_TESTDATA;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DaudeMDETest : public ::testing::Test {
 protected:
  void SetUp() override { Import(ReadFile(kTestData / "suite.json")); }

  void Import(const std::string& json) { tools::ImportSuiteJson(suite.host(), json, suite.dir()); }
  void SaveConfig(std::string_view name, const Lines& lines) {
    H().Configs().Save(address, name, lines);
  }
  // One interactive run on the default configuration, as the main window drives it.
  void Run(TDaudeMDE& g, const Lines& config) {
    SaveConfig("", config);
    g.Init("");
    g.Verarbeiten_Start();
    g.Verarbeiten();
    g.Verarbeiten_Ende();
    g.Done("");
  }
  std::vector<int> MessageNumbers() {
    std::vector<int> numbers;
    for (const host::MessageLogEntry& e : H().Msgs().Entries()) numbers.push_back(e.number);
    return numbers;
  }
  // Error-log lines of the levels above trace.
  Lines Logged() {
    Lines lines;
    for (const host::ErrorLogEntry& e : H().Errors().Entries()) {
      if (e.level > static_cast<int>(host::LogLevel::Trace)) {
        lines.push_back(e.operation + ": " + e.message);
      }
    }
    return lines;
  }
  Lines FilesInData() {
    Lines names;
    for (const auto& entry : fs::directory_iterator(data)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Every one of the six files equals the expected one, or is missing like it.
  void ExpectFiles(const fs::path& expected_dir) {
    for (const std::string& name : TDaudeMDE::Dateien()) {
      SCOPED_TRACE(name);
      const fs::path expected = expected_dir / name;
      ASSERT_EQ(fs::exists(data / name), fs::exists(expected));
      if (fs::exists(expected)) {
        EXPECT_EQ(ReadFile(data / name), ReadFile(expected));
      }
    }
  }

  // The suite's services; a new object after Reopen().
  host::Host& H() { return suite.host(); }

  vela::testing::TempSuite suite;
  const host::StoreAddress address{"VELA", "MDEDAUDE", "VODOVE"};
  fs::path data = suite.host().FileSys().Folder("MDEData");
};

TEST_F(DaudeMDETest, WritesTheFilesOfEachSetting) {
  struct Case {
    const char* expected;
    Lines config;
    bool memory_warning;
    Lines logged;
  };
  const Case cases[] = {
      // Nothing stored: the defaults, and no memory size, which any export exceeds.
      {"standard",
       {},
       true,
       {"TDaudeMDE.ErzeugeMit: 1 Zeichen in mabstamm.mde sind in Windows-1252 nicht darstellbar "
        "und wurden als '?' geschrieben"}},
      {"bestellnr-kvk-alle",
       {"BESTELLNR=1", "LIEFART=0", "KVKSTATTSVK=1", "NULLBESTAND=0", "EANEXPORT=1", "MEMINFO=0"},
       false,
       {"TDaudeMDE.ErzeugeMit: 1 Zeichen in mabstamm.mde sind in Windows-1252 nicht darstellbar "
        "und wurden als '?' geschrieben",
        "TDaudeMDE.ErzeugeEAN: GGFILE:999"}},
      {"merkmal-wgn",
       {"MERKMAL=1", "LIEFART=0", "MERKMALNR=2", "EANEXPORT=1", "WGN0=12", "MDEMEM=128,0 MB"},
       false,
       {"TDaudeMDE.ErzeugeMit: 1 Zeichen in mabstamm.mde sind in Windows-1252 nicht darstellbar "
        "und wurden als '?' geschrieben"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto messages_before = H().Msgs().Entries().size();
    const auto errors_before = Logged().size();
    TDaudeMDE g;
    Run(g, c.config);
    ExpectFiles(kTestData / c.expected);

    std::vector<host::MessageLogEntry> messages = H().Msgs().Entries();
    messages.erase(messages.begin(), messages.begin() + static_cast<long>(messages_before));
    if (c.memory_warning) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].group, "VODOVE");
      EXPECT_EQ(messages[0].number, 1006);
      EXPECT_EQ(messages[0].level, "warning");
    } else {
      EXPECT_THAT(messages, IsEmpty());
    }
    Lines logged = Logged();
    logged.erase(logged.begin(), logged.begin() + static_cast<long>(errors_before));
    EXPECT_EQ(logged, c.logged);
  }
}

TEST_F(DaudeMDETest, LoadsSettingsWithItsCorrections) {
  struct Case {
    Lines stored;
    bool lief_art, bestell_nr, merkmal;
    int merkmal_nr;
    bool null_bestand, mem_info, kvk, ean;
    Lines wgn;
  };
  const Case cases[] = {
      // Nothing stored: the defaults, feature number corrected from 0.
      {{}, true, false, false, 1, true, true, false, false, {}},
      {{"LIEFART=1", "MERKMAL=1", "MERKMALNR=7"},
       true,
       false,
       false,
       1,
       true,
       true,
       false,
       false,
       {}},
      {{"LIEFART=0", "BESTELLNR=1", "MERKMALNR=0"},
       false,
       true,
       false,
       1,
       true,
       true,
       false,
       false,
       {}},
      {{"LIEFART=0", "MERKMAL=1", "MERKMALNR=6"},
       false,
       false,
       true,
       6,
       true,
       true,
       false,
       false,
       {}},
      // None of the three: back to the supplier's article number.
      {{"LIEFART=0", "BESTELLNR=0", "MERKMAL=0", "MERKMALNR=x"},
       true,
       false,
       false,
       1,
       true,
       true,
       false,
       false,
       {}},
      // Only "0" and "1" count; anything else gives the default.
      {{"NULLBESTAND=0", "MEMINFO=J", "KVKSTATTSVK=1", "EANEXPORT=true"},
       true,
       false,
       false,
       1,
       false,
       true,
       true,
       false,
       {}},
      {{"WGN0=12", "MDEMEM=2,0 MB", "WGN1=520", "WGNX=7"},
       true,
       false,
       false,
       1,
       true,
       true,
       false,
       false,
       {"12", "520", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    SaveConfig("", c.stored);
    TDaudeMDE g;
    g.Init("");
    EXPECT_EQ(g.LiefArt(), c.lief_art);
    EXPECT_EQ(g.BestellNr(), c.bestell_nr);
    EXPECT_EQ(g.Merkmal(), c.merkmal);
    EXPECT_EQ(g.MerkmalNr(), c.merkmal_nr);
    EXPECT_EQ(g.NullBestand(), c.null_bestand);
    EXPECT_EQ(g.MemInfo(), c.mem_info);
    EXPECT_EQ(g.KVKstattSVK(), c.kvk);
    EXPECT_EQ(g.EANExport(), c.ean);
    EXPECT_EQ(g.WGN(), c.wgn);
    g.SetBatchMode(true);  // leaves the stored settings alone
    g.Done("");
  }
}

TEST_F(DaudeMDETest, SavesEverySettingInItsOrder) {
  SaveConfig("", {"WGN0=1", "WGN1=2", "WGN2=3", "FREMD=x"});
  TDaudeMDE g;
  g.Init("");
  g.SetMerkmal(true);
  g.SetLiefArt(false);
  g.SetMerkmalNr(4);
  g.SetKVKstattSVK(true);
  g.SetMDEMem("4,0 MB");
  g.SetWGN({"110"});
  g.Done("");
  EXPECT_EQ(H().Configs().Load(address, ""),
            (Lines{"KVKSTATTSVK=1", "LIEFART=0", "BESTELLNR=0", "MERKMAL=1", "MERKMALNR=4",
                   "NULLBESTAND=1", "MEMINFO=1", "MDEMEM=4,0 MB", "EANEXPORT=0", "WGN0=110"}));
}

TEST_F(DaudeMDETest, MemoryCheckAllowsAThirdOfTheTerminal) {
  EXPECT_EQ(TDaudeMDE::SpeicherAusText("0,5 MB"), 524288);
  EXPECT_EQ(TDaudeMDE::SpeicherAusText("128,0 MB"), 134217728);
  EXPECT_EQ(TDaudeMDE::SpeicherAusText(""), 0);
  EXPECT_EQ(TDaudeMDE::SpeicherAusText("1.5 GB"), 0);

  struct Case {
    const char* mem;
    bool mem_info;
    int64_t art, qaz;
    bool warned;
  };
  // A third of 0,5 MB is 174762 bytes.
  const Case cases[] = {
      {"0,5 MB", true, 100000, 74762, false},
      {"0,5 MB", true, 100000, 74763, true},
      {"0,5 MB", false, 100000, 74763, false},
      {"", true, 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mem << " " << c.art << "+" << c.qaz);
    TDaudeMDE g;
    g.Init("");
    g.Verarbeiten_Start();
    g.SetMDEMem(c.mem);
    g.SetMemInfo(c.mem_info);
    // Files of other programs count as well: "qazstamm.mde" is not ours to write.
    std::ofstream(data / "artstamm.mde") << std::string(static_cast<size_t>(c.art), 'a');
    if (c.qaz > 0)
      std::ofstream(data / "qazstamm.mde") << std::string(static_cast<size_t>(c.qaz), 'q');
    const size_t before = H().Msgs().Entries().size();
    g.Verarbeiten_Ende();
    EXPECT_EQ(H().Msgs().Entries().size() - before, c.warned ? 1u : 0u);
    g.SetBatchMode(true);
    g.Done("");
  }
}

TEST_F(DaudeMDETest, ReportsProgressFileByFile) {
  std::ofstream(data / "qazstamm.mde") << "aus einem anderen Programm";
  TDaudeMDE g;
  Lines announced;
  g.SetOnProgress([&](framework::TVODOveerator&, const fs::path& file, int32_t file_count,
                      int32_t cur_file_count, int32_t file_set_count, int32_t set_count,
                      const std::string&, bool&) {
    if (file_set_count == 0 && !file.empty()) {
      announced.push_back(file.string() + " " + std::to_string(cur_file_count) + "/" +
                          std::to_string(file_count) + " nach " + std::to_string(set_count));
    }
  });
  SaveConfig("", {"EANEXPORT=1", "MEMINFO=0"});
  g.Init("");
  g.Verarbeiten_Start();
  EXPECT_FALSE(fs::exists(data / "qazstamm.mde"));
  g.Verarbeiten();
  // 4 branches, 4 members of staff, 7 articles, 5 exported articles with EANs (1004 has the
  // wrong type, 1003 no stock), 5 goods-group prices.
  EXPECT_THAT(announced, ElementsAre("filstamm.mde 0/6 nach 0", "mabstamm.mde 1/6 nach 4",
                                     "artstamm.mde 2/6 nach 8", "eanstamm.mde 3/6 nach 15",
                                     "wgrstamm.mde 4/6 nach 20"));
  EXPECT_EQ(g.CurFileCount(), 5);
  EXPECT_EQ(g.SetCount(), 25);
  EXPECT_EQ(g.FileSetCount(), 5);
  g.Verarbeiten_Ende();
  g.Done("");
}

TEST_F(DaudeMDETest, CancelStopsTheFileAndRemovesAllSix) {
  struct Case {
    const char* file;
    int after;
    Lines announced;
  };
  const Case cases[] = {
      {"filstamm.mde", 1, {"filstamm.mde"}},
      {"artstamm.mde", 3, {"filstamm.mde", "mabstamm.mde", "artstamm.mde"}},
      {"wgrstamm.mde",
       2,
       {"filstamm.mde", "mabstamm.mde", "artstamm.mde", "eanstamm.mde", "wgrstamm.mde"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TDaudeMDE g;
    Lines announced;
    g.SetOnProgress([&](framework::TVODOveerator&, const fs::path& file, int32_t, int32_t,
                        int32_t file_set_count, int32_t, const std::string&, bool& abort) {
      if (file_set_count == 0 && !file.empty() &&
          (announced.empty() || announced.back() != file.string())) {
        announced.push_back(file.string());
      }
      if (file == c.file && file_set_count == c.after) abort = true;
    });
    SaveConfig("", {"EANEXPORT=1"});
    g.Init("");
    g.Verarbeiten_Start();
    std::ofstream(data / "qazstamm.mde") << "alt";
    g.Verarbeiten();
    EXPECT_TRUE(g.Abort());
    EXPECT_EQ(announced, c.announced);
    g.Verarbeiten_Ende();
    g.Done("");
    // No file of the run, no temporary file and no memory warning remain.
    EXPECT_THAT(FilesInData(), IsEmpty());
    EXPECT_THAT(MessageNumbers(), IsEmpty());
  }
}

// A file system the test can fill or make read-only; needs the right to mount (CI runs as root).
class SmallFolder {
 public:
  explicit SmallFolder(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir_);
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallFolder() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  void Fill() {
    std::ofstream f(dir_ / "voll", std::ios::binary);
    std::string block(4096, 'x');
    while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  bool MakeReadOnly() {
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }

 private:
  fs::path dir_;
  bool mounted_ = false;
};

TEST_F(DaudeMDETest, WriteFailuresAreLoggedWithTheFilesCode) {
  for (bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only folder" : "full disk");
    const fs::path dir = suite.dir() / (read_only ? "ro" : "voll");
    SmallFolder folder(dir);
    if (!folder.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    if (read_only) {
      ASSERT_TRUE(folder.MakeReadOnly());
    } else {
      folder.Fill();
    }
    Import(R"({"folders": [{"name": "MDEData", "kind": 17, "path": ")" + dir.string() + R"("}]})");
    suite.Reopen();
    data = H().FileSys().Folder("MDEData");
    ASSERT_EQ(data, dir);
    const size_t before = H().Msgs().Entries().size();

    TDaudeMDE g;
    Run(g, {"EANEXPORT=1", "NULLBESTAND=0", "MEMINFO=0"});

    std::vector<int> numbers = MessageNumbers();
    numbers.erase(numbers.begin(), numbers.begin() + static_cast<long>(before));
    EXPECT_THAT(numbers, ElementsAre(1001, 1001, 1002, 1003, 1005));
    for (const std::string& name : TDaudeMDE::Dateien()) EXPECT_FALSE(fs::exists(dir / name));
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename(), "voll");
    }
  }
}

TEST_F(DaudeMDETest, AnEmptyEANFileThatCannotBeWrittenIsLoggedAs1007) {
  const fs::path dir = suite.dir() / "ro";
  SmallFolder folder(dir);
  if (!folder.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  ASSERT_TRUE(folder.MakeReadOnly());
  Import(R"({"folders": [{"name": "MDEData", "kind": 17, "path": ")" + dir.string() + R"("}]})");
  suite.Reopen();
  TDaudeMDE g;
  // No EAN file wanted and no article passes: both files stay empty.
  Run(g, {"EANEXPORT=0", "WGN0=1", "WGN1=2", "WGN2=5", "MEMINFO=0"});
  EXPECT_THAT(MessageNumbers(), ElementsAre(1001, 1001, 1007, 1007));
}

TEST_F(DaudeMDETest, RunsUnattendedAsTheSchedulerStartsIt) {
  SaveConfig("DEMO", {"BESTELLNR=1", "LIEFART=0", "KVKSTATTSVK=1", "NULLBESTAND=0", "EANEXPORT=1",
                      "MEMINFO=0"});
  std::vector<std::string> args = {DATENEXPORT, "-N:MDEDAUDE", "-L:demo"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, DATENEXPORT, &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));

  ExpectFiles(kTestData / "bestellnr-kvk-alle");
  EXPECT_THAT(vela::testing::MenuTexts(H()),
              ElementsAre("Start der Verarbeitung (Batchbetrieb: True)",
                          "Ende der Verarbeitung (Batchbetrieb: True)"));
  // The configuration was read, not written back.
  EXPECT_EQ(H().Configs().Load(address, "DEMO")->size(), 6u);
  // A clean run ends with status 0: its trace, warning and information entries are no errors.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const host::ErrorLogEntry& e : H().Errors().Entries()) {
    EXPECT_LT(e.level, static_cast<int>(host::LogLevel::Error)) << e.operation << ": " << e.message;
  }
}

}  // namespace
}  // namespace vela::generators
