// The association import on small suites: its settings, the numbering of the category tree, both
// kinds booked twice, the files it leaves ".rim" and the ones it marks ".ERL", the failures it
// meets (a broken file, a refused brand, a locked suite) and the check of its folders.
#include "generators/association/RimImport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "generators/association/testing/RimAntworten.h"
#include "host/testing/FaultyHost.h"
#include "host/testing/Peers.h"
#include "host/testing/SuiteLock.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::Kategorie;
using testing::Kategorien;
using testing::Lines;
using testing::Marke;
using testing::Marken;

// Settings codes are matched exactly and case-sensitively. A lower-case or empty value gives the
// first value of its kind (categories, rimANWR, not local), and so does a key that is absent,
// since each case sets only one line.
TEST(RimEinstellungen, ReadExactCodesElseTheFirstValue) {
  testing::TempSuite suite;
  const struct {
    const char* line;
    TVELA_RIM_ImportArt art;
    TORB_RIMVerband verband;
    bool lokal;
  } cases[] = {
      {"IMPORTART=M", TVELA_RIM_ImportArt::riaMarken, TORB_RIMVerband::rimANWR, false},
      {"IMPORTART=m", TVELA_RIM_ImportArt::riaKategorien, TORB_RIMVerband::rimANWR, false},
      {"IMPORTART=", TVELA_RIM_ImportArt::riaKategorien, TORB_RIMVerband::rimANWR, false},
      {"VERBAND=REXOR", TVELA_RIM_ImportArt::riaKategorien, TORB_RIMVerband::rimREXOR, false},
      {"VERBAND=rexor", TVELA_RIM_ImportArt::riaKategorien, TORB_RIMVerband::rimANWR, false},
      {"VERBAND=SPORT2000", TVELA_RIM_ImportArt::riaKategorien, TORB_RIMVerband::rimSPORT2000,
       false},
      {"RIMDATENLOKAL=J", TVELA_RIM_ImportArt::riaKategorien, TORB_RIMVerband::rimANWR, true},
      {"RIMDATENLOKAL=j", TVELA_RIM_ImportArt::riaKategorien, TORB_RIMVerband::rimANWR, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    framework::SettingsList list;
    list.SetText(c.line);
    TRIMImport g;
    TRIMImport::Einstellungen().Read(g, list);
    EXPECT_EQ(g.ImportArt(), c.art);
    EXPECT_EQ(g.Verband(), c.verband);
    EXPECT_EQ(g.RIMLokal(), c.lokal);
  }
  // Writing emits all six keys in a fixed order. An unset download folder is written as an empty
  // value, and the association is written by its stored code, 'GarantSchweiz' for rimGarantCH.
  TRIMImport g;
  g.SetRIMLokal(true);
  g.SetLokVerzeichnis("/daten/rim");
  g.SetImportArt(TVELA_RIM_ImportArt::riaMarken);
  g.SetVerband(TORB_RIMVerband::rimGarantCH);
  g.SetHauptgruppe("2");
  framework::SettingsList out;
  TRIMImport::Einstellungen().Write(g, out);
  EXPECT_THAT(out.Lines(),
              ElementsAre("LOKVERZEICHNIS=/daten/rim", "FTPZWISCHEN=", "RIMDATENLOKAL=J",
                          "IMPORTART=M", "VERBAND=GarantSchweiz", "HAUPTGRUPPE=2"));
}

// The filter drops namespace prefixes from element and attribute names, in start and end tags
// alike. Xmlns declarations, attribute values, text, comments, CDATA and the XML declaration keep
// their prefixes.
TEST(TPraefixFilter, RemovesPrefixesFromNamesOnlyWhereverThePiecesEnd) {
  const std::string in =
      "<?xml version=\"1.0\"?><!-- soap:Kommentar --><soap:Envelope xmlns:soap=\"u\" "
      "xmlns:diffgr=\"d\"><soap:Body a=\"soap:wert\"><diffgr:diffgram><x diffgr:id='soap:1'>"
      "soap: Text diffgr:<![CDATA[<soap:nicht>]]></x><soap:leer/></diffgr:diffgram></soap:Body>"
      "</soap:Envelope>";
  const std::string want =
      "<?xml version=\"1.0\"?><!-- soap:Kommentar --><Envelope xmlns:soap=\"u\" "
      "xmlns:diffgr=\"d\"><Body a=\"soap:wert\"><diffgram><x id='soap:1'>"
      "soap: Text diffgr:<![CDATA[<soap:nicht>]]></x><leer/></diffgram></Body>"
      "</Envelope>";
  // Pieces of 1, 2, 3 and 7 bytes cut names, tags and the CDATA marker apart, so the filter must
  // carry partial input across Feed calls until Finish flushes it. The whole input in one piece is
  // the baseline.
  for (size_t piece : {in.size(), size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
    SCOPED_TRACE(piece);
    TPraefixFilter f;
    std::string out;
    for (size_t at = 0; at < in.size(); at += piece)
      f.Feed(std::string_view(in).substr(at, piece), out);
    f.Finish(out);
    EXPECT_EQ(out, want);
  }
}

// ---- runs on small suites ----

constexpr const char* kGrundDaten = R"({
  "main_groups": [{"key": "1", "name": "Schuhe"}, {"key": "2", "name": "Textil"}],
  "code_lists": [{"list": "rim_association", "code": 4711, "name": "ANWRSchuh"},
                 {"list": "rim_association", "code": 4712, "name": "REXOR"}]
})";

