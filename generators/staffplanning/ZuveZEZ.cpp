/*
 * Exports two text files from the host's journals: a fixed-column file of working times and a
 * semicolon-separated file of sales lines with revenue, profit and quantity. Each covers a period
 * given either as from/to dates or as a number of days ending yesterday. Settings are bound to
 * fields by Einstellungen and moved between the fields and strConfig by Config_Load and
 * Config_Save. A run calls Verarbeiten_Start, which resets the per-run caches and loaded flags,
 * then Verarbeiten, which writes the working-time file and, if not cancelled, the sales file, each
 * through SaveFileEnsure, which commits the target only when its fill callback returns true.
 * Staff, branches, tills, goods groups, VAT rates and articles are loaded lazily into member
 * caches, and FAktSatz points at the sales line being written so that the branch, salesperson and
 * criterion lookups can reach it.
 */
#include "generators/staffplanning/ZuveZEZ.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "host/SafeFile.h"
#include "platform/Encoding.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
namespace fs = std::filesystem;

namespace {

// Display names of the criterion codes 0 to 11 used by UMSATZKRIT1 to UMSATZKRIT3. The index is
// the code that LiesZusatzInfo switches on, so the order must match its cases: 1 and 2 branch
// number and name, 3 and 4 till number and name, 5 and 6 goods group and its text, 7 article
// number, 8 to 11 the hierarchy levels.
constexpr const char* kKritTexte[] = {"keine",
                                      "Filialnummer",
                                      "Filialname",
                                      "Rechnernummer",
                                      "Rechnername",
                                      "Warengruppe",
                                      "Warengruppenbezeichnung",
                                      "Artikelnummer",
                                      "1. Stelle WG-Hierarchie",
                                      "2. Stelle WG-Hierarchie",
                                      "3. Stelle WG-Hierarchie",
                                      "4. Stelle WG-Hierarchie"};

// Today's local date; the start value of all four date fields and the anchor of every
// number-of-days period.
TZuveZEZ::Datum Heute() {
  return platform::LocalDate(platform::Now());
}

// "J"/"1" yes, "N"/"0" no; an empty or missing value gives leer, any other sonst. Written "J"/"N".
framework::SettingRule<bool> JaNein(bool leer, bool sonst) {
  // The validator accepts exactly the values the reader maps explicitly, so a value that would
  // fall through to sonst is reported as invalid.
  return {
      "J/N",
      [leer, sonst](std::optional<std::string_view> v, const bool&, bool& m) {
        if (!v || v->empty()) {
          m = leer;
        } else if (*v == "J" || *v == "1") {
          m = true;
        } else if (*v == "N" || *v == "0") {
          m = false;
        } else {
          m = sonst;
        }
      },
      [](const bool& m) { return std::string(m ? "J" : "N"); },
      [](std::string_view v) { return v.empty() || v == "J" || v == "1" || v == "N" || v == "0"; }};
}

// "VB" from/to, anything else the number of days; written "VB"/"ND".
framework::SettingRule<TZuveZEZExpKind> Art() {
  return {"VB/ND",
          [](std::optional<std::string_view> v, const TZuveZEZExpKind&, TZuveZEZExpKind& m) {
            // The comparison is case-sensitive: "vb", any other text and a missing value all give
            // spekNrOfDays, which is why the validator accepts everything.
            m = v && *v == "VB" ? spekFromTo : spekNrOfDays;
          },
          [](const TZuveZEZExpKind& m) { return std::string(m == spekFromTo ? "VB" : "ND"); },
          [](std::string_view) { return true; }};
}

// Both selections the till blacklist with an empty list: every till of both files.
TORB_ZuveZEZ_ExportRechnerauswahl AlleRechner() {
  TORB_ZuveZEZ_ExportRechnerauswahl a;
  a.FAuswahlZeiten.FVorgehen = eraRechnerBlacklist;
  a.FAuswahlUmsaetze.FVorgehen = eraRechnerBlacklist;
  return a;
}

// The serialised selections; a missing or empty value gives every till. A value that cannot be
// read leaves the selections as they were (logged).
framework::SettingRule<TORB_ZuveZEZ_ExportRechnerauswahl> Auswahl() {
  using A = TORB_ZuveZEZ_ExportRechnerauswahl;
  return {"till selection (Base64)",
          [](std::optional<std::string_view> v, const A& d, A& m) {
            const std::string_view t = v ? platform::Trim(*v) : std::string_view();
            if (t.empty()) {
              m = d;
              return;
            }
            // The text is parsed into a copy of the default so that m changes only when FromText
            // reports success.
            A neu = d;
            if (neu.FromText(t)) m = std::move(neu);
          },
          [](const A& m) { return m.ToText(); },
          [](std::string_view v) {
            if (platform::Trim(v).empty()) return true;
            try {
              // The validator uses the throwing AusText instead; any std::exception marks the text
              // invalid, and the parsed result is discarded.
              A::AusText(platform::Trim(v), A());
              return true;
            } catch (const std::exception&) {
              return false;
            }
          }};
}

// Articles read one by one at least, and the part of the suite's articles a run must have met
// before it reads all of them in one pass.
constexpr size_t kArtikelEinzelnMindestens = 1024;
// Example: with 80,000 articles in the suite the bulk pass starts once 10,000 distinct articles
// have been met (80,000 / 8); with 4,000 articles 4,000 / 8 is 500, below the 1024 minimum, so it
// starts at 1024.
constexpr int64_t kArtikelAnteil = 8;

// Spreads article ids over the cache's slots (Fibonacci hashing; the high bits are the best).
size_t Streuwert(int64_t id) {
  // The multiplication spreads neighbouring ids over all 64 bits; folding the high half onto the
  // low half lets the callers' power-of-two mask, which keeps only low bits, see the well-mixed
  // high bits.
  const uint64_t h = static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h ^ (h >> 32));
}

// Goes through sys_days so that the day arithmetic crosses month and year ends; a negative count
// goes back.
TZuveZEZ::Datum PlusTage(TZuveZEZ::Datum d, int64_t tage) {
  return std::chrono::sys_days{d} + std::chrono::days{tage};
}

