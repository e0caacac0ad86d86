#include "generators/terminals/MotoMDE.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <ctime>
#include <fstream>
#include <iterator>

#include "framework/testing/LogView.h"
#include "host/ConfigStore.h"
#include "host/Pictures.h"
#include "host/testing/TempSuite.h"
#include "tools/DemoPictures.h"
#include "tools/SuiteImport.h"

extern char** environ;

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

const fs::path kTestData = MOTO_TESTDATA;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// The local date offset by some days, formatted.
std::string Tag(int offset, const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  t.tm_mday += offset;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  std::mktime(&t);
  char buf[16];
  std::strftime(buf, sizeof buf, format, &t);
  return buf;
}

// The expected file with the day of the run filled in.
std::string Expected(const std::string& name) {
  std::string s = ReadFile(kTestData / (name + ".mde"));
  s.replace(s.find("YYYYMMDD"), 8, Tag(0, "%Y%m%d"));
  return s;
}

// A file split into its lines (CR LF kept off).
Lines LinesOf(const std::string& text) {
  Lines out;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

// Gives the tests the mode of the notebook stocktaking, which the variants will bring.
class NotebookProbe : public TMotoMDE {
 public:
  int ExportModus() const override { return 3; }
};

class MotoMDETest : public ::testing::Test {
 protected:
  void SetUp() override {
    Import(ReadFile(kTestData / "suite.json"));
    // Open shipments around the day of the run: two at the edges of the period, two just
    // outside it, one without a number.
    Import(R"({"shipments": [
      {"shipment_no": "SE-ALT", "date": ")" +
           Tag(-61, "%Y-%m-%d") + R"("},
      {"shipment_no": "SE-INNEN", "date": ")" +
           Tag(-60, "%Y-%m-%d") + R"("},
      {"shipment_no": "   ", "date": ")" +
           Tag(-1, "%Y-%m-%d") + R"("},
      {"shipment_no": "SE-ENDE", "date": ")" +
           Tag(30, "%Y-%m-%d") + R"("},
      {"shipment_no": "SE-SPAET", "date": ")" +
           Tag(31, "%Y-%m-%d") + R"("}],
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

  void Import(const std::string& json) { tools::ImportSuiteJson(suite.host(), json, suite.dir()); }
  // One run on the default configuration, as the main window drives it.
  void Run(TMotoMDE& g, const Lines& config, bool batch = false) {
    H().Configs().Save(address, "", config);
    g.Init("");
    g.SetBatchMode(batch);
    g.Verarbeiten_Start();
    g.Verarbeiten();
    g.Verarbeiten_Ende();
    g.Done("");
  }
  // Error-log lines above trace level that a step added.
  Lines Logged(size_t from = 0) {
    Lines lines;
    for (const host::ErrorLogEntry& e : H().Errors().Entries()) {
      if (e.level > static_cast<int>(host::LogLevel::Trace)) {
        lines.push_back(e.operation + ": " + e.message);
      }
    }
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(from, lines.size())));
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
  std::string RunLog() {
    return ReadFile(H().FileSys().Folder("LOG") / ("Motorola_Export-" + Tag(0, "%Y%m") + ".log"));
  }

  host::Host& H() { return suite.host(); }

  vela::testing::TempSuite suite;
  const host::StoreAddress address{"VELA", "MDEMOTOROLA", "VODOVE"};
  fs::path data = suite.host().FileSys().Folder("MDEData");
};

TEST_F(MotoMDETest, WritesTheWholeFileForEachSetting) {
  const std::string replaced =
      "TMotoMDE.ErzeugeMit: 1 Zeichen in motomde.mde sind in Windows-1252 nicht darstellbar und "
      "wurden als '?' geschrieben";
  struct Case {
    const char* expected;
    Lines config;
    bool sendungen;  // the suite's parameter MDESENDL
    Lines logged;
  };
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
    H().Params().Set("MDESENDL", "bool", c.sendungen ? "true" : "false");
    const size_t before = Logged().size();
    // What an earlier run left is replaced.
    WriteFile(data / "motomde.mde", "alt");
    TMotoMDE g;
    Run(g, c.config);
    EXPECT_EQ(ReadFile(data / "motomde.mde"), Expected(c.expected));
    EXPECT_THAT(FilesInData(), ElementsAre("motomde.mde"));
    EXPECT_EQ(Logged(before), c.logged);
  }
  EXPECT_THAT(H().Msgs().Entries(), IsEmpty());

  // The run log of the month holds both runs, step by step.
  const std::string log = RunLog();
  for (const char* text :
       {"Start Export Motorola", "  Erzeuge Temp-Datei motomde.tmp",
        "  Erzeuge/Schreibe Größengänge", "  Erzeuge Etiketten 3", "  Schreibe Etiketten",
        "  Erzeuge/Schreibe Bilder", "  Benenne Datei um von motomde.tmp zu motomde.mde"}) {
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
  WriteFile(suite.dir() / "kaputt.jpg", "kein Bild");
  Import(R"({"article_pictures": [
    {"id": 1, "article_id": 1001, "seq": 1, "file_name": "kaputt.jpg", "image_file": "kaputt.jpg"},
    {"id": 2, "article_id": 1002, "seq": 1, "file_name": "hoch.jpg", "image_file": "hoch.jpg"},
    {"id": 3, "article_id": 1002, "seq": 2, "file_name": "zweites.jpg", "image_file": "kaputt.jpg"}]})");
  {
    // A picture booked in the suite with its bytes and no file.
    auto w = suite.host().Admin().BeginWrite();
    w->Family("article_pictures", {"id", "article_id", "seq", "file_name"})
        .Write({4, 1003, 1, "breit.jpg"});
    w->Commit();
    suite.host().Data().StorePictureData(4, tools::MakeDemoPicture(300, 100, 2));
  }
  const size_t before = Logged().size();
  TMotoMDE g;
  Run(g, {"FRETEXPORT=1", "WGN0=91", "BILDEXPORT=1"});

  Lines lines = LinesOf(ReadFile(data / "motomde.mde"));
  Lines pics;
  std::erase_if(lines, [&](const std::string& l) {
    if (l.rfind("#PICS#", 0) != 0) return false;
    pics.push_back(l);
    return true;
  });
  // Without the pictures the file is the one without the section.
  EXPECT_EQ(lines, LinesOf(Expected("standard")));
  ASSERT_EQ(pics.size(), 2u);
  struct Want {
    std::string key;
    int width, height;
  };
  const Want want[] = {{"100100002", 20, 60}, {"10010000300000000000000000000000000", 80, 27}};
  for (size_t i = 0; i < pics.size(); ++i) {
    SCOPED_TRACE(want[i].key);
    std::string key = want[i].key;
    key.resize(35, ' ');
    EXPECT_EQ(pics[i].substr(6, 35), key);
    host::TLeadGraphic bild;
    bild.LoadFromBuffer(host::TextToStream(pics[i].substr(41)));
    EXPECT_EQ(bild.Width(), want[i].width);
    EXPECT_EQ(bild.Height(), want[i].height);
  }
  Lines logged = Logged(before);
  EXPECT_THAT(logged, ::testing::Contains(HasSubstr("TMotoMDE.ErzeugeBilder.LoadBild: ")));
}