// Runs the import on a suite with two main groups and the codes of two associations, reading
// answer files from the folder dir_.
class TRIMImportTest : public testing::GeneratorFixture {
 protected:
  void SetUp() override {
    Import(kGrundDaten);
    dir_ = suite.dir() / "rim";
    fs::create_directories(dir_);
  }

  // The default configuration: local import from dir_, of the kind ("K" or "M").
  void Lokal(const std::string& art, const std::string& hauptgruppe = "1") {
    // The main group is given by its key '1' unless a test passes another value, such as a name.
    SetConfig(TRIMImport::Class(), "",
              {"LOKVERZEICHNIS=" + dir_.string(), "RIMDATENLOKAL=J", "IMPORTART=" + art,
               "VERBAND=ANWRSchuh", "HAUPTGRUPPE=" + hauptgruppe});
  }
  void Schreibe(const std::string& name, const std::string& text) {
    testing::WriteFile(dir_ / name, text);
  }
  // One interactive-style run of the default configuration.
  void Lauf(std::function<void(TRIMImport&)> vorher = nullptr) {
    TRIMImport g;
    if (vorher) vorher(g);
    RunGenerator(g);
    // What was logged while the run's own transaction held the suite waits in the logs' spool.
    H().FlushLogs(std::chrono::seconds(5));
  }
  // "number=text|main group" of the system's goods groups, in number order.
  Lines Gruppen() {
    Lines out;
    auto rd = H().Data().GoodsGroups();
    rd->Open();
    // The range on the system key RIMKAT keeps groups of other systems out of the list.
    rd->SetRange({std::string("RIMKAT")}, {std::string("RIMKAT")});
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      // Groups the run did not touch keep the empty main group they were imported with, for
      // example '0101=M|'.
      out.push_back(rd->Current().number + "=" + rd->Current().text + "|" +
                    rd->Current().main_group);
    }
    return out;
  }
  // "kind:outside->inside" of the map.
  Lines Karte() {
    Lines out;
    auto rd = H().Data().ExternalNumbers();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const auto& e = rd->Current();
      out.push_back(std::to_string(e.number_kind) + ":" + e.external_no + "->" + e.internal_key);
    }
    return out;
  }
  std::vector<host::Brand> MarkenDerSuite() {
    std::vector<host::Brand> out;
    auto rd = H().Data().Brands();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) out.push_back(rd->Current());
    return out;
  }
  Lines Meldungen(const testing::LogMark& seit) {
    Lines out;
    for (const auto& m : Messages(seit)) {
      // Each message is written as 'group number operation', for example 'STANDARD 991
      // Get_NewKennung.3'.
      out.push_back(m.group + " " + std::to_string(m.number) + " " + m.operation);
    }
    return out;
  }

  fs::path dir_;
};

