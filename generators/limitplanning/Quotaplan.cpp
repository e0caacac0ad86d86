/*
 * Builds the limit-planning workbook. Settings are loaded into members: export path, season,
 * branch choice, plan groups, log and extrapolation. Loading a season also derives the two
 * periods. Verarbeiten_Start clears the previous result and sets the progress total. Verarbeiten
 * checks the settings, hands them to the data module FDM, lets it calculate while reporting
 * progress through Artikel_Gelesen, and then fills a "Limitplanung" sheet and one "Analyse" sheet
 * per plan group before saving under a new name. Verarbeiten_Ende cleans up only when the run was
 * not aborted.
 */
#include "generators/limitplanning/Quotaplan.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "host/SafeFile.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

// The plan sheet's name, also used by Uebergebe_Wert to find the sheet again.
constexpr const char* kLimitplanung = "Limitplanung";
// The prefix of each analysis sheet name. Laenge_WG_Bezeichnung_Anpassen counts its 8 characters.
constexpr const char* kAnalyse = "Analyse ";

// The planning workbook's layout. "Limitplanung": labels in column A, one column per plan group
// from C to L, used range A1:L37. The analysis sheets: titles in row 8, a supplier per row from 9
// to the group position's last row, used range A1:G58.
constexpr int kLimitplanungSpalten = 12, kLimitplanungZeilen = 37;
// The column and row counts given to AddSheet; Uebergebe_Wert_Pruefung compares cells against the
// resulting used range.
constexpr int kAnalyseSpalten = 7, kAnalyseZeilen = 58;
// The last row of the supplier analysis per group position (the same for all ten).
constexpr int kLiefAnalyseLetzteZeile[10] = {58, 58, 58, 58, 58, 58, 58, 58, 58, 58};
// TesteVerarbeitung rejects more groups than this, and kLiefAnalyseLetzteZeile has this many
// entries.
constexpr int kMaxWarengruppen = 10;

constexpr const char* kGeld = "#,##0.00";
constexpr const char* kAnteil = "0.00%";
constexpr const char* kKalkulation = "0.000";
constexpr const char* kAnzahl = "0";

// A fixed label at a 1-based column and row.
struct Beschriftung {
  int spalte, zeile;
  const char* text;
};
constexpr Beschriftung kLimitplanungTexte[] = {
    {1, 1, "Mandant"},
    {1, 2, "Saison"},
    {5, 2, "Stand"},
    {1, 4, "Ist-Umsatz Vorjahr"},
    {7, 4, "Ist-Umsatz Vorjahr"},
    {1, 6, "Saisonanteil"},
    {1, 8, "Warengruppe"},
    {1, 10, "Umsatz Ist-Vorjahressaison"},
    {1, 12, "Umsatzanteil"},
    {1, 14, "Anteil Standardware"},
    {1, 16, "Preisveränderung Vorjahressaison"},
    {1, 18, "Preisveränderung in %"},
    {1, 20, "EK-Wert Zugang"},
    {1, 21, "SVK-Wert Zugang"},
    {1, 23, "Kalkulation"},
    {1, 27, "Lagerbestandsveränderung (LBV)"},
    {1, 30, "Vororderlimit (VOL)"},
    {1, 34, "Durchschnitts-VK"},
    {1, 37, "Sortimentsgröße"},
};
// The number format of each figure row of the plan-group columns.
constexpr std::pair<int, const char*> kZeilenFormate[] = {
    {10, kGeld}, {12, kAnteil},      {14, kGeld},   {16, kGeld},   {18, kAnteil}, {20, kGeld},
    {21, kGeld}, {23, kKalkulation}, {27, kAnteil}, {30, kAnteil}, {34, kGeld},   {37, kAnzahl},
};
constexpr Beschriftung kAnalyseTexte[] = {
    {1, 1, "Lieferantenanalyse"},   {2, 8, "Lieferant (KurzNr)"}, {3, 8, "Umsatz Menge"},
    {4, 8, "Umsatz Brutto"},        {5, 8, "Bestand Menge"},      {6, 8, "Bruttogewinn %"},
    {7, 8, "Durchschn. EK Zugang"},
};
// Indexed by the column number, so entries 0 to 2 are never read. Columns C to G get count, money,
// count, money and money formats.
constexpr const char* kAnalyseFormate[] = {nullptr, nullptr, nullptr, kAnzahl,
                                           kGeld,   kAnzahl, kGeld,   kGeld};

