/*
 * Tests for the TDaudeMDE generator, run against a temporary suite filled from the test data's
 * suite.json. Each test stores a configuration under the generator's class, runs the generator
 * interactively, step by step or as a batch, and then checks the export folder, the logged
 * messages and what was stored back. Loading, saving and the settings binding are checked on their
 * own, and so are the memory check, the progress callback and cancelling. Write failures use a
 * small tmpfs that is filled up or mounted read-only, so those tests need the right to mount.
 */
#include "generators/terminals/DaudeMDE.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fstream>

#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vela::testing::FileNames;
using Lines = std::vector<std::string>;

// Holds suite.json and one folder of expected export files for each case of
// WritesTheFilesOfEachSetting.
const fs::path kTestData = DAUDE_TESTDATA;

class DaudeMDETest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override { ImportFile(kTestData / "suite.json"); }

  void SaveConfig(std::string_view name, const Lines& lines) {
    SetConfig(TDaudeMDE::Class(), name, lines);
  }
  // One interactive run on the default configuration, as the main window drives it.
  void Run(TDaudeMDE& g, const Lines& config) {
    // The empty name is the default configuration, the one an interactive run reads.
    SaveConfig("", config);
    RunGenerator(g);
  }
  // The folder holds exactly the expected files, each equal.
  void ExpectFiles(const fs::path& expected_dir) {
    vela::testing::ExpectSameFolder(data, expected_dir);
  }

  // The MDEData folder of the suite; the write-failure test points it at its own mounted
  // directory.
  fs::path data = Folder("MDEData");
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
    // All cases share one suite and log, so only messages after this mark belong to the current
    // case.
    const vela::testing::LogMark before = Mark();
    TDaudeMDE g;
    Run(g, c.config);
    ExpectFiles(kTestData / c.expected);

    std::vector<host::MessageLogEntry> messages = Messages(before);
    // The warning must be the single message of the run: group VODOVE, number 1006, level warning.
    if (c.memory_warning) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].group, "VODOVE");
      EXPECT_EQ(messages[0].number, 1006);
      EXPECT_EQ(messages[0].level, "warning");
    } else {
      EXPECT_THAT(messages, IsEmpty());
    }
    // The case names the lines logged at Info level and above, in order, since its mark.
    EXPECT_EQ(ErrorLines(host::LogLevel::Info, before), c.logged);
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
  // LIEFART=1 wins over MERKMAL=1; MERKMALNR outside 1..6 or unreadable becomes 1; NULLBESTAND=0
  // is taken, while "J" and "true" give the defaults. WGN keys are read in stored order, so WGNX
  // adds "7".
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
    // Init reads the configuration stored under the default name "".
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
  // FREMD is not a key of the generator, and the three WGN entries are replaced by SetWGN below;
  // the expected lines contain neither.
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
  // Keys come out in a fixed order, whatever order the lines were stored in, and settings left
  // untouched get their defaults (NULLBESTAND=1, MEMINFO=1).
  EXPECT_EQ(StoredConfig(TDaudeMDE::Class(), ""),
            (Lines{"KVKSTATTSVK=1", "LIEFART=0", "BESTELLNR=0", "MERKMAL=1", "MERKMALNR=4",
                   "NULLBESTAND=1", "MEMINFO=1", "MDEMEM=4,0 MB", "EANEXPORT=0", "WGN0=110"}));
}

