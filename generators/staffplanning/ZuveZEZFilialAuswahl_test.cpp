// The till selection: membership over every procedure, the stream it is stored in (written by
// hand here), and the frame that edits it.
#include "generators/staffplanning/ZuveZEZFilialAuswahl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/ConfigStore.h"
#include "host/Host.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vela::testing::LoggedUnder;

// Writes v as four bytes, low byte first, so U32(2) is 02 00 00 00. The stream comparisons below
// depend on this, because MultiPartStream::Save must produce exactly these bytes.
std::string U32(uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}
// A stream of the given parts, laid out by hand.
std::string Strom(const std::vector<std::string>& teile) {
  // Lays out the part count, then each part's length followed by its bytes. Strom({"RW\n"}) is 01
  // 00 00 00, 03 00 00 00, 'R' 'W' '\n', which is 11 bytes.
  std::string s = U32(static_cast<uint32_t>(teile.size()));
  for (const std::string& t : teile) s += U32(static_cast<uint32_t>(t.size())) + t;
  return s;
}
// A selection's inner stream has two parts: the code line, always closed by "\n", and the list
// text as it stands.
std::string Auswahl(const std::string& code, const std::string& liste) {
  return Strom({code + "\n", liste});
}

// Tills 11 (branch 1, client 1), 21 (branch 2, client 1), 31 (branch 3, client 2), 40 (no
// branch); branch 4 has no till.
std::shared_ptr<ZuveZEZRechnerVerzeichnis> Verzeichnis() {
  // Handed to each selection through SetVerzeichnis, so that membership never reaches the suite's
  // own till list.
  auto v = std::make_shared<ZuveZEZRechnerVerzeichnis>();
  v->rechner[11] = {"Kasse 1", 1, {1, 100}};
  v->rechner[21] = {"Kasse Nord", 2, {1, 100}};
  v->rechner[31] = {"Kasse Wien", 3, {2, 200}};
  // Branch 0 with key (0, 0) is the till without a branch. Under eraMandant it matches only a
  // listed (0, 0).
  v->rechner[40] = {"Lager", 0, {0, 0}};
  // Branch 4 maps to client (2, 200) but no till lies in it, so only an explicit branch argument
  // reaches it.
  v->filial_mandant = {{1, {1, 100}}, {2, {1, 100}}, {3, {2, 200}}, {4, {2, 200}}};
  return v;
}

// The fixture supplies ErrorLines, Mark and Import, which the tests use to check logging and to
// seed suite data.
class ZuveZEZAuswahlTest : public vela::testing::GeneratorFixture {};