// ISO form, the form the journals' keys and the VAT and price dates use, so it can be compared
// with them as text.
std::string IsoDatum(TZuveZEZ::Datum d) {
  return platform::FormatDate(d, "yyyy-mm-dd");
}

// "YYYY-MM-DD" of the journals as "dd.mm.yyyy" or "yyyymmdd".
void DatumAnhaengen(std::string& d, std::string_view iso, bool deutsch) {
  // Only the length and the dashes at indexes 4 and 7 are checked; the digit groups are copied
  // unchanged, so the result is always 10 characters in German form and 8 otherwise.
  if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-')
    throw std::runtime_error("Ungültiges Datum im Journal: " + host::Quoted(iso));
  if (deutsch) {
    d.append(iso.substr(8, 2)).append(".").append(iso.substr(5, 2)).append(".");
    d.append(iso.substr(0, 4));
  } else {
    d.append(iso.substr(0, 4)).append(iso.substr(5, 2)).append(iso.substr(8, 2));
  }
}

std::string DatumAus(std::string_view iso, bool deutsch) {
  std::string d;
  DatumAnhaengen(d, iso, deutsch);
  return d;
}

// Hours and minutes of "HH:MM:SS" (seconds dropped).
std::pair<std::string_view, std::string_view> StundeMinute(std::string_view zeit) {
  // Only the length and the colon at index 2 are checked: "7:30:00" throws because its colon is at
  // index 1, while "07:30" without seconds passes.
  if (zeit.size() < 5 || zeit[2] != ':')
    throw std::runtime_error("Ungültige Uhrzeit im Journal: " + host::Quoted(zeit));
  return {zeit.substr(0, 2), zeit.substr(3, 2)};
}

// A one-character separator of the suite's regional settings, else the German one.
char Trenner(std::string_view key, char standard) {
  // The value is refused when it is not exactly one character or is the field separator, a line
  // break, a digit or the minus sign, since any of these would mix with the sales file's fields or
  // amounts.
  const std::string t = host::Current().Params().GetText(key);
  if (t.size() == 1 && t[0] != ';' && t[0] != '\r' && t[0] != '\n' &&
      !(t[0] >= '0' && t[0] <= '9') && t[0] != '-')
    return t[0];
  return standard;
}

}  // namespace

// The descriptor is built once on first call; create makes a new exporter bound to this same
// descriptor, and settings_binding ties the class to Einstellungen.
const framework::TVODOveeratorClass& TZuveZEZ::Class() {
  static const framework::TVODOveeratorClass cls{
      .name = "TZuveZEZ",
      .create = [] { return std::make_unique<TZuveZEZ>(Class()); },
      .kind = 33,
      .settings_binding = &Einstellungen(),
  };
  return cls;
}

// All four dates start as today, so a from/to period resolves to a valid date even before any
// configuration is read.
TZuveZEZ::TZuveZEZ(const framework::TVODOveeratorClass& cls)
    : TVODOveerator(cls),
      FZeitDateFrom(Heute()),
      FZeitDateTo(Heute()),
      FUmsatzDateFrom(Heute()),
      FUmsatzDateTo(Heute()) {}

TZuveZEZ::~TZuveZEZ() = default;

// Codes outside 0 to 11 show the text of code 0 instead of indexing past the table.
std::string TZuveZEZ::GetZusatzInfoLangBez(int code) {
  return code >= 0 && code <= 11 ? kKritTexte[code] : kKritTexte[0];
}

// ---- settings ----

const framework::SettingsBinding<TZuveZEZ>& TZuveZEZ::Einstellungen() {
  using namespace framework::settings;
  using F = TZuveZEZ;
  // Each Row ties a configuration key to a field, its read/write rule and its default; the binding
  // is built once and shared by every instance. The defaults are the number-of-days mode with 3
  // days for working times and 7 for sales, both files exported, all other switches off and every
  // till selected. JaNein(true, false) makes a missing export flag mean on but an unreadable one
  // off.
  static const auto b =
      framework::SettingsBinding<F>()
          .Row("EXPORTARBEITSZEITEN", &F::FExportiereArbeitszeiten, JaNein(true, false), true)
          .Row("ZEITFILENAME", &F::FZeitFilename, TrimmedText(), std::string())
          .Row("ZEITKIND", &F::FZeitExpKind, Art(), spekNrOfDays)
          .Row("ZEITFROM", &F::FZeitDateFrom, DateOrToday(), Datum{})
          .Row("ZEITTO", &F::FZeitDateTo, DateOrToday(), Datum{})
          .Row("ZEITNROFDAYS", &F::FZeitNrOfDays, Integer<int32_t>(), 3)
          .Row("EXPORTUMSAETZE", &F::FExportiereUmsaetze, JaNein(true, false), true)
          .Row("NETTOERLOES", &F::FNettoErloes, JaNein(false, false), false)
          .Row("UMSATZFILENAME", &F::FUmsatzFilename, TrimmedText(), std::string())
          .Row("UMSATZKIND", &F::FUmsatzExpKind, Art(), spekNrOfDays)
          .Row("UMSATZFROM", &F::FUmsatzDateFrom, DateOrToday(), Datum{})
          .Row("UMSATZTO", &F::FUmsatzDateTo, DateOrToday(), Datum{})
          .Row("UMSATZNROFDAYS", &F::FUmsatzNrOfDays, Integer<int32_t>(), 7)
          .Row("UMSATZKRIT1", &F::FUmsatzWWSKrit1, Integer<int32_t>(), 0)
          .Row("UMSATZKRIT2", &F::FUmsatzWWSKrit2, Integer<int32_t>(), 0)
          .Row("UMSATZKRIT3", &F::FUmsatzWWSKrit3, Integer<int32_t>(), 0)
          .Row("RGORIGFIL", &F::FBeiRueckgabenStetsOrigFil, JaNein(false, false), false)
          .Row("RGORIGVKN", &F::FBeiRueckgabenStetsOrigVkn, JaNein(false, false), false)
          .Row("VKNNRFULL", &F::FVknNrFullLength, JaNein(false, false), false)
          .Row("FILAUSWAHL", &F::FAuswahlExpRechner, Auswahl(), AlleRechner());
  return b;
}