// A season "type year" as stored; empty for no season.
std::string SaisonText(const TVELA_Saison& s) {
  // A season that was never set stays "" rather than " 0".
  if (s.Typ.empty() && s.Jahr == 0) return {};
  return s.Typ + " " + platform::FormatInt(s.Jahr);
}

// A missing key takes the default season. Otherwise TdmQuotaplan parses the type and the year. A
// value passes validation when it is blank or both parts parse.
framework::SettingRule<TVELA_Saison> SaisonRegel() {
  return {"season \"type year\"",
          [](std::optional<std::string_view> v, const TVELA_Saison& d, TVELA_Saison& m) {
            if (!v) {
              m = d;
              return;
            }
            m.Typ = TdmQuotaplan::Saison_Kurztyp_Get(*v);
            m.Jahr = TdmQuotaplan::Saison_Jahr_Get(*v);
          },
          [](const TVELA_Saison& m) { return SaisonText(m); },
          [](std::string_view v) {
            return platform::Trim(v).empty() || (!TdmQuotaplan::Saison_Kurztyp_Get(v).empty() &&
                                                 TdmQuotaplan::Saison_Jahr_Get(v) != 0);
          }};
}

// Exactly "ALLEFILS" is every branch; anything else (a missing key too) selected branches.
framework::SettingRule<TVELA_Quotaplan_FilialenWahl> FilialWahlRegel() {
  return {"ALLEFILS/SELFILS",
          [](std::optional<std::string_view> v, const TVELA_Quotaplan_FilialenWahl&,
             TVELA_Quotaplan_FilialenWahl& m) {
            // Only the exact text counts, so "allefils" selects branches.
            m = v && *v == "ALLEFILS" ? elfwAlleFilialen : elfwSelektierteFilialen;
          },
          [](const TVELA_Quotaplan_FilialenWahl& m) {
            return std::string(m == elfwAlleFilialen ? "ALLEFILS" : "SELFILS");
          },
          [](std::string_view v) { return v == "ALLEFILS" || v == "SELFILS"; }};
}

// Splits at each separator, keeping empty entries: "1||2" gives "1", "", "2". An empty value gives
// no entries, and text without a separator gives one entry.
std::vector<std::string> Teile(std::string_view v, char trenner) {
  std::vector<std::string> out;
  if (v.empty()) return out;
  while (true) {
    const size_t at = v.find(trenner);
    out.emplace_back(v.substr(0, at));
    if (at == std::string_view::npos) break;
    v.remove_prefix(at + 1);
  }
  return out;
}

// Joins entries with the separator, the reverse of Teile for entries that do not hold it.
std::string Verbinde(const std::vector<std::string>& teile, char trenner) {
  std::string out;
  for (size_t i = 0; i < teile.size(); ++i) {
    if (i) out += trenner;
    out += teile[i];
  }
  return out;
}

// A list stored in one line, its entries joined with the separator.
framework::SettingRule<std::vector<std::string>> ListeRegel(std::string name, char trenner,
                                                            bool nur_zahlen) {
  return {std::move(name),
          [trenner](std::optional<std::string_view> v, const std::vector<std::string>& d,
                    std::vector<std::string>& m) { m = v ? Teile(*v, trenner) : d; },
          [trenner](const std::vector<std::string>& m) { return Verbinde(m, trenner); },
          [trenner, nur_zahlen](std::string_view v) {
            // For numeric lists each entry must parse as an integer from 0 to 32767. An empty
            // value passes because it has no entries.
            if (!nur_zahlen) return true;
            for (const std::string& t : Teile(v, trenner)) {
              const std::optional<int64_t> n = platform::TryParseInt(t);
              if (!n || *n < 0 || *n > INT16_MAX) return false;
            }
            return true;
          }};
}

