/*
 * Tests TMotoMDE through GeneratorFixture. SetUp imports the suite and a set of open shipments
 * dated around the day of the run. Each test stores a configuration with SetConfig, runs the
 * generator, and then checks several things: the file left in "MDEData" against an expected file,
 * the error entries, the shown or logged messages, and the monthly run log. The cancellation test
 * calls the steps by hand in the order Init, Verarbeiten_Start, Verarbeiten, Verarbeiten_Ende,
 * Done, and the settings tests rely on Init reading the stored lines and Done writing them back.
 */
#include "generators/terminals/MotoMDE.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fstream>

#include "generators/terminals/MotoVariants.h"
#include "host/Pictures.h"
#include "host/SafeFile.h"
#include "shell/testing/GeneratorFixture.h"
#include "tools/DemoPictures.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using vela::testing::CrLfLines;
using vela::testing::FileNames;
using vela::testing::LocalDate;
using vela::testing::LoggedUnder;
using vela::testing::ReadFile;
using vela::testing::WriteFile;
using Lines = std::vector<std::string>;

// MOTO_TESTDATA must be defined as a macro by the build; it names the folder holding "suite.json"
// and the expected ".mde" files.
const fs::path kTestData = MOTO_TESTDATA;

// The expected file with the day of the run filled in.
std::string Expected(const std::string& name) {
  // The expected file holds the placeholder once; only the first occurrence is replaced. Without
  // it, find returns npos and replace throws std::out_of_range.
  std::string s = ReadFile(kTestData / (name + ".mde"));
  s.replace(s.find("YYYYMMDD"), 8, LocalDate(0, "%Y%m%d"));
  return s;
}

// Gives the tests the mode of the notebook stocktaking, which the variants will bring.
class NotebookProbe : public TMotoMDE {
 public:
  // Returns 3, the same mode as TNBInvAuf, but keeps all other TMotoMDE behaviour. The tests
  // therefore see only what the base class does differently in that mode: the pre-check that needs
  // a target, and the settings that keep their article defaults.
  int ExportModus() const override { return 3; }
};

class MotoMDETest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    ImportFile(kTestData / "suite.json");
    // Open shipments around the day of the run: two at the edges of the period, two just
    // outside it, one without a number.
    Import(R"({"shipments": [
      {"shipment_no": "SE-ALT", "date": ")" +
           LocalDate(-61, "%Y-%m-%d") + R"("},
      {"shipment_no": "SE-INNEN", "date": ")" +
           LocalDate(-60, "%Y-%m-%d") + R"("},
      {"shipment_no": "   ", "date": ")" +
           LocalDate(-1, "%Y-%m-%d") + R"("},
      {"shipment_no": "SE-ENDE", "date": ")" +
           LocalDate(30, "%Y-%m-%d") + R"("},
      {"shipment_no": "SE-SPAET", "date": ")" +
           LocalDate(31, "%Y-%m-%d") + R"("}],
     "shipment_lines": [
      {"shipment_no": "SE-ALT", "line_a": 1, "line_b": 1, "size_position": 1, "article_id": 1002, "count": 9},
      {"shipment_no": "SE-INNEN", "line_a": 1, "line_b": 1, "size_position": 1, "article_id": 1002, "count": 4},
      {"shipment_no": "SE-INNEN", "line_a": 1, "line_b": 1, "size_position": 2, "article_id": 1002, "count": 5, "state": 3},
      {"shipment_no": "SE-INNEN", "line_a": 1, "line_b": 1, "size_position": 3, "article_id": 1002, "count": 6, "state": 1},
      {"shipment_no": "SE-INNEN", "line_a": 2, "line_b": 1, "size_position": 4, "article_id": 1003, "count": 7},
      {"shipment_no": "   ", "line_a": 1, "line_b": 1, "size_position": 1, "article_id": 1001, "count": 8},
      {"shipment_no": "SE-ENDE", "line_a": 1, "line_b": 2, "size_position": 1, "article_id": 1001, "count": 1},
      {"shipment_no": "SE-ENDE", "line_a": 3, "line_b": 0, "size_position": 1, "article_id": 4711, "count": 2},
      {"shipment_no": "SE-SPAET", "line_a": 1, "line_b": 1, "size_position": 1, "article_id": 1001, "count": 3}]})");
  }

  // One run on the default configuration, as the main window drives it.
  void Run(TMotoMDE& g, const Lines& config, bool batch = false) {
    // The configuration goes under the class with an empty section name, which is the one
    // RunGenerator's run reads.
    SetConfig(TMotoMDE::Class(), "", config);
    RunGenerator(g, "", batch);
  }
  // Each mode has its own run log; this one belongs to the base mode TMotoMDE runs in.
  std::string RunLog() { return GeneratorFixture::RunLog("Motorola_Export"); }

  // Reassigned in the full-folder test once "MDEData" points at the small file system.
  fs::path data = Folder("MDEData");
};