// Kennungen take two digits per level. A new one is the highest sibling plus one (01 and 07 give
// 08; 0501 and 0512 give 0513), and a first child appends 01. Overflow ends the run with error 991
// and leaves the category and its children unbooked: Get_NewKennung.1 when 99+1 has three digits,
// and Get_NewKennung.3 when 0599+1 gives 0600, which lies under another parent.
TEST_F(TRIMImportTest, NumbersTheTreeAsTheRulesSay) {
  // Each case: what the suite holds (RIMKAT groups "number=text" and category map "id->number"),
  // the rows of the file, the system's groups afterwards, the messages, and whether the run ends
  // with errors.
  const struct {
    const char* name;
    Lines gruppen, karte;
    std::vector<std::string> zeilen;
    Lines danach, meldungen;
    bool fehler;
  } cases[] = {
      {"empty root between 01 and 07",
       {"01=A", "07=C"},
       {"1->01", "3->07"},
       {Kategorie(1, 1, -1, "A"), Kategorie(1, 2, -1, "B"), Kategorie(1, 3, -1, "C")},
       {"01=A|1", "07=C|1", "08=B|1"},
       {},
       false},
      {"first child of 05",
       {"05=E"},
       {"5->05"},
       {Kategorie(1, 5, -1, "E"), Kategorie(2, 50, 5, "E0")},
       {"05=E|1", "0501=E0|1"},
       {},
       false},
      {"after 0501 and 0512",
       {"05=E", "0501=a", "0512=b"},
       {"5->05", "51->0501", "52->0512"},
       {Kategorie(1, 5, -1, "E"), Kategorie(2, 51, 5, "a"), Kategorie(2, 53, 5, "c"),
        Kategorie(2, 52, 5, "b")},
       {"05=E|1", "0501=a|1", "0512=b|1", "0513=c|1"},
       {},
       false},
      {"after 0599: 0600 is no child of 05",
       {"05=E", "0599=z"},
       {"5->05", "59->0599"},
       {Kategorie(1, 5, -1, "E"), Kategorie(2, 59, 5, "z"), Kategorie(2, 60, 5, "neu"),
        Kategorie(3, 600, 60, "darunter")},
       {"05=E|1", "0599=z|1"},
       {"STANDARD 991 Get_NewKennung.3"},
       true},
      {"after 99 on the first level",
       {"99=N"},
       {"9->99"},
       {Kategorie(1, 9, -1, "N"), Kategorie(1, 10, -1, "O"), Kategorie(2, 11, 10, "O1")},
       {"99=N|1"},
       {"STANDARD 991 Get_NewKennung.1"},
       true},
      {"a booked number is never given again",
       {"01=Alt", "0203=Alt2"},
       {},
       {Kategorie(1, 1, -1, "X"), Kategorie(1, 2, -1, "Y"), Kategorie(2, 3, 2, "Y1")},
       {"01=Alt|", "02=X|1", "0203=Alt2|", "03=Y|1", "0301=Y1|1"},
       {},
       false},
      {"a moved category gets a number under its new parent",
       {"01=A", "02=B", "0101=M"},
       {"1->01", "2->02", "11->0101"},
       {Kategorie(1, 1, -1, "A"), Kategorie(1, 2, -1, "B"), Kategorie(2, 11, 2, "M")},
       {"01=A|1", "0101=M|", "02=B|1", "0201=M|1"},
       {},
       false},
      {"late parent, repeated id, no id, fourth level",
       {},
       {},
       {Kategorie(2, 21, 20, "spät"), Kategorie(1, 20, -1, "R"), Kategorie(1, 20, -1, "R2"),
        Kategorie(1, -1, -1, "ohne"), Kategorie(2, 22, 20, "R1"), Kategorie(3, 23, 22, "R11"),
        Kategorie(4, 24, 23, "R111"), Kategorie(5, 25, 24, "R1111")},
       {"01=R|1", "0101=R1|1", "010101=R11|1"},
       {},
       false},
  };
  // Among the cases, a category moved to a new parent gets a number under that parent, while its
  // old group is left as it was. A row listed before its parent, a repeated id, a row without an
  // id, and the fourth and deeper levels are left out without an error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    suite.Reopen();
    std::string json = R"({"goods_groups": [)";
    for (size_t i = 0; i < c.gruppen.size(); ++i) {
      const size_t eq = c.gruppen[i].find('=');
      json += std::string(i ? "," : "") + R"({"system_key": "RIMKAT", "number": ")" +
              c.gruppen[i].substr(0, eq) + R"(", "text": ")" + c.gruppen[i].substr(eq + 1) + "\"}";
    }
    json += R"(], "external_number_map": [)";
    for (size_t i = 0; i < c.karte.size(); ++i) {
      const size_t arrow = c.karte[i].find("->");
      json += std::string(i ? "," : "") + R"({"number_kind": 1, "external_no": ")" +
              c.karte[i].substr(0, arrow) + R"(", "internal_key": ")" +
              c.karte[i].substr(arrow + 2) + R"(", "flag": 1})";
    }
    json += "]}";
    // Each case on a fresh system: what an earlier case booked is gone.
    ASSERT_EQ(testing::RunTool({"/usr/bin/sqlite3", (suite.home() / "suite.db").string(),
                                "DELETE FROM goods_groups; DELETE FROM external_number_map;"}),
              0);
    // The import comes after the wipe, so the case's own groups and mappings are the only ones
    // when the run starts.
    Import(json);
    std::string rows;
    for (const auto& z : c.zeilen) rows += z;
    Schreibe("Kategorien_ANWRSchuh.rim", Kategorien(rows, false));
    Lokal("K");
    const auto mark = Mark();
    Lauf();
    // Groups come in number order, so a new root can appear after older ones, as '08=B|1' does.
    EXPECT_THAT(Gruppen(), ElementsAreArray(c.danach));
    EXPECT_THAT(Meldungen(mark), ElementsAreArray(c.meldungen));
    EXPECT_EQ(!ErrorLines(host::LogLevel::Error, mark).empty(), c.fehler)
        << ::testing::PrintToString(ErrorLines(host::LogLevel::Warning, mark));
    // The answer file is marked even when a Kennung overflowed. It is removed so that the next
    // case's file is the only one.
    EXPECT_TRUE(fs::exists(dir_ / "Kategorien_ANWRSchuh.ERL"));
    fs::remove(dir_ / "Kategorien_ANWRSchuh.ERL");
  }
}