// Column letters ("C", "AA") as a number; 0 when they are none.
int SpalteAusBuchstaben(std::string_view s) {
  // Converts letters in base 26 with A as 1: "C" is 3, "L" is 12 and "AA" is 26·1+1 = 27.
  int n = 0;
  for (char c : s) {
    c = platform::AsciiUpper(c);
    // Any non-letter gives 0. The bound stops n from overflowing on a long string of letters.
    if (c < 'A' || c > 'Z' || n > 16384) return 0;
    n = n * 26 + (c - 'A' + 1);
  }
  return n;
}

void Meldung(const std::string& text, std::string_view operation) {
  // Every report in this file goes out as "STANDARD" 991 with its operation name.
  host::Current().Msgs().Show("STANDARD", 991, text, operation);
}

}  // namespace

const framework::TVODOveeratorClass& TQuotaplan::Class() {
  // Created once. The factory builds a TQuotaplan of this class, and the class is registered with
  // kind 35.
  static const framework::TVODOveeratorClass cls{
      .name = "TQuotaplan",
      .create = [] { return std::make_unique<TQuotaplan>(Class()); },
      .kind = 35,
      .settings_binding = &Einstellungen(),
  };
  return cls;
}

TQuotaplan::TQuotaplan(const framework::TVODOveeratorClass& cls) : TVODOveerator(cls) {}
TQuotaplan::~TQuotaplan() = default;

// ---- settings ----

const framework::SettingsBinding<TQuotaplan>& TQuotaplan::Einstellungen() {
  using namespace framework::settings;
  using Q = TQuotaplan;
  // Built once. Each row binds a key to a member with its rule and default. FILIALE holds numbers
  // joined by '|', and WARENGRUPPEN holds free text joined by '#'.
  static const auto b =
      framework::SettingsBinding<Q>()
          .Row("EXPORTPFAD", &Q::FExportpfad, Text(), std::string())
          .Row("SAISON", &Q::FSaison, SaisonRegel(), TVELA_Saison{})
          .Row("FILIALWAHL", &Q::FFilialenWahl, FilialWahlRegel(), elfwSelektierteFilialen)
          .Row("FILIALE", &Q::FFilialen, ListeRegel("branch numbers joined by |", '|', true),
               std::vector<std::string>{})
          .Row("WARENGRUPPEN", &Q::FWarengruppen, ListeRegel("plan groups joined by #", '#', false),
               std::vector<std::string>{})
          .Row("LOGSCHREIBEN", &Q::FLogSchreiben, IsJ(), false)
          .Row("LOGPFAD", &Q::FLogPfad, Text(), std::string())
          .Row("HOCHRECHNUNG", &Q::FHochrechnung, IsJ(), false);
  return b;
}

void TQuotaplan::Config_Load(std::string_view config_name) {
  // The base class loads strConfig first, and only then are the members read from it.
  TVODOveerator::Config_Load(config_name);
  Guarded("TQuotaplan.Config2Properties", [&] {
    Einstellungen().Read(*this, strConfig);
    // The periods are derived only when a season is set. Without one they keep their previous
    // values.
    if (!FSaison.Typ.empty() || FSaison.Jahr != 0)
      Zeitraeume_Einstellen(FSaison, FZRLimitplanung, FZRLiefAnalyse);
  });
}

void TQuotaplan::Config_Save(std::string_view config_name) {
  // The members are written into strConfig before the base class saves it, so the save holds the
  // current settings.
  Guarded("TQuotaplan.Properties2Config", [&] { Einstellungen().Write(*this, strConfig); });
  TVODOveerator::Config_Save(config_name);
}