void TZuveZEZ::Config_Load(std::string_view config_name) {
  // The base fills strConfig first; only then can the binding read the fields from it.
  TVODOveerator::Config_Load(config_name);
  Guarded("TZuveZEZ.Config2Properties", [&] { Einstellungen().Read(*this, strConfig); });
}

void TZuveZEZ::Config_Save(std::string_view config_name) {
  // The fields are written into strConfig before the base saves it; the reverse order would save
  // the previous values.
  Guarded("TZuveZEZ.Properties2Config", [&] { Einstellungen().Write(*this, strConfig); });
  TVODOveerator::Config_Save(config_name);
}

// ---- resources ----

void TZuveZEZ::Resources_Create() {
  TVODOveerator::Resources_Create();
}

void TZuveZEZ::Resources_Destroy() {
  // FWGInfo is cleared together with FWGCache because it points into one of its entries.
  Guarded("TZuveZEZ.Resources_Destroy", [&] {
    FLstFile_RG.reset();
    FArtPreisLeser.reset();
    FAAFile.reset();
    FWGNFile.reset();
    FMitarbeiter.clear();
    FFilialen.clear();
    FRechnerNamen.clear();
    FWGCache.clear();
    FWGSysteme.clear();
    FWGInfo = nullptr;
    FMwSt.clear();
    ArtikelVergessen();
  });
  TVODOveerator::Resources_Destroy();
}

// ---- period ----

TZuveZEZ::Zeitraum TZuveZEZ::Zeitraum_Bestimmen(TZuveZEZExpKind kind, Datum von, Datum bis,
                                                int32_t tage) {
  // For spekNrOfDays the given dates are ignored: bis is yesterday and von lies tage days before
  // bis, so tage 7 gives von eight days before today and bis one day before. For spekFromTo the
  // dates are used as they stand. In both modes a date that is not a valid calendar date throws.
  Zeitraum z{von, bis};
  if (kind == spekNrOfDays) {
    z.bis = PlusTage(Heute(), -1);
    z.von = PlusTage(z.bis, -static_cast<int64_t>(tage));
  }
  if (!z.von.ok() || !z.bis.ok()) throw std::runtime_error("Der Zeitraum hat kein gültiges Datum.");
  return z;
}

// ---- run ----

void TZuveZEZ::Verarbeiten_Start() {
  TVODOveerator::Verarbeiten_Start();
  // FFileCount is the number of files this run will write, zero to two.
  FFileCount = (FExportiereArbeitszeiten ? 1 : 0) + (FExportiereUmsaetze ? 1 : 0);
  // Staff, branches and tills are reloaded once per run; the goods-group systems stay loaded until
  // Resources_Destroy, and the VAT table is reloaded by each sales export that needs it.
  FMitarbeiterGeladen = FFilialenGeladen = FRechnerGeladen = false;
  FWGCache.clear();
  FWGInfo = nullptr;
  ArtikelVergessen();
  DoProgress();
}

void TZuveZEZ::Verarbeiten() {
  if (Abort()) return;
  ErzeugeDaten_Zeit();
  // The file counter advances after each part even when that part is switched off and returns at
  // once.
  ++FCurFileCount;
  DoProgress();
  // After a cancel the sales file is not started, so the old one stays as it was.
  if (!Abort()) ErzeugeDaten_Umsatz();
  ++FCurFileCount;
  DoProgress();
}

void TZuveZEZ::Warnung(std::string_view operation, const std::string& text) {
  // Warnings go to the host's error list at warning level and do not stop the export.
  host::Current().Errors().Add(host::LogLevel::Warning, operation, "", text);
}

// fill receives a line writer and returns whether the file is complete. Each line is converted to
// Windows-1252, ended with CR LF and written to a SafeFile, and only a true result commits it
// under the target name.
bool TZuveZEZ::SaveFileEnsure(
    const std::string& FileName,
    const std::function<bool(const std::function<void(std::string_view)>&)>& fill) {
  return Guarded(
      "TZuveZEZ.SaveFileEnsure",
      [&] {
        // The name is trimmed first; a bare file name without a directory is checked against the
        // current directory.
        const fs::path ziel{std::string(platform::Trim(FileName))};
        if (ziel.empty()) throw std::runtime_error("Es ist kein Dateiname angegeben.");
        const fs::path ordner = ziel.has_parent_path() ? ziel.parent_path() : fs::path(".");
        std::error_code ec;
        // Both checks use the error_code overload, so a failing query counts as not a directory
        // instead of throwing.
        if (!fs::is_directory(ordner, ec))
          throw std::runtime_error("Das Verzeichnis der Datei existiert nicht: " + ordner.string());
        if (fs::is_directory(ziel, ec))
          throw std::runtime_error("Der Dateiname bezeichnet ein Verzeichnis: " + ziel.string());
        host::Files& files = host::Current().FileSys();
        // What an ended run left beside the target.
        host::RemoveTemporaries(files, ordner, {ziel.filename().string()});
        host::SafeFile out(files, ziel, host::SafeFile::Access::kDelivered);
        // One byte buffer reused for every line.
        std::string bytes;
        const bool fertig = fill([&](std::string_view zeile) {
          bytes.clear();
          // AppendCp1252 returns the number of characters it could not map; any nonzero count logs
          // the line, which is still written.
          if (platform::AppendCp1252(bytes, zeile) > 0) {
            Warnung("TZuveZEZ.SaveFileEnsure",
                    "Zeichen ohne Entsprechung in Windows-1252 als '?' geschrieben: " +
                        host::Quoted(zeile));
          }
          bytes += "\r\n";
          out.Write(bytes);
        });
        if (!fertig) return false;  // the temporary file goes, the old file stays
        out.Commit();
        return true;
      },
      false);
}