// What vela-suite asks before it stores a value: every key the generator reads is declared, in
// the order it is written, and values the generator would not take as given are refused.
TEST(DaudeMDESettingsTest, BindingDeclaresEveryKeyAndRefusesUnreadableValues) {
  // Asserted, not expected, because the rest of the test dereferences it.
  const framework::SettingsBindingBase* b = TDaudeMDE::Class().settings_binding;
  ASSERT_NE(b, nullptr);
  Lines keys;
  for (const auto& d : b->Declarations()) keys.push_back(d.key);
  // A single WGN declaration covers every numbered entry, so "WGN3" below counts as declared.
  EXPECT_EQ(keys, (Lines{"KVKSTATTSVK", "LIEFART", "BESTELLNR", "MERKMAL", "MERKMALNR",
                         "NULLBESTAND", "MEMINFO", "MDEMEM", "EANEXPORT", "WGN"}));
  struct Case {
    const char* name;
    const char* value;
    bool declared, readable;
  };
  // An empty MDEMEM is readable and means no size, while "lots" and "1.5 GB" are refused;
  // SpeicherAusText also turns "1.5 GB" into 0.
  const Case cases[] = {
      {"LIEFART", "1", true, true},     {"LIEFART", "J", true, false},
      {"MERKMALNR", "6", true, true},   {"MERKMALNR", "7", true, false},
      {"MDEMEM", "2,0 MB", true, true}, {"MDEMEM", "", true, true},
      {"MDEMEM", "lots", true, false},  {"MDEMEM", "1.5 GB", true, false},
      {"WGN3", "12", true, true},       {"FTPUPLOAD", "1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    const framework::SettingCheck r = b->Check(c.name, c.value);
    EXPECT_EQ(r.declared, c.declared);
    EXPECT_EQ(r.readable, c.readable);
  }
}

TEST_F(DaudeMDETest, MemoryCheckAllowsAThirdOfTheTerminal) {
  // The size uses a decimal comma and 1 MB = 1048576 bytes: 0,5 × 1048576 = 524288 and 128 ×
  // 1048576 = 134217728.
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
  // 524288 / 3 = 174762 with the fraction dropped. A total of 100000 + 74762 equals that and is
  // not warned, one byte more is. An empty size gives 0, so even 2 bytes exceed it, and MemInfo
  // off suppresses the warning.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mem << " " << c.art << "+" << c.qaz);
    TDaudeMDE g;
    g.Init("");
    // The files must be written after Verarbeiten_Start, because Start removes qazstamm.mde, as
    // ReportsProgressFileByFile shows.
    g.Verarbeiten_Start();
    g.SetMDEMem(c.mem);
    g.SetMemInfo(c.mem_info);
    // Files of other programs count as well: "qazstamm.mde" is not ours to write.
    std::ofstream(data / "artstamm.mde") << std::string(static_cast<size_t>(c.art), 'a');
    if (c.qaz > 0)
      std::ofstream(data / "qazstamm.mde") << std::string(static_cast<size_t>(c.qaz), 'q');
    const vela::testing::LogMark before = Mark();
    g.Verarbeiten_Ende();
    EXPECT_EQ(Messages(before).size(), c.warned ? 1u : 0u);
    g.SetBatchMode(true);
    g.Done("");
  }
}

TEST_F(DaudeMDETest, ReportsProgressFileByFile) {
  // Written before Verarbeiten_Start, which must remove it (checked below) even though the run
  // never writes it.
  std::ofstream(data / "qazstamm.mde") << "aus einem anderen Programm";
  TDaudeMDE g;
  Lines announced;
  g.SetOnProgress([&](framework::TVODOveerator&, const fs::path& file, int32_t file_count,
                      int32_t cur_file_count, int32_t file_set_count, int32_t set_count,
                      const std::string&, bool&) {
    // file_set_count is 0 only when a file starts, so this records one line per file: its index,
    // the six files in all, and the records counted so far.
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
  // 4 branches, 4 members of staff, 7 articles (1004 has the wrong type, 1003 no stock), 5
  // goods-group prices. The EAN records are written in the article pass, which counts every
  // article read once; the EAN file's own step only completes it.
  EXPECT_THAT(announced, ElementsAre("filstamm.mde 0/6 nach 0", "mabstamm.mde 1/6 nach 4",
                                     "artstamm.mde 2/6 nach 8", "eanstamm.mde 3/6 nach 15",
                                     "wgrstamm.mde 4/6 nach 15"));
  // SetCount adds up 4 + 4 + 7 + 5 = 20; FileSetCount holds the 5 records of the last file
  // written.
  EXPECT_EQ(g.CurFileCount(), 5);
  EXPECT_EQ(g.SetCount(), 20);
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
      // Asks for cancellation once the named file has reached the given record count.
      if (file == c.file && file_set_count == c.after) abort = true;
    });
    SaveConfig("", {"EANEXPORT=1"});
    g.Init("");
    g.Verarbeiten_Start();
    // Written after Start so that it is in the folder while the run is cancelled; the empty folder
    // afterwards shows it was removed as well.
    std::ofstream(data / "qazstamm.mde") << "alt";
    g.Verarbeiten();
    EXPECT_TRUE(g.Abort());
    EXPECT_EQ(announced, c.announced);
    g.Verarbeiten_Ende();
    g.Done("");
    // No file of the run, no temporary file and no memory warning remain.
    EXPECT_THAT(FileNames(data), IsEmpty());
    EXPECT_THAT(MessageNumbers(), IsEmpty());
  }
}

