/*
 * Tests TPaketnummernImport against a suite built by GeneratorFixture. The tests cover booking
 * files from a local folder and moving them to PANUDONE, the file-name convention, the settings
 * round trip, and the run checks with their message numbers. A further test covers a done target
 * that cannot be replaced. Each test writes its files into a "paket" folder below the suite and
 * reads the results back from the suite's parcel-number bookings and the log.
 */
#include "generators/imports/PaketnummernImport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vela::testing::FileNames;
using vela::testing::ReadFile;
using vela::testing::WriteFile;
using Lines = std::vector<std::string>;

// The suite data that SetUp imports before each test.
constexpr const char* kSuite = R"({
 "program_context": [{"context_text": "VELA", "client_no": 1, "client_code": "01",
   "customer_name": "Muster Schuh GmbH", "default_currency_code": "EUR",
   "home_currency_code": "EUR", "default_tax_country": "DE", "session_suffix": "WS01",
   "booking_stamp": "ADMIN"}]
})";

class PaketnummernImportTest : public vela::testing::GeneratorFixture {
 protected:
  void SetUp() override {
    Import(kSuite);
    // The folder exists from the start, so a local run passes check 1010 unless a test points
    // elsewhere.
    fs::create_directories(ordner);
  }
  // Every run is local with the test folder; the extra lines are appended after these two, e.g.
  // {"IMPORTART=J"}.
  void Run(const Lines& extra = {}) {
    Lines config = {"PANULOKAL=J", "LOKVERZEICHNIS=" + ordner.string()};
    config.insert(config.end(), extra.begin(), extra.end());
    SetConfig(TPaketnummernImport::Class(), "", config);
    TPaketnummernImport g;
    RunGenerator(g);
  }
  // "importer kind parameter standard file: line" per booked number.
  Lines Gebucht() {
    // One line per booking in the reader's order, e.g. "PAKET S DHL std PAKET_S_DHL.txt:
    // 003400001".
    Lines out;
    auto rd = H().Data().ParcelNumberBookings();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::ParcelNumberBooking& b = rd->Current();
      out.push_back(b.importer + " " + b.import_kind + " " + b.parameter + " " +
                    (b.standard_kind ? "std" : "alt") + " " + b.file_name + ": " + b.line);
    }
    return out;
  }

  fs::path ordner = suite.dir() / "paket";
};

TEST_F(PaketnummernImportTest, BooksFilesAndMarksThemDone) {
  // CRLF endings, a blank line and surrounding spaces: the expected bookings show two trimmed
  // numbers and no entry for the blank line.
  WriteFile(ordner / "PAKET_S_DHL.txt", "003400001\r\n\r\n  003400002  \n");
  // A lower-case kind 'r' is booked as 'R', and the parameter keeps its space ("GLS Retoure").
  WriteFile(ordner / "PAKET_r_GLS Retoure.csv", "R-77\n");
  WriteFile(ordner / "PAKET_S_ALT.ERL", "nicht lesen\n");                 // done already: ignored
  WriteFile(ordner / "PAKET_S.txt", "1\n");                               // two parts only
  WriteFile(ordner / "UNBEKANNT_S_DHL.txt", "1\n");                       // no such importer
  WriteFile(ordner / "PAKET_X_DHL.txt", "1\n");                           // no such kind
  WriteFile(ordner / "PAKET_S_.txt", "1\n");                              // no parameter
  // A binary file is not booked and stays in place.
  WriteFile(ordner / "PAKET_S_BIN.dat", std::string("\x00\x01\x02", 3));  // not text
  fs::create_directories(ordner / "unter");
  WriteFile(ordner / "unter" / "PAKET_S_DHL.txt", "9\n");  // subfolders are not read
  // An older file of the same done name is replaced.
  fs::create_directories(ordner / "PANUDONE");
  WriteFile(ordner / "PANUDONE" / "PAKET_S_DHL.ERL", "alt\n");
  // IMPORTART=J makes every booking "std".
  Run({"IMPORTART=J"});
  // PAKET_S_DHL.txt comes before PAKET_r_GLS Retoure.csv because 'S' (0x53) sorts before 'r'
  // (0x72).
  EXPECT_THAT(Gebucht(), ElementsAre("PAKET S DHL std PAKET_S_DHL.txt: 003400001",
                                     "PAKET S DHL std PAKET_S_DHL.txt: 003400002",
                                     "PAKET R GLS Retoure std PAKET_r_GLS Retoure.csv: R-77"));
  // A done name keeps the file's base name with ".ERL" in place of its extension.
  EXPECT_THAT(FileNames(ordner / "PANUDONE"),
              ElementsAre("PAKET_S_DHL.ERL", "PAKET_r_GLS Retoure.ERL"));
  // The moved file replaces the older "alt" content byte for byte.
  EXPECT_EQ(ReadFile(ordner / "PANUDONE" / "PAKET_S_DHL.ERL"), "003400001\r\n\r\n  003400002  \n");
  // Every file that was not booked stays where it was, as do the ERL file and the subfolder.
  EXPECT_THAT(FileNames(ordner),
              ElementsAre("PAKET_S.txt", "PAKET_S_.txt", "PAKET_S_ALT.ERL", "PAKET_S_BIN.dat",
                          "PAKET_X_DHL.txt", "PANUDONE", "UNBEKANNT_S_DHL.txt", "unter"));
  EXPECT_THAT(FileNames(ordner / "unter"), ElementsAre("PAKET_S_DHL.txt"));
  // Rejected names are passed over without any Error-level log line.
  EXPECT_THAT(ErrorLines(host::LogLevel::Error), IsEmpty());

  // The alternative kind is handed to the importer.
  WriteFile(ordner / "PAKET_S_UPS.txt", "U1\n");
  // The bookings of the first run remain, so Contains checks only the new "alt" booking.
  Run({"IMPORTART=N"});
  EXPECT_THAT(Gebucht(), ::testing::Contains("PAKET S UPS alt PAKET_S_UPS.txt: U1"));
}