TEST_F(MotoMDETest, ACancelledRunLeavesNeitherTheTemporaryNorTheFinalFile) {
  for (const char* section : {"Artikelstamm", "Bilder"}) {
    SCOPED_TRACE(section);
    WriteFile(data / "motomde.mde", "alt");
    TMotoMDE g;
    H().Configs().Save(address, "", {"BILDEXPORT=1"});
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
    EXPECT_TRUE(g.Abort());
    EXPECT_TRUE(fs::exists(data / "motomde.tmp"));
    g.Verarbeiten_Ende();
    g.Done("");
    EXPECT_THAT(FilesInData(), IsEmpty());
  }
  EXPECT_THAT(RunLog(), HasSubstr("Vorgang abgebrochen!"));
  EXPECT_THAT(RunLog(), ::testing::Not(HasSubstr("Benenne Datei um")));
}

TEST_F(MotoMDETest, AFailingPreCheckWritesNothing) {
  host::Connection c;
  c.name = "MDEFTP";
  c.host = "127.0.0.1";
  c.user = "mde";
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
  H().Msgs().SetDisplay([&](const host::ShownMessage& m) { shown.push_back(m); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& f : {data / "motomde.mde", data / "motomde.tmp"}) fs::remove(f);
    const size_t messages_before = H().Msgs().Entries().size();
    shown.clear();
    std::unique_ptr<TMotoMDE> g =
        c.notebook ? std::make_unique<NotebookProbe>() : std::make_unique<TMotoMDE>();
    H().Context().SetBatchMode(c.batch);
    Run(*g, c.config, c.batch);
    H().Context().SetBatchMode(false);

    std::vector<host::MessageLogEntry> logged = H().Msgs().Entries();
    logged.erase(logged.begin(), logged.begin() + static_cast<long>(messages_before));
    if (c.code == 0) {
      EXPECT_THAT(FilesInData(), ElementsAre("motomde.mde"));
      EXPECT_THAT(logged, IsEmpty());
      continue;
    }
    EXPECT_THAT(FilesInData(), IsEmpty());
    EXPECT_TRUE(g->Abort());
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
    const std::string log = ReadFile(H().FileSys().Folder("LOG") /
                                     (g->ModusName() + "_Export-" + Tag(0, "%Y%m") + ".log"));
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
    H().Configs().Save(address, "", c.stored);
    std::unique_ptr<TMotoMDE> g =
        c.notebook ? std::make_unique<NotebookProbe>() : std::make_unique<TMotoMDE>();
    g->Init("");
    g->Done("");
    EXPECT_EQ(*H().Configs().Load(address, ""), c.saved);
  }
}