TEST_F(MotoMDETest, WritesTheWholeFileForEachSetting) {
  // The character that cannot be written is replaced in both cases below, so this line is expected
  // in each run.
  const std::string replaced =
      "TMotoMDE.ErzeugeMit: 1 Zeichen in motomde.mde sind in Windows-1252 nicht darstellbar und "
      "wurden als '?' geschrieben";
  struct Case {
    const char* expected;
    Lines config;
    bool sendungen;  // the suite's parameter MDESENDL
    // The error lines at Info level and above written since the mark, in order.
    Lines logged;
  };
  // With MDESENDL and FRETEXPORT, the standard case also logs one GGFILE line per label and
  // freight step. The kvk-alle case logs only the replaced character.
  const Case cases[] = {
      {"standard",
       {"FRETEXPORT=1", "WGN0=91"},
       true,
       {replaced, "TMotoMDE.ErzeugeEtiketten: GGFILE:999", "TMotoMDE.ErzeugeEtiketten: GGFILE:999",
        "TMotoMDE.ErzeugeFret: GGFILE:999"}},
      {"kvk-alle", {"KVKEXPORT=1", "NULLBESTAND=0", "EANEXPORT=0"}, false, {replaced}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The suite parameter is set before the generator is built, so each run sees its own value.
    H().Params().Set("MDESENDL", "bool", c.sendungen ? "true" : "false");
    // The mark limits ErrorLines to what this run logs.
    const vela::testing::LogMark before = Mark();
    // What an earlier run left is replaced.
    WriteFile(data / "motomde.mde", "alt");
    TMotoMDE g;
    Run(g, c.config);
    EXPECT_TRUE(vela::testing::FileHolds(data / "motomde.mde", Expected(c.expected)));
    // Only the final file remains: the stale "alt" file was overwritten and the temporary file was
    // renamed.
    EXPECT_THAT(FileNames(data), ElementsAre("motomde.mde"));
    EXPECT_EQ(ErrorLines(host::LogLevel::Info, before), c.logged);
  }
  // In window mode nothing was shown to the user in either run.
  EXPECT_THAT(H().Msgs().Entries(), IsEmpty());

  // The run log of the month holds both runs, step by step.
  const std::string log = RunLog();
  // The log of the month accumulates both runs. Each step must therefore be found twice, the
  // second search starting one character after the first hit.
  for (const char* text :
       {"Start Export Motorola", "  Erzeuge Temp-Datei .motomde.mde.",
        "  Erzeuge/Schreibe Größengänge", "  Erzeuge Etiketten 3", "  Schreibe Etiketten",
        "  Erzeuge/Schreibe Bilder", "  Benenne Datei um von .motomde.mde."}) {
    SCOPED_TRACE(text);
    const size_t first = log.find(text);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(text, first + 1), std::string::npos);
  }
}