// A stored Kennung stays only when no earlier row of the file holds it, it has the length of its
// row's level, and it is all digits. Otherwise the row is numbered anew and the old group is left
// as it was. Deeper overflows: Get_NewKennung.2 when 9999+1 grows a digit, Get_NewKennung.4 when
// 999999+1 does, and Get_NewKennung.5 when 050199+1 gives 050200, which lies under another parent.
TEST_F(TRIMImportTest, StoredKennungenThatCannotStayAndTheDeeperOverflows) {
  // Each case: the system's groups and the category map before, the rows of the file, the groups
  // afterwards and the messages; an overflow ends the run with an error.
  const struct {
    const char* name;
    Lines gruppen, karte;
    std::vector<std::string> zeilen;
    Lines danach, meldungen;
  } cases[] = {
      {"two rows mapped to one Kennung: the first row of the file keeps it",
       {"01=A"},
       {"1->01", "2->01"},
       {Kategorie(1, 2, -1, "B"), Kategorie(1, 1, -1, "A")},
       {"01=B|1", "02=A|1"},
       {}},
      {"a mapped Kennung of another length or not of digits counts as empty",
       {"0101=X", "a1=Y"},
       {"1->0101", "2->a1"},
       {Kategorie(1, 1, -1, "A"), Kategorie(1, 2, -1, "B")},
       {"01=A|1", "0101=X|", "02=B|1", "a1=Y|"},
       {}},
      {"the second level full under 99",
       {"99=N", "9999=Z"},
       {"9->99", "99->9999"},
       {Kategorie(1, 9, -1, "N"), Kategorie(2, 99, 9, "Z"), Kategorie(2, 100, 9, "neu")},
       {"99=N|1", "9999=Z|1"},
       {"STANDARD 991 Get_NewKennung.2"}},
      {"after 050199: 050200 is no child of 0501",
       {"05=E", "0501=F", "050199=G"},
       {"5->05", "51->0501", "599->050199"},
       {Kategorie(1, 5, -1, "E"), Kategorie(2, 51, 5, "F"), Kategorie(3, 599, 51, "G"),
        Kategorie(3, 600, 51, "neu")},
       {"05=E|1", "0501=F|1", "050199=G|1"},
       {"STANDARD 991 Get_NewKennung.5"}},
      {"the third level full under 9999",
       {"99=N", "9999=Z", "999999=Y"},
       {"9->99", "99->9999", "999->999999"},
       {Kategorie(1, 9, -1, "N"), Kategorie(2, 99, 9, "Z"), Kategorie(3, 999, 99, "Y"),
        Kategorie(3, 1000, 99, "neu")},
       {"99=N|1", "9999=Z|1", "999999=Y|1"},
       {"STANDARD 991 Get_NewKennung.4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    suite.Reopen();
    ASSERT_EQ(testing::RunTool({"/usr/bin/sqlite3", (suite.home() / "suite.db").string(),
                                "DELETE FROM goods_groups; DELETE FROM external_number_map;"}),
              0);
    std::string json = R"({"goods_groups": [)";
    for (size_t i = 0; i < c.gruppen.size(); ++i) {
      const size_t eq = c.gruppen[i].find('=');
      json += std::string(i ? "," : "") + R"({"system_key": "RIMKAT", "number": ")" +
              c.gruppen[i].substr(0, eq) + R"(", "text": ")" + c.gruppen[i].substr(eq + 1) + "\"}";
    }
    json += R"(], "external_number_map": [)";
    for (size_t i = 0; i < c.karte.size(); ++i) {
      const size_t arrow = c.karte[i].find("->");
      json += std::string(i ? "," : "") + R"({"number_kind": 1, "external_no": ")" +
              c.karte[i].substr(0, arrow) + R"(", "internal_key": ")" +
              c.karte[i].substr(arrow + 2) + R"(", "flag": 1})";
    }
    Import(json + "]}");
    std::string rows;
    for (const auto& z : c.zeilen) rows += z;
    Schreibe("Kategorien_ANWRSchuh.rim", Kategorien(rows, false));
    Lokal("K");
    const auto mark = Mark();
    Lauf();
    EXPECT_THAT(Gruppen(), ElementsAreArray(c.danach));
    EXPECT_THAT(Meldungen(mark), ElementsAreArray(c.meldungen));
    // An error is logged exactly when an overflow message is expected.
    EXPECT_EQ(ErrorLines(host::LogLevel::Error, mark).empty(), c.meldungen.empty());
    EXPECT_TRUE(fs::exists(dir_ / "Kategorien_ANWRSchuh.ERL"));
    fs::remove(dir_ / "Kategorien_ANWRSchuh.ERL");
  }
}