// A small file system of its own for the folder "MDEData" (needs root).
class FullFolder {
 public:
  explicit FullFolder(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir_);
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) return;
    std::ofstream f(dir_ / "voll", std::ios::binary);
    std::string block(4096, 'x');
    while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  ~FullFolder() {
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
  Import(R"({"folders": [{"name": "MDEData", "kind": 17, "path": ")" + dir.string() + R"("}]})");
  suite.Reopen();
  data = H().FileSys().Folder("MDEData");
  ASSERT_EQ(data, dir);
  const size_t before = Logged().size();
  TMotoMDE g;
  Run(g, {});
  EXPECT_THAT(FilesInData(), ElementsAre("voll"));
  const Lines logged = Logged(before);
  EXPECT_THAT(logged, ::testing::Contains(HasSubstr("TMotoMDE.ErzeugeVersion: ")));
  EXPECT_THAT(logged, ::testing::Contains(
                          "TMotoMDE.Verarbeiten: motomde.tmp wurde nicht vollständig geschrieben "
                          "und nicht in motomde.mde umbenannt"));
  EXPECT_THAT(RunLog(), HasSubstr("Umbenennen NICHT erfolgreich"));
}

TEST_F(MotoMDETest, RunsUnattendedAsTheSchedulerStartsIt) {
  H().Configs().Save(address, "DEMO", {"FRETEXPORT=1", "WGN0=91"});
  std::vector<std::string> args = {DATENEXPORT, "-N:MDEMOTOROLA", "-L:demo"};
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
  // A complete run: its warning and information entries are no errors.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const host::ErrorLogEntry& e : H().Errors().Entries()) {
    EXPECT_LT(e.level, static_cast<int>(host::LogLevel::Error)) << e.operation << ": " << e.message;
  }
  EXPECT_EQ(ReadFile(data / "motomde.mde"), Expected("standard"));
  EXPECT_THAT(vela::testing::MenuTexts(H()),
              ElementsAre("Start der Verarbeitung (Batchbetrieb: True)",
                          "Ende der Verarbeitung (Batchbetrieb: True)"));
}

}  // namespace
}  // namespace vela::generators