// The first call of a run loads every staff member into a map by partner number, where a later row
// with the same partner number overwrites an earlier one; further calls are lookups. An unknown
// partner logs a warning naming the working-time record and gives 0.
int64_t TZuveZEZ::LiesMitaNr(int64_t partner_no, int64_t satz_id) {
  return Guarded(
      "TZuveZEZ.LiesMitaNr",
      [&]() -> int64_t {
        if (!FMitarbeiterGeladen) {
          FMitarbeiter.clear();
          auto rd = host::Current().Data().StaffMembers();
          rd->Open();
          for (bool ok = rd->First(); ok; ok = rd->Next())
            FMitarbeiter[rd->Current().partner_no] = rd->Current().staff_no;
          FMitarbeiterGeladen = true;
        }
        const auto it = FMitarbeiter.find(partner_no);
        if (it != FMitarbeiter.end()) return it->second;
        Warnung("TZuveZEZ.LiesMitaNr", "Unbekannte Person " + platform::FormatInt(partner_no) +
                                           " in der Arbeitszeit " + platform::FormatInt(satz_id) +
                                           ": Mitarbeiternummer 0000000");
        return 0;
      },
      int64_t{0});
}

void TZuveZEZ::ErzeugeDaten_Zeit() {
  if (!FExportiereArbeitszeiten) return;
  // FFileSetCount counts the records of this file that pass the till selection, FSetCount those of
  // the whole run.
  FFileSetCount = 0;
  SetCurrentFile(FZeitFilename);
  Zeitraum z{};
  // When the period cannot be resolved the Guarded call gives false and the file is not opened at
  // all, so the existing one stays.
  if (!Guarded(
          "TZuveZEZ.ErzeugeDaten_Zeit",
          [&] {
            z = Zeitraum_Bestimmen(FZeitExpKind, FZeitDateFrom, FZeitDateTo, FZeitNrOfDays);
            return true;
          },
          false))
    return;
  SaveFileEnsure(FZeitFilename, [&](const std::function<void(std::string_view)>& out) {
    return Guarded(
        "TZuveZEZ.ErzeugeDaten_Zeit",
        [&] {
          const int64_t mandant = host::Current().Context().ClientNo();
          auto rd = host::Current().Data().WorkingTimes();
          rd->Open();
          // Both ends of the range carry the same client number, so only this client's records
          // between the two ISO dates are read.
          rd->SetRange({mandant, IsoDatum(z.von)}, {mandant, IsoDatum(z.bis)});
          std::string zeile;
          // A cancel ends the loop, but the callback still returns true, so the lines written so
          // far are committed.
          for (bool ok = rd->First(); ok && !Abort(); ok = rd->Next()) {
            const host::WorkingTime& w = rd->Current();
            if (!FAuswahlExpRechner.ZeitExportAktiv(w.till_no)) continue;
            ++FFileSetCount;
            ++FSetCount;
            DoProgress();
            const int64_t mita = LiesMitaNr(w.partner_no, w.id);
            // A number wider than its columns is written in full; the line is then longer.
            if (mita > 9999999 || w.till_no < 0 || w.till_no > 9999) {
              Warnung("TZuveZEZ.ErzeugeDaten_Zeit",
                      "Nummer breiter als ihre Spalten in der Arbeitszeit " +
                          platform::FormatInt(w.id) + " (Mitarbeiter " + platform::FormatInt(mita) +
                          ", Rechner " + platform::FormatInt(w.till_no) + ")");
            }
            // The record has one date, used for both the start and the end half of the line.
            const std::string datum = DatumAus(w.date, true);
            const auto [vh, vm] = StundeMinute(w.start_time);
            const auto [bh, bm] = StundeMinute(w.end_time);
            zeile.clear();
            // Fixed layout: staff number in 7 columns, start as dd.mm.yyyy plus HHMM, till in 4
            // columns, four blanks, end date and time, the till again, then 20 blanks.
            platform::AppendInt(zeile, mita, 7);
            zeile.append(datum).append(vh).append(vm);
            platform::AppendInt(zeile, w.till_no, 4);
            zeile.append("    ").append(datum).append(bh).append(bm);
            platform::AppendInt(zeile, w.till_no, 4);
            zeile += std::string(20, ' ');
            out(zeile);
          }
          return true;
        },
        false);
  });
}

// ---- sales ----

bool TZuveZEZ::PositioniereFuerRGMitRefAufBon(int till, int receipt, int position) {
  // Finds the original sale that a return line refers to by client code, till, receipt and
  // position; the reader is opened once and reused. On success the line is copied into FRGSatz,
  // which the branch and salesperson getters read while FIstRGMitVerweis is set.
  return Guarded(
      "TZuveZEZ.PositioniereFuerRGMitRefAufBon",
      [&] {
        if (!FLstFile_RG) {
          FLstFile_RG = host::Current().Data().SalesJournalByReceipt();
          FLstFile_RG->Open();
        }
        const std::string mandant = host::Current().Context().ClientCode();
        if (!FLstFile_RG->Find({mandant, int64_t{till}, int64_t{receipt}, int64_t{position}}))
          return false;
        FRGSatz = FLstFile_RG->Current();
        return true;
      },
      false);
}

int TZuveZEZ::GetFilNr_ForAktSatz() const {
  if (!FAktSatz) return 0;
  // The referenced sale's branch applies only when the line is a return whose original was found
  // and RGORIGFIL is on; with no current line the result is 0.
  return FIstRGMitVerweis && FBeiRueckgabenStetsOrigFil ? FRGSatz.branch_no : FAktSatz->branch_no;
}

int TZuveZEZ::GetVknNr_ForAktSatz() const {
  if (!FAktSatz) return 0;
  // Same rule as the branch, switched by RGORIGVKN.
  return FIstRGMitVerweis && FBeiRueckgabenStetsOrigVkn ? FRGSatz.salesperson_no
                                                        : FAktSatz->salesperson_no;
}