// A file system the test can fill or make read-only; needs the right to mount (CI runs as root).
class SmallFolder {
 public:
  explicit SmallFolder(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir_);
    // A 64 KiB tmpfs; without the right to mount, mounted_ stays false and the tests skip.
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallFolder() {
    // A lazy detach, so the unmount succeeds even while something still holds the mount open.
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  void Fill() {
    std::ofstream f(dir_ / "voll", std::ios::binary);
    std::string block(4096, 'x');
    // Writes blocks until the stream fails because the file system is full; "voll" then fills it.
    while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  bool MakeReadOnly() {
    // Remounts the same tmpfs read-only; files written before stay, new ones cannot be created.
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }

 private:
  fs::path dir_;
  bool mounted_ = false;
};

TEST_F(DaudeMDETest, WriteFailuresAreLoggedWithTheFilesCode) {
  for (bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only folder" : "full disk");
    // Each variant gets its own directory, so the read-only mount never sits on the full one.
    const fs::path dir = suite.dir() / (read_only ? "ro" : "voll");
    SmallFolder folder(dir);
    if (!folder.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    if (read_only) {
      ASSERT_TRUE(folder.MakeReadOnly());
    } else {
      folder.Fill();
    }
    // Points the MDEData folder at the mounted directory. The suite is reopened so the new path is
    // used, and data is updated to match.
    Import(R"({"folders": [{"name": "MDEData", "kind": 17, "path": ")" + dir.string() + R"("}]})");
    suite.Reopen();
    data = H().FileSys().Folder("MDEData");
    ASSERT_EQ(data, dir);
    const vela::testing::LogMark before = Mark();

    TDaudeMDE g;
    Run(g, {"EANEXPORT=1", "NULLBESTAND=0", "MEMINFO=0"});

    // The failed run logs exactly this sequence of numbers. No file named by Dateien() may remain,
    // and the only entry left is the filler file, so the read-only folder stays empty.
    EXPECT_THAT(MessageNumbers(before), ElementsAre(1001, 1001, 1002, 1003, 1005));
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
  // 1007 is logged twice, while the previous test logs no 1007 and instead 1002, 1003 and 1005.
  EXPECT_THAT(MessageNumbers(), ElementsAre(1001, 1001, 1007, 1007));
}

// The scheduler's run, as the datenexport process and through the same routine in this process.
TEST_F(DaudeMDETest, RunsUnattendedAsTheSchedulerStartsIt) {
  // Stored as "DEMO" but requested as "demo", and the generator name is given in two cases; both
  // runs must find it.
  SaveConfig("DEMO", {"BESTELLNR=1", "LIEFART=0", "KVKSTATTSVK=1", "NULLBESTAND=0", "EANEXPORT=1",
                      "MEMINFO=0"});
  for (bool in_process : {false, true}) {
    SCOPED_TRACE(in_process ? "in this process" : "datenexport process");
    const vela::testing::LogMark before = Mark();
    // RunBatch runs the routine in this process, RunProcess starts the separate datenexport
    // process; both must write what the interactive bestellnr-kvk-alle case writes.
    const int status = in_process ? RunBatch({"-N:mdedaude", "-L:demo"})
                                  : RunProcess({"-N:MDEDAUDE", "-L:demo"}).status;

    ExpectFiles(kTestData / "bestellnr-kvk-alle");
    // The result line counts the five files the run wrote and no error.
    EXPECT_THAT(MenuTexts(before),
                ElementsAre("Start der Verarbeitung (Batchbetrieb: True)",
                            "Ende der Verarbeitung (Batchbetrieb: True)",
                            ::testing::MatchesRegex("Ergebnis: fertig( mit Warnungen)? \\(Dauer "
                                                    "[0-9:]+, Dateien 5, .*, Fehler 0\\)")));
    // The configuration was read, not written back.
    EXPECT_EQ(StoredConfig(TDaudeMDE::Class(), "DEMO")->size(), 6u);
    // A clean run ends with status 0: its trace, warning and information entries are no errors.
    EXPECT_EQ(status, 0);
    // Only entries at Error level count against a run; the info line about Windows-1252 in this
    // configuration does not.
    EXPECT_THAT(ErrorLines(host::LogLevel::Error), IsEmpty());
  }
}

}  // namespace
}  // namespace vela::generators