// A first delivery books the tree with main group 1 and creates the RIMKAT system. The orphan 210,
// whose parent 999 is unknown, is only warned about and left out.
TEST_F(TRIMImportTest, CategoriesTwiceKeepTheirKennungenAndWarnAboutWhatIsLeftOut) {
  const std::string rows = Kategorie(1, 100, -1, "Damen") + Kategorie(2, 110, 100, "Pumps") +
                           Kategorie(3, 111, 110, "Klassisch") + Kategorie(1, 200, -1, "Herren") +
                           Kategorie(2, 210, 999, "Waise");
  Schreibe("Kategorien_ANWRSchuh.rim", Kategorien(rows, false));
  Lokal("K", "Schuhe");  // an older setting naming the main group finds its key
  auto mark = Mark();
  Lauf();
  const Lines erst = {"01=Damen|1", "0101=Pumps|1", "010101=Klassisch|1", "02=Herren|1"};
  EXPECT_THAT(Gruppen(), ElementsAreArray(erst));
  EXPECT_THAT(Karte(), ElementsAre("1:100->01", "1:110->0101", "1:111->010101", "1:200->02"));
  EXPECT_THAT(
      ErrorLines(host::LogLevel::Warning, mark),
      ElementsAre(AllOf(HasSubstr("Kategorie 210 (catParentID 999"), HasSubstr("unbekannt"))));
  // The answer file that was read is renamed to .ERL under its base name.
  EXPECT_THAT(testing::FileNames(dir_), ElementsAre("Kategorien_ANWRSchuh.ERL"));
  auto system = H().Data().GoodsGroupSystems();
  system->Open();
  ASSERT_TRUE(system->Find({std::string("RIMKAT")}));
  EXPECT_EQ(system->Current().name, "RIM-Kategoriensystem");
  // Pattern 112233 gives two digits to each of the three levels, as in 01, 0101 and 010101.
  EXPECT_EQ(system->Current().pattern, "112233");
  EXPECT_FALSE(system->Current().is_default);
  system->Close();

  // The second delivery: renamed and reordered categories, a new one; the Kennungen stay.
  Schreibe("kategorien_2.RIM",
           Kategorien(Kategorie(1, 200, -1, "Herren neu") + Kategorie(1, 100, -1, "Damen") +
                          Kategorie(2, 120, 100, "Stiefel") + Kategorie(2, 110, 100, "Pumps"),
                      false));
  // A brand answer among them is not read as categories and stays.
  Schreibe("Marken_ANWRSchuh.rim", Marken(Marke(1, "Lauf", ""), false));
  mark = Mark();
  Lauf();
  // Known ids keep their Kennung whatever their order and name. The new child 120 gets the next
  // free number, 0102, and Klassisch, absent from this file, stays.
  EXPECT_THAT(Gruppen(), ElementsAre("01=Damen|1", "0101=Pumps|1", "010101=Klassisch|1",
                                     "0102=Stiefel|1", "02=Herren neu|1"));
  // A brand answer met in a category run is warned about, books nothing and keeps its .rim suffix.
  // The upper-case .RIM file is read, and its mark keeps the base name 'kategorien_2'.
  EXPECT_THAT(ErrorLines(host::LogLevel::Warning, mark),
              ElementsAre(HasSubstr("Marken_ANWRSchuh.rim\" ist keine Antwort auf GetCategories")));
  EXPECT_TRUE(MarkenDerSuite().empty());
  EXPECT_THAT(testing::FileNames(dir_),
              ElementsAre("Kategorien_ANWRSchuh.ERL", "Marken_ANWRSchuh.rim", "kategorien_2.ERL"));
}