// On a cache miss the group and its hierarchy levels are read and cached, also when the group is
// unknown (Valid false), so each system and number pair is read at most once per run. FWGInfo is
// left pointing at the cached entry for LiesZusatzInfo.
bool TZuveZEZ::LiesWG(std::string_view system, std::string_view number) {
  return Guarded(
      "TZuveZEZ.LiesWG",
      [&] {
        FWGInfo = nullptr;
        host::Tables& t = host::Current().Data();
        if (FWGSysteme.empty()) {
          auto rd = t.GoodsGroupSystems();
          rd->Open();
          for (bool ok = rd->First(); ok; ok = rd->Next())
            FWGSysteme[rd->Current().key] = {rd->Current().pattern, rd->Current().name};
          FStandardWGS = t.DefaultGoodsGroupSystem();
        }
        // An empty system on the line means the suite's default system.
        const std::string_view wgs_text = system.empty() ? std::string_view(FStandardWGS) : system;
        // The cache's key: the system's length, the system and the number, built in a buffer
        // kept for the run (no allocation per line).
        FWGSchluessel.clear();
        // The length prefix keeps system and number apart: system "AB" with number "1" gives
        // "2:AB1", while "A" with "B1" gives "1:AB1".
        platform::AppendInt(FWGSchluessel, static_cast<int64_t>(wgs_text.size()));
        FWGSchluessel.append(":").append(wgs_text).append(number);
        if (const auto it = FWGCache.find(FWGSchluessel); it != FWGCache.end()) {
          FWGInfo = &it->second;
          return FWGInfo->Valid;
        }
        const std::string wgs(wgs_text);
        if (!FWGNFile) {
          FWGNFile = t.GoodsGroups();
          FWGNFile->Open();
        }
        auto& gruppen = FWGNFile;
        TWGInfo info;
        if (gruppen->Find({wgs, std::string(number)})) {
          // Copied because the level lookups below move the reader to other groups.
          const host::GoodsGroup g = gruppen->Current();
          info.Valid = true;
          info.WGS = wgs;
          info.WGN = g.number;
          info.WGNText = g.text;
          info.HG = g.main_group;
          const auto s = FWGSysteme.find(wgs);
          if (s != FWGSysteme.end()) info.Hierarchie = s->second.first;
          // A level begins where the pattern's letter changes: its number is the group number's
          // prefix up to there (prefixes as long as the number itself are the group).
          const std::string& p = info.Hierarchie;
          // Example: pattern "AABBB" and group "12345": the letter changes at index 2, so the
          // prefix "12" is looked up as a level; the group itself is appended after the loop,
          // giving the levels "12" and "12345". A prefix that is not found adds no level.
          for (size_t i = 1; i < p.size(); ++i) {
            if (p[i] == p[i - 1] || i >= info.WGN.size()) continue;
            if (gruppen->Find({wgs, info.WGN.substr(0, i)}))
              info.Stufen.push_back({gruppen->Current().number, gruppen->Current().text});
          }
          info.Stufen.push_back({info.WGN, info.WGNText});
        }
        FWGInfo = &FWGCache.emplace(FWGSchluessel, std::move(info)).first->second;
        return FWGInfo->Valid;
      },
      false);
}

// The result is a view into member storage: the numeric codes share FZahlText, which the next
// numeric code overwrites, so the caller must use the view before calling again, as Feld does by
// appending it at once.
std::string_view TZuveZEZ::LiesZusatzInfo(const host::SalesLineView& line, int code) {
  return Guarded(
      "TZuveZEZ.LiesZusatzInfo",
      [&]() -> std::string_view {
        host::Tables& t = host::Current().Data();
        switch (code) {
          case 1:
            FZahlText.clear();
            platform::AppendInt(FZahlText, GetFilNr_ForAktSatz());
            return FZahlText;
          case 2: {
            const host::Branch* f = Filiale(GetFilNr_ForAktSatz());
            return f ? std::string_view(f->name) : std::string_view();
          }
          case 3:
            FZahlText.clear();
            platform::AppendInt(FZahlText, line.till_no);
            return FZahlText;
          case 4: {
            // Till names are loaded once per run; with duplicate till numbers emplace keeps the
            // first name.
            if (!FRechnerGeladen) {
              auto rd = t.Tills();
              rd->Open();
              for (bool ok = rd->First(); ok; ok = rd->Next())
                FRechnerNamen.emplace(rd->Current().till_no, rd->Current().name);
              FRechnerGeladen = true;
            }
            const auto it = FRechnerNamen.find(line.till_no);
            return it == FRechnerNamen.end() ? std::string_view() : std::string_view(it->second);
          }
          case 7:
            return line.article_number;
          case 5:
          case 6:
          case 8:
          case 9:
          case 10:
          case 11: {
            // An unknown goods group gives an empty field for all six group codes.
            if (!LiesWG(line.goods_group_system, line.goods_group_no)) return {};
            if (code == 5) return FWGInfo->WGN;
            if (code == 6) return FWGInfo->WGNText;
            // Codes 8 to 11 select levels 0 to 3; a group with fewer levels gives an empty field.
            const size_t stufe = static_cast<size_t>(code - 8);
            return stufe < FWGInfo->Stufen.size() ? std::string_view(FWGInfo->Stufen[stufe].WGN)
                                                  : std::string_view();
          }
          default:
            return {};
        }
      },
      std::string_view());
}

// Branches are loaded once per run into a map by number; the returned pointer stays valid until
// the map is cleared again.
const host::Branch* TZuveZEZ::Filiale(int nr) {
  if (!FFilialenGeladen) {
    FFilialen.clear();
    auto rd = host::Current().Data().Branches();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next())
      FFilialen[rd->Current().branch_no] = rd->Current();
    FFilialenGeladen = true;
  }
  const auto it = FFilialen.find(nr);
  return it == FFilialen.end() ? nullptr : &it->second;
}

void TZuveZEZ::ArtikelVergessen() {
  FArtikel.clear();
  // shrink_to_fit releases the capacity of the large tables, not only their contents.
  FArtikel.shrink_to_fit();
  FArtikelAnzahl = 0;
  FArtikelEinzelnBis = kArtikelEinzelnMindestens;
  // -1 means the suite's article count has not been asked for yet.
  FArtikelImBestand = -1;
  FAlleArtikelGelesen = false;
  FEKPreise.clear();
  FEKPreise.shrink_to_fit();
  FPreisAb.clear();
  FPreisAbIndex.clear();
}

// Only a prefetch hint for the first slot a search will probe; it does not change any result.
void TZuveZEZ::ArtikelVorab(int64_t article_id) const {
  if (!FArtikel.empty())
    __builtin_prefetch(&FArtikel[Streuwert(article_id) & (FArtikel.size() - 1)]);
}