TEST_F(MotoMDETest, PicturesAreReducedKeepingTheirAspectAndWrittenAsText) {
  // Upright: 90 x 270 becomes 20 x 60. Wide, stored in the suite: 300 x 100 becomes 80 x 27.
  // A defective file gives no line and an error; the run goes on.
  WriteFile(suite.dir() / "hoch.jpg", tools::MakeDemoPicture(90, 270, 1));
  // This file fails for article 1001 and for the second picture of 1002, which reuses its bytes.
  // Only ids 2 and 4 give lines.
  WriteFile(suite.dir() / "kaputt.jpg", "kein Bild");
  Import(R"({"article_pictures": [
    {"id": 1, "article_id": 1001, "seq": 1, "file_name": "kaputt.jpg", "image_file": "kaputt.jpg"},
    {"id": 2, "article_id": 1002, "seq": 1, "file_name": "hoch.jpg", "image_file": "hoch.jpg"},
    {"id": 3, "article_id": 1002, "seq": 2, "file_name": "zweites.jpg", "image_file": "kaputt.jpg"}]})");
  {
    // A picture booked in the suite with its bytes and no file.
    auto w = suite.host().Admin().BeginWrite();
    // Booked without "image_file"; the bytes are stored afterwards under the same id 4, so the
    // generator has to read them from the suite.
    w->Family("article_pictures", {"id", "article_id", "seq", "file_name"})
        .Write({4, 1003, 1, "breit.jpg"});
    w->Commit();
    suite.host().Data().StorePictureData(4, tools::MakeDemoPicture(300, 100, 2));
  }
  const vela::testing::LogMark before = Mark();
  TMotoMDE g;
  Run(g, {"FRETEXPORT=1", "WGN0=91", "BILDEXPORT=1"});

  Lines lines = CrLfLines(ReadFile(data / "motomde.mde"));
  Lines pics;
  // Moves every line starting with "#PICS#" into pics, keeping their order, so the remaining lines
  // can be compared on their own.
  std::erase_if(lines, [&](const std::string& l) {
    if (l.rfind("#PICS#", 0) != 0) return false;
    pics.push_back(l);
    return true;
  });
  // Without the pictures the file is the one without the section.
  EXPECT_EQ(lines, CrLfLines(Expected("standard")));
  ASSERT_EQ(pics.size(), 2u);
  struct Want {
    std::string key;
    int width, height;
  };
  // Each picture line is the 6-character tag, a 35-character key padded with spaces, then from
  // column 41 the picture as text.
  const Want want[] = {{"100100002", 20, 60}, {"10010000300000000000000000000000000", 80, 27}};
  for (size_t i = 0; i < pics.size(); ++i) {
    SCOPED_TRACE(want[i].key);
    std::string key = want[i].key;
    key.resize(35, ' ');
    EXPECT_EQ(pics[i].substr(6, 35), key);
    host::TLeadGraphic bild;
    // Decoding the text and loading it proves the line holds a real picture of the reduced size.
    bild.LoadFromBuffer(host::TextToStream(pics[i].substr(41)));
    EXPECT_EQ(bild.Width(), want[i].width);
    EXPECT_EQ(bild.Height(), want[i].height);
  }
  // The broken file is logged under this operation, but the run still finished and wrote the other
  // two pictures.
  EXPECT_THAT(ErrorLines(host::LogLevel::Info, before),
              ::testing::Contains(LoggedUnder("TMotoMDE.ErzeugeBilder.LoadBild")));

  // The runner links no picture library; it loads it for this section and writes the same file.
  const std::string in_process = ReadFile(data / "motomde.mde");
  // Stored under section "BILD" for the separate process started below with "-L:bild".
  SetConfig(TMotoMDE::Class(), "BILD", {"FRETEXPORT=1", "WGN0=91", "BILDEXPORT=1"});
  const vela::testing::ProcessResult run = RunProcess({"-N:MDEMOTOROLA", "-L:bild"});
  // The process's error output is printed when the check fails.
  EXPECT_THAT(run.err, ::testing::Not(HasSubstr("picture library"))) << run.err;
  // The process has to produce byte for byte the file written in process.
  EXPECT_EQ(ReadFile(data / "motomde.mde"), in_process);
}

TEST_F(MotoMDETest, ACancelledRunLeavesNeitherTheTemporaryNorTheFinalFile) {
  // The progress callback receives the section name as its file argument, so each case cancels at
  // a different point.
  for (const char* section : {"Artikelstamm", "Bilder"}) {
    SCOPED_TRACE(section);
    WriteFile(data / "motomde.mde", "alt");
    TMotoMDE g;
    SetConfig(TMotoMDE::Class(), "", {"BILDEXPORT=1"});
    g.Init("");
    g.Verarbeiten_Start();
    bool seen = false;
    g.SetOnProgress([&](framework::TVODOveerator&, const fs::path& file, int32_t, int32_t, int32_t,
                        int32_t, const std::string&, bool& abort) {
      if (file == section) {
        seen = true;
        abort = true;
      }
    });
    g.Verarbeiten();
    EXPECT_TRUE(seen);
    // After Verarbeiten the temporary file still exists; only Verarbeiten_Ende and Done remove it.
    EXPECT_TRUE(g.Abort());
    EXPECT_THAT(FileNames(data), ::testing::Contains(::testing::Truly([](const std::string& n) {
                  return host::SafeFile::IsTemporaryName(n);
                })));
    g.Verarbeiten_Ende();
    g.Done("");
    // The stale "alt" file is gone too, so a cancelled run leaves no final file from before.
    EXPECT_THAT(FileNames(data), IsEmpty());
  }
  EXPECT_THAT(RunLog(), HasSubstr("Vorgang abgebrochen!"));
  // A cancelled run never reaches the renaming step.
  EXPECT_THAT(RunLog(), ::testing::Not(HasSubstr("Benenne Datei um")));
}