TEST_F(ZuveZEZAuswahlTest, MembershipOverEveryProcedure) {
  struct Case {
    TORB_ZuveZEZ_ExpRechAuswahl_Erw vorgehen;
    std::vector<int16_t> filialen;
    std::vector<int32_t> rechner;
    std::vector<TIntPair> mandanten;
    int32_t rnr, filnr;
    bool erwartet;
  };
  // A branch of -1 means the till's own branch. In the case {eraMandant, (2, 200), 11, 4}, till 11
  // lies in branch 1 with client (1, 100), but the given branch 4 maps to (2, 200), so the till
  // counts. Unknown till 99 has no client under eraMandant, yet it passes the blacklists.
  const Case cases[] = {
      {eraUndefined, {}, {}, {}, 11, -1, false},
      {eraUndefined, {1}, {11}, {{1, 100}}, 11, 1, false},
      {eraMandant, {}, {}, {}, 99, -1, true},  // empty list: every till
      {eraMandant, {}, {}, {{2, 200}}, 31, -1, true},
      {eraMandant, {}, {}, {{2, 200}}, 11, -1, false},
      {eraMandant, {}, {}, {{2, 200}}, 11, 4, true},    // the branch given wins over the till's
      {eraMandant, {}, {}, {{2, 200}}, 99, -1, false},  // unknown till: no client
      {eraMandant, {}, {}, {{0, 0}}, 40, -1, true},     // till without branch: the empty key
      {eraFilialWhitelist, {1, 3}, {}, {}, 11, -1, true},
      {eraFilialWhitelist, {1, 3}, {}, {}, 21, -1, false},
      {eraFilialWhitelist, {1, 3}, {}, {}, 21, 3, true},
      {eraFilialWhitelist, {1, 3}, {}, {}, 40, -1, false},  // no branch
      {eraFilialWhitelist, {1, 3}, {}, {}, 99, -1, false},  // unknown till
      {eraFilialWhitelist, {}, {}, {}, 11, -1, false},
      {eraFilialWhitelist, {1}, {}, {}, 11, 70000, false},  // beyond 16 bits
      {eraFilialBlacklist, {1}, {}, {}, 11, -1, false},
      {eraFilialBlacklist, {1}, {}, {}, 21, -1, true},
      {eraFilialBlacklist, {1}, {}, {}, 11, 2, true},
      {eraFilialBlacklist, {1}, {}, {}, 40, -1, true},  // no branch
      {eraFilialBlacklist, {1}, {}, {}, 99, -1, true},  // unknown till
      {eraFilialBlacklist, {}, {}, {}, 11, -1, true},
      {eraRechnerWhitelist, {}, {11, 31}, {}, 31, 1, true},
      {eraRechnerWhitelist, {}, {11, 31}, {}, 21, 2, false},
      {eraRechnerWhitelist, {}, {}, {}, 11, -1, false},
      {eraRechnerWhitelist, {}, {99}, {}, 99, -1, true},  // listed, though the suite lacks it
      {eraRechnerBlacklist, {}, {11, 31}, {}, 31, -1, false},
      {eraRechnerBlacklist, {}, {11, 31}, {}, 21, -1, true},
      {eraRechnerBlacklist, {}, {}, {}, 99, -1, true},  // empty list: every till
  };
  // Each case starts from a fresh selection, so no list leaks from one case into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "procedure " << c.vorgehen << ", till " << c.rnr << ", branch " << c.filnr);
    TORB_ZuveZEZ_Rechnerauswahl a;
    a.SetVerzeichnis(Verzeichnis());
    a.FVorgehen = c.vorgehen;
    a.FFilialListe = c.filialen;
    a.FRNrList = c.rechner;
    a.FMandIDListe = c.mandanten;
    EXPECT_EQ(a.IstEnthalten(c.rnr, c.filnr), c.erwartet);
  }
  // None of these cases is a failure: an unknown till or a till without a branch just answers, and
  // nothing is logged.
  EXPECT_THAT(ErrorLines(), IsEmpty());

  // A branch missing from the branch table: logged, not included.
  TORB_ZuveZEZ_Rechnerauswahl a;
  // Branch 9 is absent from filial_mandant. Under eraMandant this is the one failure here: it logs
  // one Error line and answers false.
  a.SetVerzeichnis(Verzeichnis());
  a.FVorgehen = eraMandant;
  a.FMandIDListe = {{1, 100}};
  EXPECT_FALSE(a.IstEnthalten(11, 9));
  EXPECT_THAT(ErrorLines(host::LogLevel::Error),
              ElementsAre(LoggedUnder("TORB_ZuveZEZ_Rechnerauswahl.IstEnthalten")));
}

TEST_F(ZuveZEZAuswahlTest, AddRechnerTakesKnownTillsSortedOnce) {
  TORB_ZuveZEZ_Rechnerauswahl a;
  a.SetVerzeichnis(Verzeichnis());
  // 99 is dropped because the directory lacks it, and the second 31 is dropped as a repeat. The
  // rest land sorted: 11, 21, 31.
  for (int32_t r : {31, 11, 99, 31, 21}) a.AddRechner(r);
  EXPECT_THAT(a.FRNrList, ElementsAre(11, 21, 31));
}