// Open addressing with linear probing: starts at the hashed slot and walks forward, wrapping with
// the mask, until the id or an empty slot. The walk ends because ArtikelAnlegen keeps at least
// half the slots empty, and the mask works because the size is always a power of two.
TZuveZEZ::TArtikelDaten* TZuveZEZ::ArtikelSuchen(int64_t article_id) {
  if (FArtikel.empty()) return nullptr;
  const size_t maske = FArtikel.size() - 1;
  for (size_t i = Streuwert(article_id) & maske; FArtikel[i].belegt; i = (i + 1) & maske) {
    if (FArtikel[i].id == article_id) return &FArtikel[i];
  }
  return nullptr;
}

// anzahl is the number of entries the table must hold after this insertion; callers pass
// FArtikelAnzahl + 1. The caller must have made sure the id is absent, since no duplicate check is
// made here.
TZuveZEZ::TArtikelDaten& TZuveZEZ::ArtikelAnlegen(int64_t article_id, size_t anzahl) {
  // At most half the slots in use, so that a search ends after few probes.
  if (anzahl * 2 > FArtikel.size()) {
    // The size starts at 1024 and doubles, so it stays a power of two; with 1024 slots the 513th
    // article (1026 > 1024) grows the table to 2048.
    size_t groesse = std::max<size_t>(FArtikel.size(), 1024);
    while (anzahl * 2 > groesse) groesse *= 2;
    // alt is the new empty table until the swap, after which it holds the old entries; each is
    // reinserted because its slot depends on the size.
    std::vector<TArtikelDaten> alt(groesse);
    alt.swap(FArtikel);
    const size_t maske = FArtikel.size() - 1;
    for (const TArtikelDaten& a : alt) {
      if (!a.belegt) continue;
      size_t i = Streuwert(a.id) & maske;
      while (FArtikel[i].belegt) i = (i + 1) & maske;
      FArtikel[i] = a;
    }
  }
  const size_t maske = FArtikel.size() - 1;
  size_t i = Streuwert(article_id) & maske;
  while (FArtikel[i].belegt) i = (i + 1) & maske;
  TArtikelDaten& a = FArtikel[i];
  // Resets a slot that may hold values from an earlier entry.
  a = TArtikelDaten{};
  a.belegt = true;
  a.id = article_id;
  // After the pass over all articles, one it did not meet has neither VAT code nor prices.
  a.mwst_gelesen = a.preise_gelesen = FAlleArtikelGelesen;
  ++FArtikelAnzahl;
  return a;
}

// Returns the cache entry of the article, creating it when absent, and decides when single reads
// give way to one pass over all articles.
TZuveZEZ::TArtikelDaten& TZuveZEZ::Artikel(int64_t article_id) {
  if (TArtikelDaten* a = ArtikelSuchen(article_id)) return *a;
  if (!FAlleArtikelGelesen && FArtikelAnzahl >= FArtikelEinzelnBis) {
    // One read per article costs more than an article of a pass over all in key order; the pass
    // pays once the run has met a good part of them. Short periods stay with the single reads.
    if (FArtikelImBestand < 0) FArtikelImBestand = host::Current().Data().ArticleCount();
    FArtikelEinzelnBis =
        std::max(FArtikelEinzelnBis, static_cast<size_t>(FArtikelImBestand / kArtikelAnteil));
    if (FArtikelAnzahl >= FArtikelEinzelnBis) {
      AlleArtikelLesen();
      // After the pass an article the suite's data does not hold is still absent and is created
      // below with both read flags set, so no single read follows.
      if (TArtikelDaten* a = ArtikelSuchen(article_id)) return *a;
    }
  }
  return ArtikelAnlegen(article_id, FArtikelAnzahl + 1);
}

// Reads one stream of rows per article: an article row carries the VAT code, the other rows its
// purchase-net prices. The rows of an article must come together, because its prices fill one
// contiguous run of FEKPreise from preis_anfang. An article already in the cache keeps what it
// had; only its missing parts are filled.
void TZuveZEZ::AlleArtikelLesen() {
  auto rd = host::Current().Data().ArticleVatCodesAndPrices("purchase_net");
  TArtikelDaten* artikel = nullptr;             // the article of the rows being read
  bool neue_preise = false, neue_mwst = false;  // what the cache did not hold of it yet
  // Closes the current article: its price count is the growth of FEKPreise since its start.
  auto abschliessen = [&] {
    if (!artikel) return;
    if (neue_preise) {
      artikel->preis_anzahl = static_cast<uint32_t>(FEKPreise.size()) - artikel->preis_anfang;
      artikel->preise_gelesen = true;
    }
    if (neue_mwst) artikel->mwst_gelesen = true;
  };
  while (rd->Next()) {
    const host::ArticleVatOrPrice& r = rd->Current();
    if (!artikel || artikel->id != r.article_id) {
      // The previous article is closed before the next lookup because ArtikelAnlegen may rebuild
      // the table and move that entry.
      abschliessen();
      artikel = ArtikelSuchen(r.article_id);
      if (!artikel) artikel = &ArtikelAnlegen(r.article_id, FArtikelAnzahl + 1);
      neue_preise = !artikel->preise_gelesen;
      neue_mwst = !artikel->mwst_gelesen;
      if (neue_preise) artikel->preis_anfang = static_cast<uint32_t>(FEKPreise.size());
    }
    if (r.is_article) {
      if (neue_mwst) {
        artikel->hat_mwst_code = true;
        artikel->mwst_code = r.vat_code;
      }
    } else if (neue_preise) {
      FEKPreise.push_back(
          {r.branch_no, r.first_position, r.last_position, PreisAb(r.valid_from), r.amount});
    }
  }
  // The last article is closed here, since no change of id follows it.
  abschliessen();
  FAlleArtikelGelesen = true;
}

