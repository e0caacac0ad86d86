// TdmQuotaplan: the calculation behind the limit planning. For a season to plan and a set of
// branches it sums the sales, price changes, quantities and goods receipts of past periods per plan
// group (the first character of an article's group in the retailer's own goods-group system
// "EIGEN"), extrapolates the running season from the same season two years ago, derives shares,
// averages and margins, builds a supplier analysis per plan group and optionally writes
// everything to a log file.
//
//   TdmQuotaplan dm;
//   dm.Werte_Initialisieren();
//   dm.PlanSaison_Set({"H/W", 2025});
//   dm.VorjahresZeitraum_Limitplanung_Set({2024y / 9 / 1, 2025y / 2 / 28});
//   dm.VorjahresZeitraum_LiefAnalyse_Set({2024y / 5 / 1, 2025y / 2 / 28});
//   dm.PlanFilialen_Set({"0"});                        // 0: every branch
//   dm.PlanWG_Set(&groups);                            // "1|Damen|1500,00|5|40|12", ...
//   dm.Plandaten_Berechnen();
//   dm.Plandaten().WG_Daten[0].Umsatzanteil;
//
// How the sums come about: the walk of "EIGEN" maps every article to its plan group, its supplier
// and whether it belongs to the supplier analysis; then the sales journal and the stock movements
// are each read once through their date index and summed while reading, the stock and the
// purchase prices once in key order. Memory goes with the articles of "EIGEN", never with the
// journal. Sums are kept exactly in ten-thousandths; the derived figures are doubles.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vela::generators {

using Datum = std::chrono::year_month_day;

// A season: its type ("H/W" autumn/winter, "F/S" spring/summer) and year.
struct TVELA_Saison {
  std::string Typ;
  uint16_t Jahr = 0;
  bool operator==(const TVELA_Saison&) const = default;
};

// Whole days, both inclusive; a period whose Von lies after its Bis holds no day.
struct TVELA_Zeitraum {
  Datum Von{}, Bis{};
  bool operator==(const TVELA_Zeitraum&) const = default;
};

struct TVELA_Quotaplan_Zeitraeume {
  TVELA_Zeitraum VorjahresZeitraum_Limitplanung;                  // VJ
  TVELA_Zeitraum VorjahresVorZeitraum_Limitplanung;               // VJVor
  TVELA_Zeitraum VorVorjahresZeitraum_Limitplanung;               // VVJ
  TVELA_Zeitraum VorVorjahresZeitraumAnteilBisHeuteVorEinemJahr;  // VVJbH
  TVELA_Zeitraum VorjahresZeitraumAnteilBisHeute;                 // VJbH
  TVELA_Zeitraum VorjahresZeitraum_LiefAnalyse;                   // VJLA
  TVELA_Zeitraum VorVorjahresZeitraum_LiefAnalyse;                // VVJLA
};

struct TVELA_Quotaplan_Lief_Daten_Rec {
  std::string Name, KurzNr;
  int64_t GepNr_Mandant = 0, GepNr = 0;  // the supplier's key (client, partner)
  int32_t Umsatz_Menge = 0;
  double Umsatz_Brutto = 0, Umsatz_Netto = 0, Umsatz_EKWert = 0;
  int32_t Bestand_Menge = 0;
  double Bestand_EKWert = 0, BG_Prozent = 0, Zugang_EK = 0;
  int32_t Zugang_Menge = 0;
  double Zugang_DEK = 0;
};

struct TVELA_Quotaplan_WG_Daten_Rec {
  std::string Warengruppe, Bezeichnung;
  double Umsatz_Vorjahressaison = 0, Umsatz_VorVorjahresSaison = 0,
         Umsatz_VorjahresSaisonAnteilBisHeute = 0,
         Umsatz_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = 0;
  double Umsatz_IstVorjahresSaison = 0, Umsatzanteil = 0;
  double Anteil_Standardware = 0;
  double PreisAend_Vorjahressaison = 0, PreisAend_VorVorjahresSaison = 0,
         PreisAend_VorjahresSaisonAnteilBisHeute = 0,
         PreisAend_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = 0;
  double PreisAend_Vorjahressaison_Prozent = 0;
  double EK_Spalte_Zugang_Vorjahressaison = 0, EK_Spalte_Zugang_VorVorjahressaison = 0,
         EK_Spalte_Zugang_VorjahresSaisonAnteilBisHeute = 0,
         EK_Spalte_Zugang_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = 0;
  double SVK_Spalte_Zugang_Vorjahressaison = 0, SVK_Spalte_Zugang_VorVorjahressaison = 0,
         SVK_Spalte_Zugang_VorjahresSaisonAnteilBisHeute = 0,
         SVK_Spalte_Zugang_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = 0;
  double Kalkulation = 0;
  double LBV = 0, VOL = 0;
  double Menge_Verkauft = 0, Menge_Verkauft_Vorjahressaison = 0,
         Menge_Verkauft_VorVorjahresSaison = 0, Menge_Verkauft_VorjahresSaisonAnteilBisHeute = 0,
         Menge_Verkauft_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = 0;
  double DVK_Spalte_Umsatz = 0;
  int32_t SG = 0;
  std::vector<TVELA_Quotaplan_Lief_Daten_Rec> Lief_Daten;
};