void TQuotaplan::Zeitraeume_Einstellen(const TVELA_Saison& saison, TVELA_Zeitraum& limitplanung,
                                       TVELA_Zeitraum& lief_analyse) {
  // Example for H/W 2024: plan period 2023-09-01 to the end of February 2024, supplier period
  // 2023-05-01 to that same end date.
  const year a{saison.Jahr};
  if (saison.Typ == "H/W") {
    limitplanung = {Datum{a - years{1}, September, 1d}, quotaplan::Monatsende(a, February)};
    lief_analyse = {Datum{a - years{1}, May, 1d}, quotaplan::Monatsende(a, February)};
  } else if (saison.Typ == "F/S") {
    limitplanung = {Datum{a - years{1}, March, 1d}, Datum{a - years{1}, August, 31d}};
    lief_analyse = {Datum{a - years{2}, November, 1d}, Datum{a - years{1}, August, 31d}};
  }
}

std::string TQuotaplan::Laenge_WG_Bezeichnung_Anpassen(std::string_view name) {
  // 31 − 10 = 21 characters, so "Analyse " (8) plus a shortened name stays within 31.
  constexpr size_t kMax = 31 - std::max(8, 10);
  size_t zeichen = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    // UTF-8 continuation bytes are not counted, so a multi-byte letter counts once and is never
    // split. A 25-letter name is cut to its first 21 characters.
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    if (zeichen++ == kMax) return std::string(name.substr(0, i));
  }
  return std::string(name);
}

// ---- checks ----

bool TQuotaplan::TesteVerarbeitung() {
  return Guarded(
      "TQuotaplan.TesteVerarbeitung",
      [&] {
        host::Files& files = host::Current().FileSys();
        // The trimmed path is checked here, and the save uses the same trimmed path.
        const std::string pfad(platform::Trim(FExportpfad));
        if (pfad.empty()) {
          Meldung("Es ist kein Exportpfad angegeben!", "TQuotaplan.TesteVerarbeitung.3");
          return false;
        }
        std::error_code ec;
        if (!fs::is_directory(pfad, ec)) {
          Meldung("Der angegebene Pfad " + pfad + " existiert nicht.",
                  "TQuotaplan.TesteVerarbeitung.4");
          return false;
        }
        // The workbook can be written there: a test file made and removed again.
        try {
          host::SafeFile probe(files, fs::path(pfad) / "Quotaplan.xlsx");
          probe.Discard();
        } catch (const host::FileError& e) {
          Meldung(std::string("Die Arbeitsmappe kann nicht geschrieben werden: ") + e.what(),
                  "TQuotaplan.TesteVerarbeitung.2");
          return false;
        }
        // A season needs both a type and a year.
        if (platform::Trim(FSaison.Typ).empty() || FSaison.Jahr == 0) {
          Meldung("Es ist keine Saison angegeben!", "TQuotaplan.TesteVerarbeitung.5");
          return false;
        }
        if (FWarengruppen.size() > kMaxWarengruppen) {
          Meldung("Es sind mehr als 10 Warengruppen selektiert.", "TQuotaplan.TesteVerarbeitung.6");
          return false;
        }
        // The branch list must hold at least one entry, whichever branch choice is set.
        if (FFilialen.empty()) {
          Meldung("Es ist keine Filiale selektiert.", "TQuotaplan.TesteVerarbeitung.7");
          return false;
        }
        if (FLogSchreiben) {
          const std::string log(platform::Trim(FLogPfad));
          if (log.empty()) {
            Meldung("Es ist kein Pfad für die Log-Datei gesetzt!",
                    "TQuotaplan.TesteVerarbeitung.8");
            return false;
          }
          // A bare file name has no parent, so the current folder is checked instead.
          const fs::path ordner = fs::path(log).parent_path();
          if (!fs::is_directory(ordner.empty() ? fs::path(".") : ordner, ec)) {
            Meldung("Es ist kein Pfad für die Log-Datei gesetzt!",
                    "TQuotaplan.TesteVerarbeitung.9");
            return false;
          }
        }
        return true;
      },
      false);
}