TEST_F(ZuveZEZAuswahlTest, StreamRoundTripsAndLayout) {
  TORB_ZuveZEZ_ExportRechnerauswahl a;
  a.FAuswahlZeiten.FVorgehen = eraMandant;
  a.FAuswahlZeiten.FMandIDListe = {{1, 100}, {2, 200}};
  a.FAuswahlUmsaetze.FVorgehen = eraFilialBlacklist;
  a.FAuswahlUmsaetze.FFilialListe = {-3, 2, 7};
  host::MultiPartStream m;
  a.ToMlStream(m);
  // FGleicheAuswahl is off, so the outer stream has two parts. Client keys are written as
  // "client-partner" lines and branches as signed numbers, each line ending in "\n".
  EXPECT_EQ(m.Save(), Strom({Auswahl("MA", "1-100\n2-200\n"), Auswahl("FB", "-3\n2\n7\n")}));

  TORB_ZuveZEZ_ExportRechnerauswahl b;
  // The round trip goes through the Base64 configuration text, not just the raw stream.
  ASSERT_TRUE(b.FromText(a.ToText()));
  EXPECT_FALSE(b.FGleicheAuswahl);
  EXPECT_EQ(b.FAuswahlZeiten.FVorgehen, eraMandant);
  EXPECT_EQ(b.FAuswahlZeiten.FMandIDListe, a.FAuswahlZeiten.FMandIDListe);
  EXPECT_EQ(b.FAuswahlUmsaetze.FVorgehen, eraFilialBlacklist);
  EXPECT_EQ(b.FAuswahlUmsaetze.FFilialListe, a.FAuswahlUmsaetze.FFilialListe);

  // One selection for both files: one part; reading it keeps the sales selection as it was.
  a.FGleicheAuswahl = true;
  // The selection is reset to a default one, so only the till list written below reaches the
  // stream.
  a.FAuswahlZeiten = {};
  a.FAuswahlZeiten.FVorgehen = eraRechnerWhitelist;
  // The list holds INT32_MAX and INT32_MIN in descending order. After reading, it comes back
  // ascending (checked below), and both extremes survive.
  a.FAuswahlZeiten.FRNrList = {2147483647, -2147483647 - 1};
  host::MultiPartStream eins;
  a.ToMlStream(eins);
  // With FGleicheAuswahl set, only the working-time selection is written.
  EXPECT_EQ(eins.PartCount(), 1u);
  ASSERT_TRUE(b.FromMlStream(eins));
  EXPECT_TRUE(b.FGleicheAuswahl);
  EXPECT_THAT(b.FAuswahlZeiten.FRNrList, ElementsAre(-2147483647 - 1, 2147483647));
  // A one-part stream does not touch the sales selection, so b still holds the blacklist from the
  // first read.
  EXPECT_EQ(b.FAuswahlUmsaetze.FVorgehen, eraFilialBlacklist);

  // No procedure: an empty line.
  TORB_ZuveZEZ_ExportRechnerauswahl leer;
  host::MultiPartStream l;
  leer.ToMlStream(l);
  // The first four bytes are the part count. It is 2 because a default pair has FGleicheAuswahl
  // off.
  EXPECT_EQ(l.Save().substr(0, 4), U32(2));
  l.SelectPart(0);
  // eraUndefined writes an empty code, so the part is still two parts: a lone "\n" and empty list
  // text.
  EXPECT_EQ(l.Bytes(), Auswahl("", ""));
  EXPECT_THAT(ErrorLines(), IsEmpty());
}