// Interns valid_from dates: each distinct text is stored once in FPreisAb and prices keep only its
// index, while FPreisAbIndex maps the text back to that index; the indexes stay valid until
// ArtikelVergessen.
uint32_t TZuveZEZ::PreisAb(std::string_view valid_from) {
  auto ab = FPreisAbIndex.find(valid_from);
  if (ab == FPreisAbIndex.end()) {
    ab = FPreisAbIndex.emplace(std::string(valid_from), static_cast<uint32_t>(FPreisAb.size()))
             .first;
    FPreisAb.emplace_back(valid_from);
  }
  return ab->second;
}

// Returns the VAT rate in percent that applies to the article on the day; FMAXMWSt is the result
// whenever the country's code or a rate in force for the day is missing.
double TZuveZEZ::GetNettoGewinn(TArtikelDaten& artikel, int branch_no, std::string_view date) {
  return Guarded(
      "TZuveZEZ.ErzeugeDaten_Umsatz.GetNettoGewinn",
      [&] {
        // The branch's tax country when it has one, else the client's default.
        const std::string* land = nullptr;
        if (branch_no > 0) {
          if (const host::Branch* f = Filiale(branch_no); f && !f->tax_country.empty())
            land = &f->tax_country;
        }
        if (!land) land = &host::Current().Context().Data().default_tax_country;
        // The VAT code is read on demand when the bulk pass has not supplied it; mwst_gelesen is
        // set even when nothing is found, so the lookup happens once per article.
        if (!artikel.mwst_gelesen) {
          if (!FAAFile) {
            FAAFile = host::Current().Data().SelectedArticles({.vat_code = true});
            FAAFile->Open();
          }
          if (FAAFile->Find({artikel.id})) {
            artikel.hat_mwst_code = true;
            artikel.mwst_code = FAAFile->Current().vat_code;
          }
          artikel.mwst_gelesen = true;
        }
        if (!artikel.hat_mwst_code) return FMAXMWSt;
        const auto saetze = FMwSt.find({*land, artikel.mwst_code});
        if (saetze == FMwSt.end()) return FMAXMWSt;
        double satz = FMAXMWSt;
        for (const auto& [ab, rate] : saetze->second) {
          // ISO dates sort correctly as text; a day before every listed rate keeps FMAXMWSt.
          if (ab <= date) satz = rate;  // sorted by date: the last one not after the day
        }
        return satz;
      },
      FMAXMWSt);
}

// Purchase net price of the article at the branch for the size position on the day, or none. Each
// article's prices are read once into FEKPreise, unless the bulk pass already did, keeping only
// purchase_net rows.
std::optional<double> TZuveZEZ::EinkaufsPreis(TArtikelDaten& artikel, int branch_no, int size,
                                              std::string_view date) {
  if (!artikel.preise_gelesen) {
    // The article's net purchase prices of every branch, read once through one reader.
    if (!FArtPreisLeser) {
      FArtPreisLeser = host::Current().Data().Prices();
      FArtPreisLeser->Open();
    }
    // One reader is reused for every article, narrowed to this article's key.
    FArtPreisLeser->SetRange({artikel.id}, {artikel.id});
    artikel.preis_anfang = static_cast<uint32_t>(FEKPreise.size());
    for (bool ok = FArtPreisLeser->First(); ok; ok = FArtPreisLeser->Next()) {
      const host::PriceRow& p = FArtPreisLeser->Current();
      if (p.price_kind != "purchase_net") continue;
      FEKPreise.push_back(
          {p.branch_no, p.first_position, p.last_position, PreisAb(p.valid_from), p.amount});
    }
    artikel.preis_anzahl = static_cast<uint32_t>(FEKPreise.size()) - artikel.preis_anfang;
    artikel.preise_gelesen = true;
  }
  // The branch's price of the range that holds the size, latest valid_from not after the day;
  // else the company-wide one.
  const TEKPreis* const anfang = FEKPreise.data() + artikel.preis_anfang;
  const TEKPreis* const ende = anfang + artikel.preis_anzahl;
  auto preis = [&](int filiale) -> std::optional<double> {
    const TEKPreis* best = nullptr;
    for (const TEKPreis* p = anfang; p != ende; ++p) {
      if (p->branch_no == filiale && p->first_position <= size && size <= p->last_position &&
          FPreisAb[p->ab] <= date && (!best || FPreisAb[p->ab] > FPreisAb[best->ab]))
        best = p;
    }
    return best ? std::optional<double>(best->amount) : std::nullopt;
  };
  std::optional<double> p = preis(branch_no);
  // Branch 0 holds the company-wide prices, tried only when the branch itself has none; a request
  // for branch 0 is not retried.
  if (!p && branch_no != 0) p = preis(0);
  return p;
}

// Appends a field and, when it holds the separator or a line break, replaces them with blanks in
// the appended part only and logs the journal line; text without them costs one scan.
void TZuveZEZ::Feld(std::string& zeile, std::string_view text, const host::SalesLineView& line) {
  const size_t anfang = zeile.size();
  zeile.append(text);
  if (text.find_first_of(";\r\n") == std::string_view::npos) return;
  Warnung("TZuveZEZ.ErzeugeDaten_Umsatz",
          "Trennzeichen oder Zeilenumbruch als Leerzeichen geschrieben (Kassenjournal " +
              platform::FormatInt(line.id) + "): " + host::Quoted(text));
  std::replace_if(
      zeile.begin() + static_cast<std::ptrdiff_t>(anfang), zeile.end(),
      [](char c) { return c == ';' || c == '\r' || c == '\n'; }, ' ');
}

