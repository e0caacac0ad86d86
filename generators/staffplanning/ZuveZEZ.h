// TZuveZEZ: the staff-planning export. One run writes up to two files for the staff-planning
// system, each for its own period and its own till selection (ZuveZEZFilialAuswahl.h):
//
// The working-time file: one clock-in/clock-out pair of the current client's working-time
// journal per line, 67 characters without separators, CR LF, Windows-1252:
//
//   0000042  05.05.2026 0800 0011     05.05.2026 1630 0011                     (spaced for reading)
//   employee no. (7), date, start hhnn, till (4), 4 blanks, date, end hhnn, till, 4+16 blanks
//
// The sales file: one sales line ("A9", booked) of the sales journal per line, ten ";" fields:
//
//   20260505;10:15;1;Filiale Mitte;;0011000001234;00042;-12,50;-5,20;-1,00
//   date, time, three classifications (criterion codes 0-11), till+receipt (13 digits),
//   salesperson, revenue, profit (gross or net revenue less cost), quantity
//
// Decimal and time separators are the suite's (system parameters "DEZIMALTRENNER",
// "ZEITTRENNER"), never the process locale. Each file is written under a hidden temporary name in
// its folder while the journal is read, synced and renamed over the old file when complete; a
// failure keeps the old file.
//
//   TZuveZEZ g;
//   g.Init("");
//   g.Verarbeiten_Start();
//   g.Verarbeiten();  // working times, then sales
//   g.Verarbeiten_Ende();
//   g.Done("");
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "framework/VODOveerator.h"
#include "generators/staffplanning/ZuveZEZFilialAuswahl.h"
#include "host/Tables.h"

namespace vela::generators {

enum TZuveZEZExpKind : int {
  spekFromTo = 0,    // from the "from" date to the "to" date
  spekNrOfDays = 1,  // the number of days before yesterday, up to yesterday
};

class TZuveZEZ : public framework::TVODOveerator {
 public:
  using Datum = std::chrono::year_month_day;

  // A product-group level: its number and text. (Nested: the association import has a category
  // tree of the same name.)
  struct TWGHierarchie {
    std::string WGN, WGNText;
  };
  // The product-group data of a sales line.
  struct TWGInfo {
    bool Valid = false;
    std::string HG, WGS, WGN, WGNText, Hierarchie;
    std::vector<TWGHierarchie> Stufen;  // the hierarchy levels, the group itself last
  };

  static const framework::TVODOveeratorClass& Class();
  explicit TZuveZEZ(const framework::TVODOveeratorClass& cls = Class());
  ~TZuveZEZ() override;

  static const framework::SettingsBinding<TZuveZEZ>& Einstellungen();

  // The display text of a criterion code ("keine" for 0 and unknown codes).
  static std::string GetZusatzInfoLangBez(int code);

  // The first and last day of a period kind, by the program's clock (today: platform::Now()).
  struct Zeitraum {
    Datum von, bis;
  };
  static Zeitraum Zeitraum_Bestimmen(TZuveZEZExpKind kind, Datum von, Datum bis, int32_t tage);

  void Verarbeiten_Start() override;
  void Verarbeiten() override;

  // The settings form's buttons.
  void Speichern_Dialog() { Config_Save_Dialog(); }
  void Laden_Dialog() { Config_Load_Dialog(); }

  // Settings (public as the form edits them; the binding names every key).
  bool FExportiereArbeitszeiten = true;
  bool FExportiereUmsaetze = true;
  bool FNettoErloes = false;
  std::string FZeitFilename;
  TZuveZEZExpKind FZeitExpKind = spekNrOfDays;
  Datum FZeitDateFrom{}, FZeitDateTo{};
  int32_t FZeitNrOfDays = 3;
  std::string FUmsatzFilename;
  TZuveZEZExpKind FUmsatzExpKind = spekNrOfDays;
  Datum FUmsatzDateFrom{}, FUmsatzDateTo{};
  int32_t FUmsatzNrOfDays = 7;
  int32_t FUmsatzWWSKrit1 = 0, FUmsatzWWSKrit2 = 0, FUmsatzWWSKrit3 = 0;
  bool FBeiRueckgabenStetsOrigFil = false;
  bool FBeiRueckgabenStetsOrigVkn = false;
  bool FVknNrFullLength = false;
  TORB_ZuveZEZ_ExportRechnerauswahl FAuswahlExpRechner;

 protected:
  void Config_Load(std::string_view config_name) override;
  void Config_Save(std::string_view config_name) override;
  void Resources_Create() override;
  void Resources_Destroy() override;
  // Leaves what a cancelled run wrote.
  void FilesClear() override {}

  void ErzeugeDaten_Zeit();
  void ErzeugeDaten_Umsatz();
  // Writes the file FileName: checks the name (not empty, its folder exists, not a folder), opens
  // a hidden temporary beside it, lets fill write the lines (each handed over without its CR LF)
  // and renames it over FileName when fill returned true. False, logged under
  // "TZuveZEZ.SaveFileEnsure", when the file was not replaced.
  bool SaveFileEnsure(
      const std::string& FileName,
      const std::function<bool(const std::function<void(std::string_view)>&)>& fill);