TEST_F(ZuveZEZAuswahlTest, HandWrittenStreams) {
  // What a selection held before each read: a till blacklist of 11.
  auto vorher = [] {
    TORB_ZuveZEZ_ExportRechnerauswahl a;
    a.FAuswahlZeiten.FVorgehen = eraRechnerBlacklist;
    a.FAuswahlZeiten.FRNrList = {11};
    a.FAuswahlUmsaetze = a.FAuswahlZeiten;
    return a;
  };
  struct Case {
    const char* was;
    std::string text;  // configuration text
    bool gelesen;
    TORB_ZuveZEZ_ExpRechAuswahl_Erw zeiten;
    std::vector<int32_t> rechner;  // of the working-time selection
    bool gleich;
  };
  // The list mixes "\r\n" with "\n" and repeats 11. Reading accepts it and yields 11, 21, 31.
  const std::string unsortiert = Auswahl("RW", "31\r\n11\n21\n11\n");
  // Every refused case expects the prior state to remain: blacklist {11}, FGleicheAuswahl off.
  // "second part bad" shows all or nothing, since the good first part is not taken either.
  // "truncated" cuts the raw bytes after 12 bytes, inside the inner part, before the text is
  // built. "client key without partner" lacks the "-partner" half.
  const Case cases[] = {
      {"unsorted list, one part",
       host::StreamToText(Strom({unsortiert})),
       true,
       eraRechnerWhitelist,
       {11, 21, 31},
       true},
      {"unknown code keeps the lists",
       host::StreamToText(Strom({Auswahl("XX", "5\n")})),
       true,
       eraUndefined,
       {11},
       true},
      {"three parts",
       host::StreamToText(Strom({unsortiert, unsortiert, unsortiert})),
       false,
       eraRechnerBlacklist,
       {11},
       false},
      {"inner stream of three parts",
       host::StreamToText(Strom({Strom({"RW\n", "1\n", ""})})),
       false,
       eraRechnerBlacklist,
       {11},
       false},
      {"second part bad",
       host::StreamToText(Strom({unsortiert, Auswahl("RW", "12x\n")})),
       false,
       eraRechnerBlacklist,
       {11},
       false},
      {"branch beyond 16 bits",
       host::StreamToText(Strom({Auswahl("FW", "40000\n")})),
       false,
       eraRechnerBlacklist,
       {11},
       false},
      {"client key without partner",
       host::StreamToText(Strom({Auswahl("MA", "1\n")})),
       false,
       eraRechnerBlacklist,
       {11},
       false},
      {"truncated",
       host::StreamToText(Strom({unsortiert}).substr(0, 12)),
       false,
       eraRechnerBlacklist,
       {11},
       false},
      {"not Base64", "@@@ kein Base64 @@@", false, eraRechnerBlacklist, {11}, false},
      {"garbage bytes",
       host::StreamToText("\xff\xff\xff\xff garbage"),
       false,
       eraRechnerBlacklist,
       {11},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.was);
    // The mark limits ErrorLines to what this case logs.
    const auto mark = Mark();
    TORB_ZuveZEZ_ExportRechnerauswahl a = vorher();
    EXPECT_EQ(a.FromText(c.text), c.gelesen);
    EXPECT_EQ(a.FAuswahlZeiten.FVorgehen, c.zeiten);
    EXPECT_EQ(a.FAuswahlZeiten.FRNrList, c.rechner);
    EXPECT_EQ(a.FGleicheAuswahl, c.gleich);
    // The sales list stays {11} in every case. Successes here are one-part streams, and failures
    // change nothing.
    EXPECT_EQ(a.FAuswahlUmsaetze.FRNrList, std::vector<int32_t>{11});
    if (c.gelesen) {
      EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark), IsEmpty());
    } else {
      // Exactly one Error line, under the pair's name, even for text that is not Base64.
      EXPECT_THAT(ErrorLines(host::LogLevel::Error, mark),
                  ElementsAre(LoggedUnder("TORB_ZuveZEZ_ExportRechnerauswahl.FromMlStream")));
    }
  }
}