// Each failing case pairs a code with a run-log text: 1011 empty connection, 1008 unknown
// connection, 1010 missing directory, 1016 notebook mode without a target. Cases with code 0 must
// write the file and log no message.
TEST_F(MotoMDETest, AFailingPreCheckWritesNothing) {
  host::Connection c;
  c.name = "MDEFTP";
  c.host = "127.0.0.1";
  c.user = "mde";
  // This saved connection is the one the passing "known connection" case names.
  H().Connections().Save(c);
  struct Case {
    const char* name;
    Lines config;
    bool notebook;
    bool batch;
    int code;  // 0: the check passes
    const char* text;
  };
  const std::string missing = (suite.dir() / "fehlt").string();
  const Case cases[] = {
      {"upload without a connection", {"FTPUPLOAD=1"}, false, true, 1011, "FTP-Verbindung leer"},
      {"unknown connection",
       {"FTPUPLOAD=1", "FTPVERBINDUNG=NIRGENDS"},
       false,
       true,
       1008,
       "FTP-Verbindung ungültig"},
      {"missing directory",
       {"EXPORTVERZEICHNIS=" + missing},
       false,
       true,
       1010,
       "Export-Verzeichnis ungültig"},
      {"missing directory, in the window",
       {"EXPORTVERZEICHNIS=" + missing},
       false,
       false,
       1010,
       "Export-Verzeichnis ungültig"},
      {"notebook without a target", {}, true, true, 1016, "Export-Verzeichnis leer"},
      {"known connection", {"FTPUPLOAD=1", "FTPVERBINDUNG=MDEFTP"}, false, true, 0, ""},
      {"existing directory", {"EXPORTVERZEICHNIS=" + suite.dir().string()}, false, true, 0, ""},
      {"notebook with a directory",
       {"EXPORTVERZEICHNIS=" + suite.dir().string()},
       true,
       true,
       0,
       ""},
  };
  std::vector<host::ShownMessage> shown;
  // Captures shown messages instead of displaying them, so window-mode cases can count them.
  H().Msgs().SetDisplay([&](const host::ShownMessage& m) { shown.push_back(m); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so the file-name checks see only this run's output; removing a missing file
    // is not an error.
    for (const fs::path& f : {data / "motomde.mde", data / "motomde.tmp"}) fs::remove(f);
    const vela::testing::LogMark before = Mark();
    shown.clear();
    std::unique_ptr<TMotoMDE> g =
        c.notebook ? std::make_unique<NotebookProbe>() : std::make_unique<TMotoMDE>();
    // Batch mode is set both in the context and on the run, then reset so later cases and tests
    // start outside batch mode.
    H().Context().SetBatchMode(c.batch);
    Run(*g, c.config, c.batch);
    H().Context().SetBatchMode(false);

    std::vector<host::MessageLogEntry> logged = Messages(before);
    if (c.code == 0) {
      EXPECT_THAT(FileNames(data), ElementsAre("motomde.mde"));
      EXPECT_THAT(logged, IsEmpty());
      continue;
    }
    EXPECT_THAT(FileNames(data), IsEmpty());
    EXPECT_TRUE(g->Abort());
    // In batch mode the failure is logged once under the pre-check's operation and nothing is
    // shown. In window mode it is shown once and nothing is logged.
    if (c.batch) {
      ASSERT_EQ(logged.size(), 1u);
      EXPECT_EQ(logged[0].group, "VODOVE");
      EXPECT_EQ(logged[0].number, c.code);
      EXPECT_EQ(logged[0].operation, "TMotoMDE.Verarbeiten_Test");
      EXPECT_THAT(shown, IsEmpty());
    } else {
      EXPECT_THAT(logged, IsEmpty());
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].number, c.code);
    }
    // The log name comes from the mode, so NotebookProbe's failures are looked up in its own log.
    const std::string log = GeneratorFixture::RunLog(g->ModusName() + "_Export");
    EXPECT_THAT(log, HasSubstr(c.text));
    EXPECT_THAT(log, HasSubstr("Vorgang abgebrochen!"));
  }
}