void TZuveZEZ::ErzeugeDaten_Umsatz() {
  if (!FExportiereUmsaetze) return;
  FFileSetCount = 0;
  SetCurrentFile(FUmsatzFilename);
  Zeitraum z{};
  int vkn_laenge = 0;
  if (!Guarded(
          "TZuveZEZ.ErzeugeDaten_Umsatz",
          [&] {
            host::Host& h = host::Current();
            // The separators are read from the regional settings at the start of each sales file.
            FDezimal = Trenner("DEZIMALTRENNER", ',');
            FZeitTrenner = std::string(1, Trenner("ZEITTRENNER", ':'));
            if (FNettoErloes) {
              // The VAT table (small) by country and code, each code's rates in date order.
              FMwSt.clear();
              auto rd = h.Data().VatRates();
              rd->Open();
              for (bool ok = rd->First(); ok; ok = rd->Next()) {
                const host::VatRate& v = rd->Current();
                FMwSt[{v.country, v.vat_code}].emplace_back(v.valid_from, v.rate);
              }
              // The highest rate of the default tax country in force today, else 0.
              const std::string heute = IsoDatum(Heute());
              const std::string& land = h.Context().Data().default_tax_country;
              // Starting at 0 means a default country with no rate in force today gives a fallback
              // rate of 0, so net revenue then equals gross.
              FMAXMWSt = 0;
              for (const auto& [k, saetze] : FMwSt) {
                if (k.first != land) continue;
                std::optional<double> gilt;
                for (const auto& [ab, rate] : saetze)
                  if (ab <= heute) gilt = rate;
                if (gilt) FMAXMWSt = std::max(FMAXMWSt, *gilt);
              }
            }
            if (FVknNrFullLength) {
              const int64_t n = h.Params().GetInt("VKNNRLEN");
              // VKNNRLEN outside 1 to 18 gives 0, which later means a minimal width of 1.
              vkn_laenge = n >= 1 && n <= 18 ? static_cast<int>(n) : 0;
            }
            z = Zeitraum_Bestimmen(FUmsatzExpKind, FUmsatzDateFrom, FUmsatzDateTo, FUmsatzNrOfDays);
            return true;
          },
          false))
    return;
  SaveFileEnsure(FUmsatzFilename, [&](const std::function<void(std::string_view)>& out) {
    return Guarded(
        "TZuveZEZ.ErzeugeDaten_Umsatz",
        [&] {
          // Only the sales lines ("A9"): the journal's other record kinds are not written.
          auto rd = host::Current().Data().SalesLinesOfKind(IsoDatum(z.von), IsoDatum(z.bis), "A9");
          std::string zeile;
          while (rd->Next()) {
            // A cancel ends the reading; the lines read so far are written.
            if (Abort()) break;
            const host::SalesLineView& l = rd->Current();
            // FAktSatz points at the reader's current line and is valid only until the next Next;
            // it is reset after the loop and again after SaveFileEnsure, for a loop that ends
            // early.
            FAktSatz = &l;
            FIstRGMitVerweis = false;
            if (!FAuswahlExpRechner.UmsatzExportAktiv(l.till_no, l.branch_no)) continue;
            ++FFileSetCount;
            ++FSetCount;
            DoProgress();
            // Lines flagged "N" count towards progress but are not written.
            if (l.booking_flag == "N") continue;
            // For a line of reference_kind 2 the original sale is looked up only when an RGORIG
            // switch needs it; the line is then also skipped when the original sale's till is
            // deselected. When the original is not found FIstRGMitVerweis stays false and the
            // line's own branch and salesperson apply.
            if ((FBeiRueckgabenStetsOrigVkn || FBeiRueckgabenStetsOrigFil) &&
                l.reference_kind == 2) {
              FIstRGMitVerweis =
                  PositioniereFuerRGMitRefAufBon(l.ref_till_no, l.ref_receipt_no, l.ref_position);
              if (!FAuswahlExpRechner.UmsatzExportAktiv(l.ref_till_no, l.branch_no)) continue;
            }
            const auto [hh, nn] = StundeMinute(l.time);
            // The article cache is needed for a size position (purchase price) or for net revenue
            // (VAT code).
            const bool mit_artikel = l.size_position >= 1 || FNettoErloes;
            // The article's entry lies anywhere in a large table: fetched ahead while the text
            // fields are written, the amounts come last.
            if (mit_artikel) ArtikelVorab(l.article_id);
            // Layout: date as yyyymmdd; time as hours, separator, minutes; the three criterion
            // fields; till in 4 and receipt in 9 columns as one field; salesperson; revenue;
            // profit; quantity.
            zeile.clear();
            DatumAnhaengen(zeile, l.date, false);
            zeile += ';';
            zeile.append(hh).append(FZeitTrenner).append(nn);
            for (int krit : {FUmsatzWWSKrit1, FUmsatzWWSKrit2, FUmsatzWWSKrit3}) {
              zeile += ';';
              Feld(zeile, LiesZusatzInfo(l, krit), l);
            }
            zeile += ';';
            platform::AppendInt(zeile, l.till_no, 4);
            platform::AppendInt(zeile, l.receipt_no, 9);
            zeile += ';';
            platform::AppendInt(zeile, GetVknNr_ForAktSatz(), vkn_laenge > 0 ? vkn_laenge : 1);
            zeile += ';';

            // Amounts are kept as integer cents; the profit is revenue (net when NETTOERLOES is
            // on) minus cost.
            int64_t kosten = platform::Cents(l.cost_value);
            TArtikelDaten* artikel = mit_artikel ? &Artikel(l.article_id) : nullptr;
            if (l.size_position >= 1) {
              // None found: the stored cost stays (0 would report the whole revenue as profit).
              if (const std::optional<double> ek =
                      EinkaufsPreis(*artikel, GetFilNr_ForAktSatz(), l.size_position, l.date))
                kosten = platform::Cents(*ek) * l.quantity;
            }
            const int64_t umsatz = platform::Cents(l.sales_value);
            int64_t erloes = umsatz;
            if (FNettoErloes) {
              const double satz = GetNettoGewinn(*artikel, l.branch_no, l.date);
              // Example: 119.00 at a rate of 19 gives 100.00.
              erloes = platform::Cents(l.sales_value * 100.0 / (100.0 + satz));
            }
            platform::AppendScaled(zeile, umsatz, 2, FDezimal);
            zeile += ';';
            platform::AppendScaled(zeile, erloes - kosten, 2, FDezimal);
            zeile += ';';
            // The quantity is scaled by 100 so that it prints with two decimals, 3 as "3,00" with
            // the default separator.
            platform::AppendScaled(zeile, int64_t{l.quantity} * 100, 2, FDezimal);
            out(zeile);
          }
          FAktSatz = nullptr;
          return true;
        },
        false);
  });
  FAktSatz = nullptr;
}

}  // namespace vela::generators