// ---- run ----

void TQuotaplan::FilesClear() {
  // Each run saves a new workbook under a name of its own; nothing of an earlier run is removed.
}

// The base class starts first. Clearing the workbook and the result path means a run that stops
// early leaves no stale result, and the article count becomes the progress total.
void TQuotaplan::Verarbeiten_Start() {
  TVODOveerator::Verarbeiten_Start();
  FArbeitsmappe.reset();
  FErgebnisdatei.clear();
  FFileCount = FDM.Anzahl_Artikel_Berechnen();
  DoProgress();
}

// Called by FDM for each article. Abort is checked before and after the progress update, so a
// cancel given during DoProgress stops the calculation.
void TQuotaplan::Artikel_Gelesen(int32_t position, bool& aborted) {
  if (Abort()) {
    aborted = true;
    return;
  }
  FCurFileCount = position;
  DoProgress();
  aborted = Abort();
}

void TQuotaplan::Verarbeiten() {
  Guarded("TQuotaplan.Verarbeiten", [&] {
    // Failed checks have already shown their message.
    if (!TesteVerarbeitung() || Abort()) return;
    FDM.Werte_Initialisieren();
    FDM.PlanSaison_Set(FSaison);
    FDM.VorjahresZeitraum_Limitplanung_Set(FZRLimitplanung);
    FDM.VorjahresZeitraum_LiefAnalyse_Set(FZRLiefAnalyse);
    // Choosing all branches passes the single branch "0" instead of the list.
    FDM.PlanFilialen_Set(FFilialenWahl == elfwAlleFilialen ? std::vector<std::string>{"0"}
                                                           : FFilialen);
    FDM.PlanWG_Set(&FWarengruppen);
    FDM.SetLogSchreiben(FLogSchreiben);
    FDM.SetLogPfad(std::string(platform::Trim(FLogPfad)));
    FDM.SetExtrapolation(FHochrechnung);
    // The callback through which FDM reports progress to Artikel_Gelesen.
    FDM.SetOnArtikelGelesen([this](int32_t p, bool& a) { Artikel_Gelesen(p, a); });

    SetCurrentFile("Berechne Daten...");
    // A calculation that failed (logged) leaves no workbook; a cancelled one still saves one.
    if (!FDM.Plandaten_Berechnen() && !FDM.Abgebrochen()) return;
    if (FDM.Abgebrochen()) {
      host::Current().Errors().Add(host::LogLevel::Warning, "TQuotaplan.Verarbeiten", "",
                                   "Der Lauf wurde abgebrochen: die Zahlen der Arbeitsmappe und "
                                   "der Log-Datei sind unvollständig.");
    }
    // A failure in the output step is logged on its own, and the workbook is still built.
    Guarded("TdmQuotaplan.Plandaten_Ausgeben", [&] { FDM.Plandaten_Ausgeben(); });

    SetCurrentFile("Exportiere Daten an EXCEL...");
    DoProgress();
    // The plan sheet must exist before any values are passed; the analysis sheets are created
    // while their values are passed.
    Arbeitsmappe_Anlegen();
    Quotaplan_Werte_Nach_EXCEL_Uebergeben();
    Quotaplan_Tabelle_Speichern_Oeffnen();
  });
}

void TQuotaplan::Verarbeiten_Ende() {
  // The workbook of a cancelled run stays: it holds what was summed, marked as incomplete.
  Guarded("TQuotaplan.Verarbeiten_Ende", [&] {
    if (!FAbort) AufraeumenNachVerarbeitung();
  });
}

// ---- the workbook ----