struct TVELA_Quotaplan_Plandaten {
  TVELA_Quotaplan_Zeitraeume Zeitraeume;
  std::vector<int16_t> Filialen;
  double Umsatz_IstVorjahr = 0, Umsatz_IstVorjahr_Summe_Warengruppen = 0, Saisonanteil = 0,
         Umsatz_VorjahresSaison = 0, Umsatz_VorjahresSaisonAnteilBisHeute = 0,
         Umsatz_VorjahresVorSaison = 0, Umsatz_VorVorjahresSaison = 0,
         Umsatz_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = 0, PreisAend_Summe_Warengruppen = 0;
  std::vector<TVELA_Quotaplan_WG_Daten_Rec> WG_Daten;
};

void Init_Quotaplan_Plandaten(TVELA_Quotaplan_Plandaten& p);
void Init_Quotaplan_WG_Daten_Rec(TVELA_Quotaplan_WG_Daten_Rec& r);
void Init_Quotaplan_Lief_Daten_Rec(TVELA_Quotaplan_Lief_Daten_Rec& r);

namespace quotaplan {
// The last day of a month.
Datum Monatsende(std::chrono::year y, std::chrono::month m);
// The day, or the month's last day when the month has no such day (31 September, 29 February).
Datum Tag(std::chrono::year y, std::chrono::month m, std::chrono::day d);
// A decimal of a plan-group entry: "," or "." as separator; 0 when it is no number.
double Dezimal(std::string_view text);
// A decimal as the entry stores it, with the suite's separator.
std::string DezimalText(double value, int decimals);
}  // namespace quotaplan

class TdmQuotaplan {
 public:
  // The position (assignments walked) and the cancel flag the handler may set.
  using TArtikelGelesenEvent = std::function<void(int32_t position, bool& aborted)>;

  TdmQuotaplan();
  ~TdmQuotaplan();

  const TVELA_Quotaplan_Plandaten& Plandaten() const { return FPlandaten; }
  const TVELA_Saison& PlanSaison() const { return FPlanSaison; }
  const std::vector<std::string>& PlanFilialen() const { return FPlanFilialen; }
  bool LogSchreiben() const { return FLogSchreiben; }
  void SetLogSchreiben(bool v) { FLogSchreiben = v; }
  const std::filesystem::path& LogPfad() const { return FLogPfad; }
  void SetLogPfad(std::filesystem::path v) { FLogPfad = std::move(v); }
  bool Extrapolation() const { return FExtrapolation; }
  void SetExtrapolation(bool v) { FExtrapolation = v; }
  void SetOnArtikelGelesen(TArtikelGelesenEvent e) { FOnArtikelGelesen = std::move(e); }
  // Whether the last run was cancelled through OnArtikelGelesen.
  bool Abgebrochen() const { return FAbgebrochen; }

  // Resets the plan data, periods included.
  void Werte_Initialisieren();
  void PlanSaison_Set(const TVELA_Saison& s);
  // Stores VJ and derives VJVor, VVJ, VVJbH and VJbH from it (by the plan season's type).
  void VorjahresZeitraum_Limitplanung_Set(const TVELA_Zeitraum& z);
  // Stores VJLA and derives VVJLA from it.
  void VorjahresZeitraum_LiefAnalyse_Set(const TVELA_Zeitraum& z);
  // The branch numbers as texts; "0" stands for every branch. Each branch counts once.
  void PlanFilialen_Set(const std::vector<std::string>& filialen);
  // Refers to the caller's list of plan-group entries "Warengruppe|Bezeichnung|Anteil|LBV|VOL|SG".
  void PlanWG_Set(const std::vector<std::string>* wg) { FPlanWG = wg; }

  // The number of assignments in "EIGEN" (the progress maximum).
  int32_t Anzahl_Artikel_Berechnen();
  // The run. False when it failed (logged) or was cancelled; the figures summed so far stay.
  bool Plandaten_Berechnen();
  // Writes the log file (when LogSchreiben); raises host::FileError when it cannot.
  void Plandaten_Ausgeben();

  // "Quotaplan_" + type without "/" + year + "_" + "yyyymmdd_hhnnss" of now.
  static std::string Final_Dateinamen_Festlegen(const TVELA_Saison& s);
  // A season text "type year": the text without its last four characters, trimmed; the last
  // four as a number (0 when they are none).
  static std::string Saison_Kurztyp_Get(std::string_view text);
  static uint16_t Saison_Jahr_Get(std::string_view text);

 private:
  struct Artikel;
  struct Lesen;

  void Init_Warengruppen_Array();
  int Get_Index_WG_Array(std::string_view key) const;
  void ArtLesenInit(Lesen& l);
  void Berechne_Umsatz_Und_Warengruppen(Lesen& l);
  void Berechne_Zugaenge_Und_Bewegungen(Lesen& l);
  void Berechne_Bestand(Lesen& l);
  void Berechne_Abgeleitete_Werte();
  bool Abbruch(int32_t position);

  TVELA_Quotaplan_Plandaten FPlandaten;
  TVELA_Saison FPlanSaison;
  std::vector<std::string> FPlanFilialen;
  const std::vector<std::string>* FPlanWG = nullptr;
  bool FLogSchreiben = false;
  std::filesystem::path FLogPfad;
  bool FExtrapolation = false;
  TArtikelGelesenEvent FOnArtikelGelesen;
  bool FAbgebrochen = false;
  int32_t FPosition = 0;  // assignments walked
};

}  // namespace vela::generators