// The categories are booked before the file is marked. A failed rename therefore keeps them, and
// leaves the file .rim with a warning and message 991 Datei_Auf_ERL_Setzen.
TEST_F(TRIMImportTest, AFileThatCannotBeMarkedStaysForTheNextRunAndSaysSo) {
  Schreibe("Kategorien_ANWRSchuh.rim", Kategorien(Kategorie(1, 100, -1, "Damen"), false));
  Lokal("K");
  {
    vela::testing::FaultyHost faulty(suite.host());
    host::HostScope scope(faulty);
    faulty.Faults().FailNth(vela::testing::kRename, 1, true);
    const auto mark = Mark();
    Lauf();
    EXPECT_GE(faulty.Faults().Failures(), 1);
    EXPECT_THAT(Gruppen(), ElementsAre("01=Damen|1"));
    EXPECT_THAT(testing::FileNames(dir_), ElementsAre("Kategorien_ANWRSchuh.rim"));
    EXPECT_THAT(
        ErrorLines(host::LogLevel::Warning, mark),
        Contains(AllOf(HasSubstr("Kategorien_ANWRSchuh.rim"), HasSubstr("Input/output error"))));
    EXPECT_THAT(Meldungen(mark), Contains("STANDARD 991 Datei_Auf_ERL_Setzen"));
  }
  // The next run, with the normal host again, reads the same file without booking group 01 twice,
  // and then marks it.
  Lauf();
  EXPECT_THAT(Gruppen(), ElementsAre("01=Damen|1"));
  EXPECT_THAT(testing::FileNames(dir_), ElementsAre("Kategorien_ANWRSchuh.ERL"));
}

// Brand 7 is mapped from 500, and 503 is mapped to brand 99, which the suite does not hold.
TEST_F(TRIMImportTest, BrandsTwiceUpdateWhatTheyMappedAndKeepTheRest) {
  Import(
      R"({"brands": [{"id": 7, "name": "Alt", "url": "https://alt.invalid", "email": "a@b.invalid", "flag": 0}],
             "external_number_map": [{"number_kind": 2, "external_no": "500", "internal_key": "7", "flag": 1},
                                     {"number_kind": 2, "external_no": "503", "internal_key": "99", "flag": 1}]})");
  // Row 500 updates brand 7: its 'NULL' description becomes empty, while the lower-case 'null' of
  // row 501 stays as text. The row without an id and the one without a name are skipped with the
  // two warnings. Row 503 makes a new brand and is remapped to it.
  const std::string rows = Marke(500, "Lauf", "NULL") + Marke(501, "Berg", "null") +
                           Marke(-1, "Ohne", "x") + Marke(502, "", "leer") +
                           Marke(503, "Wieder", "soap:Text bleibt");
  Schreibe("Marken_ANWRSchuh.rim", Marken(rows, true));
  // An .ERL file is never read, so its content need not be XML.
  Schreibe("Marken_REXOR.ERL", "kein XML: wird nie gelesen");
  Lokal("M");
  auto mark = Mark();
  Lauf();
  auto marken = MarkenDerSuite();
  ASSERT_EQ(marken.size(), 3u);
  EXPECT_EQ(marken[0].id, 7);
  // The update sets the name, description, flag 1 and today's date, and keeps the url and email.
  EXPECT_EQ(marken[0].name, "Lauf");
  EXPECT_EQ(marken[0].description, "");
  EXPECT_EQ(marken[0].url, "https://alt.invalid");
  EXPECT_EQ(marken[0].email, "a@b.invalid");
  EXPECT_EQ(marken[0].flag, 1);
  EXPECT_EQ(marken[0].last_modified, platform::FormatLocal("yyyy-mm-dd"));
  EXPECT_EQ(marken[1].name, "Berg");
  EXPECT_EQ(marken[1].description, "null");
  EXPECT_EQ(marken[2].name, "Wieder");  // its mapped brand was gone: made anew
  // Text content keeps its soap: prefix. Only names lose theirs.
  EXPECT_EQ(marken[2].description, "soap:Text bleibt");
  EXPECT_THAT(Karte(), ElementsAre("2:500->7", "2:501->" + std::to_string(marken[1].id),
                                   "2:503->" + std::to_string(marken[2].id)));
  EXPECT_EQ(ErrorLines(host::LogLevel::Warning, mark).size(), 2u);
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark), IsEmpty());
  EXPECT_THAT(testing::FileNames(dir_), ElementsAre("Marken_ANWRSchuh.ERL", "Marken_REXOR.ERL"));

  // Again, beside the ".ERL" of the first run: booked again, no new brand, and it stays ".rim".
  Schreibe("Marken_ANWRSchuh.rim", Marken(rows, false));
  // Mapped rows update rather than insert, so the count stays three and brand 7 keeps its url.
  Lauf();
  const auto wieder = MarkenDerSuite();
  ASSERT_EQ(wieder.size(), 3u);
  EXPECT_EQ(wieder[0].url, "https://alt.invalid");
  EXPECT_THAT(testing::FileNames(dir_),
              ElementsAre("Marken_ANWRSchuh.ERL", "Marken_ANWRSchuh.rim", "Marken_REXOR.ERL"));
}