void TQuotaplan::Arbeitsmappe_Anlegen() {
  // A new workbook each run, replacing any earlier one.
  FArbeitsmappe = std::make_unique<platform::Workbook>();
  platform::Workbook::Sheet* s =
      FArbeitsmappe->AddSheet(kLimitplanung, kLimitplanungSpalten, kLimitplanungZeilen);
  for (const Beschriftung& b : kLimitplanungTexte) s->SetText(b.spalte, b.zeile, b.text);
  s->SetColumnWidth(1, 32);
  // Columns C to L, one per plan group, get a width and the format of each figure row.
  for (int spalte = 3; spalte <= kLimitplanungSpalten; ++spalte) {
    s->SetColumnWidth(spalte, 14);
    for (const auto& [zeile, format] : kZeilenFormate) s->SetFormat(spalte, zeile, format);
  }
  // C4 and H4 hold the previous year's revenue, and C6 the season share.
  s->SetFormat(3, 4, kGeld);
  s->SetFormat(8, 4, kGeld);
  s->SetFormat(3, 6, kAnteil);
  // E1 carries the incomplete note on a cancelled run.
  if (FDM.Abgebrochen()) s->SetText(5, 1, "Unvollständig: der Lauf wurde abgebrochen.");
}

void TQuotaplan::Uebergebe_Wert(std::string_view sheet, std::variant<int, std::string> column,
                                int row, const Wert& value) {
  Guarded("TQuotaplan.Uebergebe_Wert", [&] {
    // Column letters become a number first: "H" is 8.
    const int spalte = std::holds_alternative<int>(column)
                           ? std::get<int>(column)
                           : SpalteAusBuchstaben(std::get<std::string>(column));
    // Reports an unknown sheet, or a cell past the sheet's used range, as 991.
    Uebergebe_Wert_Pruefung(sheet, spalte, row);
    // The value is written only when the workbook and the named sheet exist.
    platform::Workbook::Sheet* s = FArbeitsmappe ? FArbeitsmappe->Find(sheet) : nullptr;
    if (!s) return;
    // Strings become text cells, and everything else a number.
    if (const auto* t = std::get_if<std::string>(&value)) {
      s->SetText(spalte, row, *t);
    } else {
      s->SetNumber(spalte, row, std::get<double>(value));
    }
  });
}

bool TQuotaplan::Uebergebe_Wert_Pruefung(std::string_view sheet, int column, int row) {
  const platform::Workbook::Sheet* s = FArbeitsmappe ? FArbeitsmappe->Find(sheet) : nullptr;
  if (!s) {
    Meldung("Übergabe in unzulässiges Worksheet " + std::string(sheet),
            "TQuotaplan.Uebergebe_Wert_Pruefung.1");
    return false;
  }
  // The limits come from the counts given to AddSheet: for example, column 13 on "Limitplanung"
  // (12 columns) is reported.
  if (column > s->UsedColumns() || row > s->UsedRows()) {
    Meldung(
        "Übergabe in unzulässige Zelle " + platform::FormatInt(column) + platform::FormatInt(row),
        "TQuotaplan.Uebergebe_Wert_Pruefung.2");
    return false;
  }
  return true;
}

void TQuotaplan::Quotaplan_Werte_Nach_EXCEL_Uebergeben() {
  Uebergebe_Limitplanung_Mandant();
  Uebergebe_Limitplanung_Ist_Umsatz_Vorjahr();
  Uebergebe_Limitplanung_Saison();
  Uebergebe_Limitplanung_Warengruppen_Informationen();
  Uebergebe_LiefAnalyse_Lieferantenbewertung();
}

void TQuotaplan::Uebergebe_Limitplanung_Mandant() {
  Guarded("TQuotaplan.Uebergebe_Limitplanung_Mandant", [&] {
    auto rd = host::Current().Data().Clients();
    rd->Open();
    // The client of the context's client number; when none is found, C1 stays empty.
    if (rd->Find({static_cast<int64_t>(host::Current().Context().ClientNo())}))
      Uebergebe_Wert(kLimitplanung, std::string("C"), 1, rd->Current().name);
  });
}