TEST_F(MotoMDETest, SettingsLoadAndSaveByTheirKeys) {
  struct Case {
    const char* name;
    Lines stored;
    bool notebook;
    Lines saved;
  };
  // Done writes the keys in declaration order. The lowercase "wgn1" comes back as "WGN1", and
  // values other than 0 and 1 are replaced by defaults. In mode 3, EANEXPORT, FRETEXPORT,
  // BILDEXPORT, NULLBESTAND and KVKEXPORT fall back to their defaults, while FTPUPLOAD and WGN0
  // are kept.
  const Case cases[] = {
      {"defaults",
       {},
       false,
       {"EANEXPORT=1", "FRETEXPORT=0", "BILDEXPORT=0", "NULLBESTAND=1", "KVKEXPORT=0",
        "FTPUPLOAD=0", "FTPVERBINDUNG=", "FTPSECUREUPLOAD=1", "EXPORTVERZEICHNIS="}},
      {"everything set, lists in order",
       {"EANEXPORT=0", "FRETEXPORT=1", "BILDEXPORT=1", "NULLBESTAND=0", "KVKEXPORT=1",
        "FTPUPLOAD=1", "FTPVERBINDUNG=MDEFTP", "FTPSECUREUPLOAD=0", "EXPORTVERZEICHNIS=/x",
        "WGN0=91", "wgn1=12", "Fil0=1", "Fil1=12"},
       false,
       {"EANEXPORT=0", "FRETEXPORT=1", "BILDEXPORT=1", "NULLBESTAND=0", "KVKEXPORT=1",
        "FTPUPLOAD=1", "FTPVERBINDUNG=MDEFTP", "FTPSECUREUPLOAD=0", "EXPORTVERZEICHNIS=/x",
        "WGN0=91", "WGN1=12", "Fil0=1", "Fil1=12"}},
      {"values other than 0 and 1 give the defaults",
       {"EANEXPORT=J", "NULLBESTAND=", "FTPSECUREUPLOAD=2"},
       false,
       {"EANEXPORT=1", "FRETEXPORT=0", "BILDEXPORT=0", "NULLBESTAND=1", "KVKEXPORT=0",
        "FTPUPLOAD=0", "FTPVERBINDUNG=", "FTPSECUREUPLOAD=1", "EXPORTVERZEICHNIS="}},
      {"the notebook stocktaking keeps the article defaults",
       {"EANEXPORT=0", "BILDEXPORT=1", "NULLBESTAND=0", "FTPUPLOAD=1", "WGN0=91"},
       true,
       {"EANEXPORT=1", "FRETEXPORT=0", "BILDEXPORT=0", "NULLBESTAND=1", "KVKEXPORT=0",
        "FTPUPLOAD=1", "FTPVERBINDUNG=", "FTPSECUREUPLOAD=1", "EXPORTVERZEICHNIS=", "WGN0=91"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetConfig(TMotoMDE::Class(), "", c.stored);
    std::unique_ptr<TMotoMDE> g =
        c.notebook ? std::make_unique<NotebookProbe>() : std::make_unique<TMotoMDE>();
    // Nothing is run; Init reads the stored lines and Done writes them back.
    g->Init("");
    g->Done("");
    EXPECT_EQ(StoredConfig(TMotoMDE::Class(), ""), c.saved);
  }
}

TEST(MotoMDESettingsTest, TheVariantsShareOneBindingThatDeclaresEveryKey) {
  const framework::SettingsBindingBase* b = TMotoMDE::Class().settings_binding;
  ASSERT_NE(b, nullptr);
  Lines keys;
  for (const auto& d : b->Declarations()) keys.push_back(d.key);
  EXPECT_EQ(keys,
            (Lines{"EANEXPORT", "FRETEXPORT", "BILDEXPORT", "NULLBESTAND", "KVKEXPORT", "FTPUPLOAD",
                   "FTPVERBINDUNG", "FTPSECUREUPLOAD", "EXPORTVERZEICHNIS", "WGN", "Fil"}));
  // "fil2" counts as declared: a key differing in case and carrying an index matches the list key
  // "Fil".
  EXPECT_TRUE(b->Check("fil2", "12").declared);
  EXPECT_FALSE(b->Check("FTPSECUREUPLOAD", "ja").readable);
  EXPECT_TRUE(b->Check("EXPORTVERZEICHNIS", "/srv/mde").readable);
  EXPECT_FALSE(b->Check("MDEMEM", "2,0 MB").declared);
  for (const framework::TVODOveeratorClass* v :
       {&TAndroidMDE::Class(), &TKlauserMDE::Class(), &TNBInvAuf::Class()}) {
    EXPECT_EQ(v->settings_binding, b) << v->name;
  }
}

// A small file system of its own for the folder "MDEData" (needs root).
class FullFolder {
 public:
  // Mounts a 64 KiB tmpfs over the directory and fills it with "voll" in 4096-byte blocks until a
  // write fails. A later write there then fails for lack of space. If mount fails (without root),
  // the constructor returns without filling, and mounted() reports it.
  explicit FullFolder(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir_);
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) return;
    std::ofstream f(dir_ / "voll", std::ios::binary);
    std::string block(4096, 'x');
    // A failed write leaves the stream in a fail state, which ends the loop.
    while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  ~FullFolder() {
    // MNT_DETACH unmounts even while files are still open; nothing happens when the mount had
    // failed.
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path dir_;
  bool mounted_ = false;
};

TEST_F(MotoMDETest, AFileThatCouldNotBeWrittenCompletelyIsNotPublished) {
  const fs::path dir = suite.dir() / "voll";
  FullFolder folder(dir);
  if (!folder.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
  // Folder kind 17 named "MDEData" is redirected to the full directory; Reopen makes the host read
  // the new path.
  Import(R"({"folders": [{"name": "MDEData", "kind": 17, "path": ")" + dir.string() + R"("}]})");
  suite.Reopen();
  data = H().FileSys().Folder("MDEData");
  ASSERT_EQ(data, dir);
  const vela::testing::LogMark before = Mark();
  SetConfig(TMotoMDE::Class(), "VOLL", {});
  // The batch run reports failure with status 1.
  EXPECT_EQ(RunBatch(TMotoMDE::Class(), "voll"), 1);
  // Only the filler file remains: neither the temporary nor the final export was left behind.
  EXPECT_THAT(FileNames(data), ElementsAre("voll"));
  // The file is given up at its first failure: one entry, not one per section or line.
  const Lines logged = ErrorLines(host::LogLevel::Error, before);
  EXPECT_THAT(logged, ElementsAre(AllOf(LoggedUnder("TMotoMDE.ErzeugeVersion"),
                                        HasSubstr("No space left on device"))));
  EXPECT_THAT(RunLog(), HasSubstr("Umbenennen NICHT erfolgreich"));
  // The run stopped at its first section, the version record, and never reached the parameters.
  EXPECT_THAT(RunLog(), Not(HasSubstr("Erzeuge/Schreibe Parameter")));
}

TEST_F(MotoMDETest, RunsUnattendedAsTheSchedulerStartsIt) {
  SetConfig(TMotoMDE::Class(), "DEMO", {"FRETEXPORT=1", "WGN0=91"});
  // Started as a separate process with the mode and section names, the way the scheduler starts
  // it.
  const vela::testing::ProcessResult run = RunProcess({"-N:MDEMOTOROLA", "-L:demo"});
  // A complete run: its warning and information entries are no errors.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(ErrorLines(host::LogLevel::Error), IsEmpty());
  EXPECT_TRUE(vela::testing::FileHolds(data / "motomde.mde", Expected("standard")));
  // The third menu line allows an optional warning suffix, one to nine files, any further counts,
  // and requires zero errors.
  EXPECT_THAT(MenuTexts(),
              ElementsAre("Start der Verarbeitung (Batchbetrieb: True)",
                          "Ende der Verarbeitung (Batchbetrieb: True)",
                          ::testing::MatchesRegex("Ergebnis: fertig( mit Warnungen)? \\(Dauer "
                                                  "[0-9:]+, Dateien [1-9], .*, Fehler 0\\)")));
}

}  // namespace
}  // namespace vela::generators