TEST_F(ZuveZEZAuswahlTest, FrameShowsAndRebuildsTheSelection) {
  // Seeds the suite with two clients, two branches and three tills. Till 40 has no branch.
  Import(R"({"clients":[{"client_no":1,"partner_no":100,"code":"01","name":"Eins"},
                        {"client_no":2,"partner_no":200,"code":"02","name":"Zwei"}],
             "branches":[{"branch_no":1,"name":"Mitte","client_no":1},
                         {"branch_no":2,"name":"Nord","client_no":2}],
             "tills":[{"till_no":11,"name":"Kasse 1","branch_no":1},
                      {"till_no":21,"name":"Kasse Nord","branch_no":2},
                      {"till_no":40,"name":"Lager"}]})");
  platform::TPanel host_panel(nullptr, "p");
  TORB_ZuveZEZ_FilialAuswahlFrame f(&host_panel, "frame");
  // eraUndefined is not an item; the five items are the procedures 1 to 5.
  EXPECT_THAT(f.cmbVorgehen.Items(), ::testing::SizeIs(5));

  TORB_ZuveZEZ_Rechnerauswahl a;
  a.FVorgehen = eraRechnerBlacklist;
  a.FRNrList = {21};
  f.Rechnerauswahl_2_View(a);
  // eraRechnerBlacklist, value 5, is shown at index 4, its value − 1.
  EXPECT_EQ(f.cmbVorgehen.ItemIndex(), 4);
  EXPECT_EQ(f.pgcVorgehen.ActivePageIndex(), 0);
  ASSERT_EQ(f.RechnerAuswahlView.clbRechner.Count(), 3u);
  // The label pads the till number to four digits and adds the name and branch. Tills are listed
  // as 11, 21, 40, so 21 is item 1.
  EXPECT_EQ(f.RechnerAuswahlView.clbRechner.Items()[1], "0021 Kasse Nord (Filiale 2)");
  EXPECT_TRUE(f.RechnerAuswahlView.clbRechner.Checked(1));

  // The user picks the branch whitelist and checks branch 2: the till list goes.
  f.cmbVorgehen.Dispatch("select", 1);
  EXPECT_EQ(f.pgcVorgehen.ActivePageIndex(), 1);
  f.FilialAuswahlView.clbFilialen.SetChecked(1, true);
  f.View_2_Rechnerauswahl(a);
  EXPECT_EQ(a.FVorgehen, eraFilialWhitelist);
  EXPECT_THAT(a.FFilialListe, ElementsAre(2));
  // Rebuilding keeps only the chosen procedure's list, so the earlier till list is emptied.
  EXPECT_THAT(a.FRNrList, IsEmpty());

  // Clients, in the order of the view, sorted.
  f.cmbVorgehen.Dispatch("select", 0);
  EXPECT_EQ(f.pgcVorgehen.ActivePageIndex(), 2);
  f.MandantenAuswahlView.clbMandanten.SetChecked(1, true);
  f.MandantenAuswahlView.clbMandanten.SetChecked(0, true);
  f.View_2_Rechnerauswahl(a);
  EXPECT_EQ(a.FVorgehen, eraMandant);
  EXPECT_EQ(a.FMandIDListe, (std::vector<TIntPair>{{1, 100}, {2, 200}}));

  // No procedure chosen: undefined, and the page stays.
  TORB_ZuveZEZ_Rechnerauswahl leer;
  // An undefined selection clears the combo to -1 and leaves the last page showing.
  f.Rechnerauswahl_2_View(leer);
  EXPECT_EQ(f.cmbVorgehen.ItemIndex(), -1);
  EXPECT_EQ(f.pgcVorgehen.ActivePageIndex(), 2);
  f.View_2_Rechnerauswahl(a);
  EXPECT_EQ(a.FVorgehen, eraUndefined);
  EXPECT_THAT(a.FMandIDListe, IsEmpty());
  EXPECT_THAT(ErrorLines(), IsEmpty());
}

}  // namespace
}  // namespace vela::generators