void TQuotaplan::Uebergebe_Limitplanung_Ist_Umsatz_Vorjahr() {
  Guarded("TQuotaplan.Uebergebe_Limitplanung_Ist_Umsatz_Vorjahr", [&] {
    // The same figure appears twice, beside the labels in A4 and G4.
    Uebergebe_Wert(kLimitplanung, std::string("C"), 4, FDM.Plandaten().Umsatz_IstVorjahr);
    Uebergebe_Wert(kLimitplanung, std::string("H"), 4, FDM.Plandaten().Umsatz_IstVorjahr);
  });
}

void TQuotaplan::Uebergebe_Limitplanung_Saison() {
  Guarded("TQuotaplan.Uebergebe_Limitplanung_Saison", [&] {
    auto rd = host::Current().Data().Seasons();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Season& s = rd->Current();
      // The first season with the same type and year is used.
      if (s.type != FSaison.Typ || s.year != FSaison.Jahr) continue;
      Uebergebe_Wert(kLimitplanung, std::string("C"), 2,
                     s.description + " " + platform::FormatInt(s.year));
      // F2 sits beside the "Stand" label in E2.
      Uebergebe_Wert(kLimitplanung, std::string("F"), 2,
                     platform::FormatLocal(host::Current().Context().Data().short_date_format));
      Uebergebe_Wert(kLimitplanung, std::string("C"), 6, FDM.Plandaten().Saisonanteil);
      return;
    }
    // Reached only when no season matched.
    Meldung("Saison in Saisonliste nicht gefunden!", "TQuotaplan.Uebergebe_Limitplanung_Saison");
  });
}

void TQuotaplan::Uebergebe_Limitplanung_Warengruppen_Informationen() {
  Guarded("TQuotaplan.Uebergebe_Limitplanung_Warengruppen_Informationen", [&] {
    const auto& wg = FDM.Plandaten().WG_Daten;
    for (size_t i = 0; i < wg.size(); ++i) {
      const TVELA_Quotaplan_WG_Daten_Rec& w = wg[i];
      // Group position i goes to column i + 3, so the first group is in C and the tenth in L (12).
      const int c = static_cast<int>(i) + 3;
      Uebergebe_Wert(kLimitplanung, c, 8,
                     Laenge_WG_Bezeichnung_Anpassen(platform::Trim(w.Bezeichnung)));
      Uebergebe_Wert(kLimitplanung, c, 10, w.Umsatz_IstVorjahresSaison);
      Uebergebe_Wert(kLimitplanung, c, 12, w.Umsatzanteil);
      Uebergebe_Wert(kLimitplanung, c, 14, w.Anteil_Standardware);
      Uebergebe_Wert(kLimitplanung, c, 16, w.PreisAend_Vorjahressaison);
      Uebergebe_Wert(kLimitplanung, c, 18, w.PreisAend_Vorjahressaison_Prozent);
      Uebergebe_Wert(kLimitplanung, c, 20, w.EK_Spalte_Zugang_Vorjahressaison);
      Uebergebe_Wert(kLimitplanung, c, 21, w.SVK_Spalte_Zugang_Vorjahressaison);
      Uebergebe_Wert(kLimitplanung, c, 23, w.Kalkulation);
      // LBV and VOL arrive as percent numbers and are divided by 100 for the 0.00% format: 12.5
      // becomes 0.125, shown as 12.50%.
      Uebergebe_Wert(kLimitplanung, c, 27, w.LBV / 100);
      Uebergebe_Wert(kLimitplanung, c, 30, w.VOL / 100);
      Uebergebe_Wert(kLimitplanung, c, 34, w.DVK_Spalte_Umsatz);
      Uebergebe_Wert(kLimitplanung, c, 37, static_cast<double>(w.SG));
    }
  });
}