 private:
  // A sales line being written, with what the returns and the price look-ups found.
  bool PositioniereFuerRGMitRefAufBon(int till, int receipt, int position);
  int GetFilNr_ForAktSatz() const;
  int GetVknNr_ForAktSatz() const;
  int64_t LiesMitaNr(int64_t partner_no, int64_t satz_id);
  bool LiesWG(std::string_view system, std::string_view number);
  // The text of a criterion code: a view into the run's caches, the line or FZahlText, valid
  // until the next call.
  std::string_view LiesZusatzInfo(const host::SalesLineView& line, int code);
  // What a run keeps per article, compact (the caches grow with the articles sold): its VAT
  // code and where its net purchase prices lie in FEKPreise, each read on first need.
  struct TArtikelDaten {
    int64_t id = 0;
    uint32_t preis_anfang = 0, preis_anzahl = 0;
    int32_t mwst_code = 0;
    bool belegt = false, mwst_gelesen = false, hat_mwst_code = false, preise_gelesen = false;
  };
  // A net purchase price; ab indexes FPreisAb (the few distinct valid_from texts).
  struct TEKPreis {
    int32_t branch_no, first_position, last_position;
    uint32_t ab;
    double amount;
  };
  // The article's entry of the hashed cache (open addressing), made when first asked for. Once
  // the run has met a good part of the suite's articles, the VAT codes and prices of all of them
  // are read in one pass (AlleArtikelLesen) instead of one read each.
  TArtikelDaten& Artikel(int64_t article_id);
  TArtikelDaten* ArtikelSuchen(int64_t article_id);
  // Asks the processor to fetch the article's first slot, to be searched a little later.
  void ArtikelVorab(int64_t article_id) const;
  // A new entry; the table first grows to room for anzahl entries (at most half the slots).
  TArtikelDaten& ArtikelAnlegen(int64_t article_id, size_t anzahl);
  void AlleArtikelLesen();
  // The index of a valid_from text in FPreisAb, added when new.
  uint32_t PreisAb(std::string_view valid_from);
  void ArtikelVergessen();
  double GetNettoGewinn(TArtikelDaten& artikel, int branch_no, std::string_view date);
  std::optional<double> EinkaufsPreis(TArtikelDaten& artikel, int branch_no, int size,
                                      std::string_view date);
  // The branch of the branch table (read once per run), or nullptr.
  const host::Branch* Filiale(int nr);
  void Warnung(std::string_view operation, const std::string& text);
  // Appends the field's text to zeile with ";", CR and LF made blanks (each with a warning).
  void Feld(std::string& zeile, std::string_view text, const host::SalesLineView& line);

  // Caches of a run: memory goes with tills, branches, groups and articles, never with lines.
  std::map<int64_t, int64_t> FMitarbeiter;  // partner number -> staff number
  bool FMitarbeiterGeladen = false;
  std::map<int, host::Branch> FFilialen;
  bool FFilialenGeladen = false;
  std::map<int, std::string> FRechnerNamen;
  bool FRechnerGeladen = false;
  // Key: the system's length, ":", system, number (FWGSchluessel: the key being looked up).
  std::unordered_map<std::string, TWGInfo> FWGCache;
  std::string FWGSchluessel;
  std::string FZahlText;  // a number criterion's text
  std::map<std::string, std::pair<std::string, std::string>> FWGSysteme;  // key -> pattern
  std::string FStandardWGS;
  std::map<std::pair<std::string, int>, std::vector<std::pair<std::string, double>>> FMwSt;
  std::vector<TArtikelDaten> FArtikel;  // slots, a power of two, at most half in use
  size_t FArtikelAnzahl = 0;
  // Articles read one by one up to this many; then the pass over all when the run has met an
  // eighth of the suite's articles (FArtikelImBestand, counted once; -1 not yet).
  size_t FArtikelEinzelnBis = 0;
  int64_t FArtikelImBestand = -1;
  bool FAlleArtikelGelesen = false;
  std::vector<TEKPreis> FEKPreise;  // net purchase prices, each article's together
  std::vector<std::string> FPreisAb;
  std::map<std::string, uint32_t, std::less<>> FPreisAbIndex;
  // Readers opened on first use and kept for the run (one prepared read each).
  std::unique_ptr<host::Reader<host::PriceRow>> FArtPreisLeser;
  std::unique_ptr<host::Reader<host::ArticleCore>> FAAFile;  // the VAT code only
  std::unique_ptr<host::Reader<host::GoodsGroup>> FWGNFile;
  std::unique_ptr<host::Reader<host::SalesLine>> FLstFile_RG;
  host::SalesLine FRGSatz;

  const host::SalesLineView* FAktSatz = nullptr;
  const TWGInfo* FWGInfo = nullptr;  // the entry of FWGCache that LiesWG found
  double FMAXMWSt = 0;
  bool FIstRGMitVerweis = false;
  char FDezimal = ',';
  std::string FZeitTrenner = ":";
};

}  // namespace vela::generators