// In a brand run, a category answer and a truncated file each log an error and stay .rim, while
// the complete file is booked and marked.
TEST_F(TRIMImportTest, FilesThatCannotBeBookedStayRim) {
  const std::string marken = Marken(Marke(1, "Eins", "") + Marke(2, "Zwei", ""), false);
  Schreibe("a_kategorien.rim", Kategorien(Kategorie(1, 1, -1, "K"), false));
  Schreibe("b_abgeschnitten.rim", marken.substr(0, marken.size() - 30));
  Schreibe("c_ok.rim", marken);
  Lokal("M");
  const auto mark = Mark();
  Lauf();
  // Errors come in file-name order here. The truncated file's parse error names the file and the
  // line.
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              ElementsAre(HasSubstr("a_kategorien.rim\" ist keine Antwort auf GetBrands"),
                          HasSubstr("b_abgeschnitten.rim:2:")));
  EXPECT_EQ(MarkenDerSuite().size(), 2u);  // of c_ok only: nothing of the truncated file
  EXPECT_THAT(testing::FileNames(dir_),
              ElementsAre("a_kategorien.rim", "b_abgeschnitten.rim", "c_ok.ERL"));
}

// A trigger refuses the brand named Kaputt. That row is given up with an error naming its linID,
// the other two are booked under ids 1 and 2, and the file is still marked.
TEST_F(TRIMImportTest, ARefusedBrandIsGivenUpAlone) {
  ASSERT_EQ(testing::RunTool({"/usr/bin/sqlite3", (suite.home() / "suite.db").string(),
                              "CREATE TRIGGER kaputt BEFORE INSERT ON brands WHEN NEW.name = "
                              "'Kaputt' BEGIN SELECT RAISE(ABORT, 'Marke abgelehnt'); END;"}),
            0);
  suite.Reopen();
  Schreibe("Marken_ANWRSchuh.rim",
           Marken(Marke(1, "Eins", "") + Marke(2, "Kaputt", "") + Marke(3, "Drei", ""), false));
  Lokal("M");
  const auto mark = Mark();
  Lauf();
  Lines namen;
  for (const auto& b : MarkenDerSuite()) namen.push_back(b.name);
  EXPECT_THAT(namen, ElementsAre("Eins", "Drei"));
  EXPECT_THAT(Karte(), ElementsAre("2:1->1", "2:3->2"));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
              ElementsAre(AllOf(HasSubstr("(linID 2)"), HasSubstr("Marke abgelehnt"))));
  EXPECT_THAT(testing::FileNames(dir_), ElementsAre("Marken_ANWRSchuh.ERL"));
}

// Categories are booked all at once per file. A cancel after 100 rows, or a suite locked by
// another connection, leaves no group, no mapping and the file still .rim. A free run then books
// all 180.
TEST_F(TRIMImportTest, ACancelOrALockedSuiteBooksNothingOfTheFile) {
  // 180 groups: the first report comes after 100 bookings, and the cancel there.
  std::string rows;
  for (int i = 1; i <= 90; ++i) {
    rows += Kategorie(1, i, -1, "K" + std::to_string(i));
    rows += Kategorie(2, 1000 + i, i, "U" + std::to_string(i));
  }
  Schreibe("Kategorien_ANWRSchuh.rim", Kategorien(rows, false));
  Lokal("K");
  bool abgebrochen = false;
  Lauf([&](TRIMImport& g) {
    g.SetOnProgress([&](framework::TVODOveerator& s, const fs::path&, int32_t, int32_t, int32_t,
                        int32_t set_count, const std::string&, bool& abort) {
      // Both counters must show 100, so the abort hits only the first report.
      if (set_count >= 100 && s.FileSetCount() == 100) abort = abgebrochen = true;
    });
  });
  EXPECT_TRUE(abgebrochen);
  EXPECT_THAT(Gruppen(), IsEmpty());
  EXPECT_THAT(Karte(), IsEmpty());
  EXPECT_THAT(testing::FileNames(dir_), ElementsAre("Kategorien_ANWRSchuh.rim"));

  {
    // The lock is held while the run books, so the booking step Warengruppen_Daten_Buchen fails.
    testing::SuiteLock lock(suite.home() / "suite.db");
    const auto mark = Mark();
    Lauf();
    lock.Release();
    // The run's own flush happened under the lock, so the spooled lines are flushed again after
    // the release, before they are read.
    H().FlushLogs(std::chrono::seconds(5));
    EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
                Contains(HasSubstr("Warengruppen_Daten_Buchen")));
  }
  EXPECT_THAT(Gruppen(), IsEmpty());
  EXPECT_THAT(testing::FileNames(dir_), ElementsAre("Kategorien_ANWRSchuh.rim"));
  Lauf();
  // With the lock gone, the same file books all 90 roots and their 90 children.
  EXPECT_EQ(Gruppen().size(), 180u);
  EXPECT_THAT(testing::FileNames(dir_), ElementsAre("Kategorien_ANWRSchuh.ERL"));
}