TEST_F(PaketnummernImportTest, FileNameConvention) {
  struct Case {
    const char* name;
    bool found;
    char kind;
    const char* parameter;
  };
  // Cases: a lower-case kind is upper-cased; underscores after the second one belong to the
  // parameter; only the kind's first letter counts ("Rxx" gives 'R'); the importer name is
  // case-sensitive; empty parts fail; a failure leaves the kind 0 and the parameter empty.
  const Case cases[] = {
      {"PAKET_S_DHL.txt", true, 'S', "DHL"}, {"PAKET_s_DHL_Express.txt", true, 'S', "DHL_Express"},
      {"PAKET_Rxx_1.csv", true, 'R', "1"},   {"PAKET_S_", true, 'S', ""},
      {"paket_S_DHL.txt", false, 0, ""},     {"PAKET_Q_DHL.txt", false, 0, ""},
      {"PAKET__DHL.txt", false, 0, ""},      {"PAKET_S.txt", false, 0, ""},
      {"_S_DHL.txt", false, 0, ""},          {"PAKET'; DROP TABLE x;--_S_DHL", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<host::ParcelNumberImporter> importer;
    char kind = 0;
    std::string parameter;
    EXPECT_EQ(TPaketnummernImport::Get_Infos_aus_Dateiname(c.name, importer, kind, parameter),
              c.found);
    // An importer is created exactly when the name is accepted.
    EXPECT_EQ(importer != nullptr, c.found);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(parameter, c.parameter);
  }
}

TEST_F(PaketnummernImportTest, SettingsAndChecks) {
  // The key of the intermediate folder is FTPZWISCHEN.
  SetConfig(TPaketnummernImport::Class(), "",
            {"LOKVERZEICHNIS=/x", "PANULOKAL=J", "FTPVERBINDUNG=PANU", "FTPZWISCHEN=/y"});
  TPaketnummernImport g;
  g.Init("");
  EXPECT_TRUE(g.PANULokal());
  // IMPORTART is absent from the stored configuration, so it reads as false.
  EXPECT_FALSE(g.ImportartStd());
  g.SetImportartStd(true);
  g.Done("");
  // Done writes the settings back, with the changed import kind added as IMPORTART=J after the
  // keys that were read.
  EXPECT_EQ(StoredConfig(TPaketnummernImport::Class(), ""),
            (Lines{"LOKVERZEICHNIS=/x", "PANULOKAL=J", "FTPVERBINDUNG=PANU", "FTPZWISCHEN=/y",
                   "IMPORTART=J"}));
  struct Case {
    Lines config;
    int message;
  };
  // The first three cases fail the checks: 1010 for a missing local folder, 1011 for a blank
  // connection and 1012 for a missing intermediate folder. The last case passes them, and its
  // unknown connection gives 1009.
  const Case cases[] = {
      {{"PANULOKAL=J", "LOKVERZEICHNIS=" + (suite.dir() / "fehlt").string()}, 1010},
      {{"PANULOKAL=N", "FTPVERBINDUNG= ", "FTPZWISCHEN=" + ordner.string()}, 1011},
      {{"PANULOKAL=N", "FTPVERBINDUNG=PANU", "FTPZWISCHEN=" + (suite.dir() / "fehlt").string()},
       1012},
      {{"PANULOKAL=N", "FTPVERBINDUNG=GIBTESNICHT", "FTPZWISCHEN=" + ordner.string()}, 1009},
  };
  for (const Case& c : cases) {
    // Marks the log so that each case sees only its own messages.
    const vela::testing::LogMark mark = Mark();
    SetConfig(TPaketnummernImport::Class(), "", c.config);
    TPaketnummernImport r;
    RunGenerator(r, "", true);
    EXPECT_THAT(MessageNumbers(mark), ElementsAre(c.message));
  }
}

// A done folder that cannot take the file: the file stays and the message says why.
TEST_F(PaketnummernImportTest, DoneTargetThatIsAFolderKeepsTheFile) {
  WriteFile(ordner / "PAKET_S_DHL.txt", "1\n");
  // A folder at the done path means the older done file cannot be removed.
  fs::create_directories(ordner / "PANUDONE" / "PAKET_S_DHL.ERL");
  const vela::testing::LogMark mark = Mark();
  Run();
  // Exactly one message, 991, comes from operation "Datei_Auf_ERL_Setzen.1", and its text names
  // the path that could not be removed.
  EXPECT_THAT(MessageNumbers(mark), ElementsAre(991));
  EXPECT_EQ(Messages(mark).at(0).operation, "Datei_Auf_ERL_Setzen.1");
  EXPECT_THAT(Messages(mark).at(0).text,
              ::testing::HasSubstr("Fehler beim Löschen der Datei " +
                                   (ordner / "PANUDONE" / "PAKET_S_DHL.ERL").string()));
  // The source file is not moved when its done target cannot be freed.
  EXPECT_TRUE(fs::exists(ordner / "PAKET_S_DHL.txt"));
}

}  // namespace
}  // namespace vela::generators