void TQuotaplan::Uebergebe_LiefAnalyse_Lieferantenbewertung() {
  Guarded("TQuotaplan.Uebergebe_LiefAnalyse_Lieferantenbewertung", [&] {
    const auto& wg = FDM.Plandaten().WG_Daten;
    // At most ten group positions, one analysis sheet each.
    for (size_t i = 0; i < wg.size() && i < std::size(kLiefAnalyseLetzteZeile); ++i) {
      const std::string name =
          kAnalyse + Laenge_WG_Bezeichnung_Anpassen(platform::Trim(wg[i].Bezeichnung));
      // The sheet of the group position; a name the workbook cannot take (another group's name in
      // other case, a character a sheet name must not hold) leaves it out, and every value meant
      // for it is reported.
      if (platform::Workbook::Sheet* s =
              FArbeitsmappe->AddSheet(name, kAnalyseSpalten, kAnalyseZeilen)) {
        for (const Beschriftung& b : kAnalyseTexte) s->SetText(b.spalte, b.zeile, b.text);
        // A2 holds the group's full trimmed name; only the sheet name is shortened.
        s->SetText(1, 2, std::string(platform::Trim(wg[i].Bezeichnung)));
        s->SetColumnWidth(2, 40);
        for (int z = 9; z <= kAnalyseZeilen; ++z) {
          // Rows 9 to 58 of columns C to G get the per-column formats.
          for (int c = 3; c <= kAnalyseSpalten; ++c) s->SetFormat(c, z, kAnalyseFormate[c]);
        }
      }
      const auto& lief = wg[i].Lief_Daten;
      for (size_t j = 0; j < lief.size(); ++j) {
        // The row follows the supplier's position in the list, so a skipped supplier leaves its
        // row empty.
        const int zeile = static_cast<int>(j) + 9;
        const TVELA_Quotaplan_Lief_Daten_Rec& l = lief[j];
        // Suppliers from the 51st on (row 59 and beyond) and suppliers with a gross revenue within
        // 0.005 of zero are left out.
        if (zeile > kLiefAnalyseLetzteZeile[i] || std::abs(l.Umsatz_Brutto) <= 0.005) continue;
        std::string kurz = l.KurzNr;
        // Short numbers are zero-padded to 4 digits: "7" becomes "0007". Longer numbers stay as
        // they are.
        if (kurz.size() < 4) kurz.insert(0, 4 - kurz.size(), '0');
        Uebergebe_Wert(name, std::string("B"), zeile,
                       std::string(platform::Trim(l.Name + " (" + kurz + ")")));
        Uebergebe_Wert(name, std::string("C"), zeile, static_cast<double>(l.Umsatz_Menge));
        Uebergebe_Wert(name, std::string("D"), zeile, l.Umsatz_Brutto);
        Uebergebe_Wert(name, std::string("E"), zeile, static_cast<double>(l.Bestand_Menge));
        Uebergebe_Wert(name, std::string("F"), zeile, l.BG_Prozent);
        Uebergebe_Wert(name, std::string("G"), zeile, l.Zugang_DEK);
      }
    }
  });
}

void TQuotaplan::Quotaplan_Tabelle_Speichern_Oeffnen() {
  Guarded("TQuotaplan.Quotaplan_Tabelle_Speichern_Oeffnen", [&] {
    // The file name comes from the season through TdmQuotaplan, with ".xlsx" added.
    const fs::path ziel = fs::path(std::string(platform::Trim(FExportpfad))) /
                          (TdmQuotaplan::Final_Dateinamen_Festlegen(FSaison) + ".xlsx");
    FArbeitsmappe->SaveNew(ziel);
    // Set only after SaveNew returns, so a failed save leaves no result path.
    FErgebnisdatei = ziel;
    // In the window the run's result offers the workbook for download.
    OfferDownload(ziel);
    host::Current().Errors().Add(host::LogLevel::Info,
                                 "TQuotaplan.Quotaplan_Tabelle_Speichern_Oeffnen", "",
                                 "Die Arbeitsmappe ist gespeichert: " + ziel.string());
    // In batch mode the saved path is also written to standard output.
    if (BatchMode()) std::cout << ziel.string() << std::endl;
  });
}

}  // namespace vela::generators