// Brands are inserted while the file is read, yet a cancel or a lock still leaves none of them and
// keeps the file .rim.
TEST_F(TRIMImportTest, BrandsBookedWhileReadingAreGivenUpOnACancelOrALockedSuite) {
  std::string rows;
  for (int i = 1; i <= 5; ++i) rows += Marke(i, "M" + std::to_string(i), "");
  Schreibe("b_marken.rim", Marken(rows, false));
  Lokal("M");
  // A cancel after three brands were booked: the file's transaction gives them up.
  bool abgebrochen = false;
  Lauf([&](TRIMImport& g) {
    g.SetOnProgress([&](framework::TVODOveerator& s, const fs::path&, int32_t, int32_t, int32_t,
                        int32_t, const std::string&, bool& abort) {
      // The abort comes at the report after the third brand.
      if (s.FileSetCount() == 3) abort = abgebrochen = true;
    });
  });
  EXPECT_TRUE(abgebrochen);
  EXPECT_TRUE(MarkenDerSuite().empty());
  EXPECT_THAT(Karte(), IsEmpty());
  EXPECT_THAT(testing::FileNames(dir_), ElementsAre("b_marken.rim"));

  // A locked suite: the brand file is not booked; a file that is no brand answer is still told
  // apart, since the transaction begins with the first brand.
  Schreibe("a_kategorien.rim", Kategorien(Kategorie(1, 1, -1, "K"), false));
  {
    testing::SuiteLock lock(suite.home() / "suite.db");
    const auto mark = Mark();
    Lauf();
    lock.Release();
    H().FlushLogs(std::chrono::seconds(5));
    const Lines fehler = ErrorLines(host::LogLevel::Error, mark);
    EXPECT_THAT(fehler, Contains(HasSubstr("a_kategorien.rim\" ist keine Antwort auf GetBrands")));
    // The brand file fails in its reading step, Datei_Einlesen, since that is where its brands are
    // booked.
    EXPECT_THAT(fehler, Contains(HasSubstr("Datei_Einlesen")));
  }
  EXPECT_TRUE(MarkenDerSuite().empty());
  EXPECT_THAT(testing::FileNames(dir_), ElementsAre("a_kategorien.rim", "b_marken.rim"));

  Lauf();
  // Once the suite is free, all five brands are booked. The category answer is skipped again and
  // stays.
  EXPECT_EQ(MarkenDerSuite().size(), 5u);
  EXPECT_THAT(testing::FileNames(dir_), ElementsAre("a_kategorien.rim", "b_marken.ERL"));
}

// A failed folder check in a batch run returns 1. It adds one committed export error to list 59,
// under section VODOVE with its number and text, and logs it under TRIMImport.TestData. The
// numbers are 1010 for a missing or empty local folder, 1011 for a blank download folder (spaces
// count as blank) and 1012 for a missing one.
TEST_F(TRIMImportTest, TheFolderCheckBookmarksItsExportErrors) {
  const struct {
    Lines config;
    int number;
    const char* text;
  } cases[] = {
      {{"RIMDATENLOKAL=J", "LOKVERZEICHNIS=/gibt/es/nicht"}, 1010, "Lokales Verzeichnis ungültig"},
      {{"RIMDATENLOKAL=J", "LOKVERZEICHNIS="}, 1010, "Lokales Verzeichnis ungültig"},
      {{"RIMDATENLOKAL=N", "FTPZWISCHEN=  "}, 1011, "Download-Verzeichnis leer"},
      {{"RIMDATENLOKAL=N", "FTPZWISCHEN=/gibt/es/nicht"}, 1012, "Download-Verzeichnis ungültig"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // The configuration is stored as DEMO, the one the batch line selects with -L:demo.
    SetConfig(TRIMImport::Class(), "DEMO", c.config);
    // Errors of earlier cases stay in the list, so only its growth by one is checked.
    const auto vorher = H().Manifest().ExportErrors(59).size();
    const auto mark = Mark();
    EXPECT_EQ(RunBatch({"-IMPORT", "-N:RIMIMPORT", "-L:demo"}), 1);
    const auto fehler = H().Manifest().ExportErrors(59);
    ASSERT_EQ(fehler.size(), vorher + 1);
    EXPECT_EQ(fehler.back().section, "VODOVE");
    EXPECT_EQ(fehler.back().number, c.number);
    EXPECT_EQ(fehler.back().text, c.text);
    EXPECT_TRUE(fehler.back().committed);
    EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
                ElementsAre(AllOf(HasSubstr("TRIMImport.TestData"), HasSubstr(c.text))));
  }
  // No answer file appears in the working directory after the failed checks.
  EXPECT_FALSE(fs::exists("Kategorien_ANWRSchuh.rim"));
}

}  // namespace
}  // namespace vela::generators
