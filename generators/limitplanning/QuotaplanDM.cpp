/*
 * Computes the limit-planning figures of a season for the chosen branches and plan groups, and
 * writes them as a text log. PlanSaison_Set has to come before the two period setters, because
 * they branch on the plan season's type. PlanFilialen_Set and the period setters fill FPlandaten
 * before Plandaten_Berechnen runs. That method rebuilds the plan groups and then walks the "EIGEN"
 * assignments, the sales journal, the stock movements and the stock, summing into a Lesen in
 * integer ten-thousandths. It then copies the sums into FPlandaten and derives shares,
 * extrapolations and supplier ratios. FOnArtikelGelesen can cancel the walk through Abbruch, and
 * Plandaten_Ausgeben writes the resulting plan data to FLogPfad.
 */
#include "generators/limitplanning/QuotaplanDM.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "host/SafeFile.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using namespace std::chrono;

namespace {

// Sums are kept in ten-thousandths of the currency.
using Summe = int64_t;
// Scale between currency doubles and Summe: 12.34567 becomes llround(123456.7) = 123457, and
// AusSumme gives back 12.3457.
constexpr double kSkala = 10000.0;

Summe InSumme(double v) {
  // Rounds to the nearest integer, halves away from zero, so that adding many journal lines adds
  // integers rather than accumulating double rounding.
  return std::llround(v * kSkala);
}
double AusSumme(Summe s) {
  return static_cast<double>(s) / kSkala;
}

// A value whose absolute value is at most 0.005 counts as zero in a divisor.
bool IstNull(double v) {
  // For example 0.004 and -0.005 count as zero but 0.006 does not, so a divisor in that band
  // selects the caller's fallback instead of dividing.
  return std::fabs(v) <= 0.005;
}

// a × b ÷ c when extrapolating and c is not zero, else the fallback.
double Hochgerechnet(bool e, double a, double b, double c, double sonst) {
  // With e true, a = 100, b = 300 and c = 150 the result is 200; with c = 0.003 or e false it is
  // sonst.
  return e && !IstNull(c) ? a * b / c : sonst;
}

std::string DatumText(const Datum& d) {
  // Dates become yyyy-mm-dd texts so that comparing the texts orders them like the dates; an
  // invalid date gives an empty text.
  return d.ok() ? platform::FormatDate(d, "yyyy-mm-dd") : std::string();
}

// A period as the texts its dates compare with the journal's; empty when it holds no day.
struct Spanne {
  std::string von, bis;
  bool leer = true;
  explicit Spanne(const TVELA_Zeitraum& z) {
    // Either end invalid, or Von after Bis, leaves the span empty, and Enthaelt is then false for
    // any day.
    if (!z.Von.ok() || !z.Bis.ok() || sys_days{z.Von} > sys_days{z.Bis}) return;
    von = DatumText(z.Von);
    bis = DatumText(z.Bis);
    leer = false;
  }
  // Inclusive at both ends and compared as text: with von "2023-03-01" and bis "2023-08-31", the
  // day "2023-08-31" counts and "2023-09-01" does not.
  bool Enthaelt(std::string_view d) const { return !leer && d >= von && d <= bis; }
};

Datum Frueher(const Datum& a, const Datum& b) {
  // On equal dates a is returned.
  return sys_days{a} <= sys_days{b} ? a : b;
}

Datum Heute() {
  return platform::LocalDate(platform::Now());
}

}  // namespace

namespace quotaplan {

// The last day of month m in year y: February 2024 gives 29 February, February 2023 gives 28
// February.
Datum Monatsende(year y, month m) {
  return Datum{year_month_day_last{y, month_day_last{m}}};
}

// A day the month lacks falls back to the month's last day: 31 September becomes 30 September, 29
// February of a common year becomes 28 February.
Datum Tag(year y, month m, day d) {
  const Datum t{y, m, d};
  if (t.ok()) return t;
  return Monatsende(y, m);
}

// Trims, turns commas into points and parses the whole rest: "12,5" gives 12.5. Empty text, a
// leading '+', trailing characters such as in "1.2.3", and non-finite values all give 0.
double Dezimal(std::string_view text) {
  std::string t(platform::Trim(text));
  std::replace(t.begin(), t.end(), ',', '.');
  if (t.empty() || t.front() == '+') return 0;
  double v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return 0;
  return v;
}

std::string DezimalText(double value, int decimals) {
  // Formats with the decimal separator of the host's regional settings.
  return platform::FormatFixed(value, decimals, host::Current().Context().Data().decimal_separator);
}

}  // namespace quotaplan

void Init_Quotaplan_Plandaten(TVELA_Quotaplan_Plandaten& p) {
  // Resets the whole plan data, including its periods, branches and plan groups, so the setters
  // have to run after it.
  p = TVELA_Quotaplan_Plandaten{};
}

void Init_Quotaplan_WG_Daten_Rec(TVELA_Quotaplan_WG_Daten_Rec& r) {
  // Resets every field but keeps the group's supplier list, which is moved out and back in.
  std::vector<TVELA_Quotaplan_Lief_Daten_Rec> lief = std::move(r.Lief_Daten);
  r = TVELA_Quotaplan_WG_Daten_Rec{};
  r.Lief_Daten = std::move(lief);
}

void Init_Quotaplan_Lief_Daten_Rec(TVELA_Quotaplan_Lief_Daten_Rec& r) {
  r = TVELA_Quotaplan_Lief_Daten_Rec{};
}

// What the walk of "EIGEN" found out about an article.
struct TdmQuotaplan::Artikel {
  int wg = -1;    // index of its plan group; -1: it counts only in the company figures
  int lief = -1;  // index of its supplier in the group's analysis; -1: not analysed
  int vat_code = 0;
  int64_t bestand_korrektur = 0;  // quantity to add to today's stock for the stock at VJLA.Bis
};

// The sums of one run, in ten-thousandths, beside the plan data's doubles.
struct TdmQuotaplan::Lesen {
  // Keyed by article id and holding only articles of "EIGEN"; the later reads skip any article not
  // found here.
  std::unordered_map<int64_t, Artikel> artikel;
  // The periods: VJ, VJVor, VVJ, VVJbH, VJbH, VJLA.
  Spanne vj, vjvor, vvj, vvjbh, vjbh, vjla;
  // The smallest von of the non-empty spans; it stays empty when every span is empty, and then the
  // journal and movement reads are skipped.
  std::string erster_tag;  // the earliest day of any period
  bool alle_filialen = false;
  // Kept sorted so that Filiale can use binary_search.
  std::vector<int> filialen;  // sorted, each once
  // Company sales of VJ, VJbH, VJVor, VVJ, VVJbH.
  Summe firma[5] = {};
  struct WG {
    Summe umsatz[4] = {}, preis[4] = {}, ek[4] = {}, svk[4] = {};  // VJ, VVJ, VJbH, VVJbH
    // Quantities per period, indexed like the sums above.
    int64_t menge[4] = {};
  };
  // One entry per plan group, at the same index as FPlandaten.WG_Daten.
  std::vector<WG> wg;
  struct Lief {
    int64_t menge = 0, bestand = 0, zugang_menge = 0;
    Summe brutto = 0, netto = 0, ekwert = 0, bestand_ek = 0, zugang_ek = 0;
  };
  // The inner index matches the supplier's position in that group's Lief_Daten; ArtLesenInit grows
  // both lists together.
  std::vector<std::vector<Lief>> lief;  // per plan group, per supplier
  // VAT rates of the default tax country by code: (valid_from, rate), ascending.
  std::map<int, std::vector<std::pair<std::string, double>>> mwst;

  bool Filiale(int f) const {
    // Plandaten_Berechnen sets alle_filialen when branch 0 is among the plan branches.
    return alle_filialen || std::binary_search(filialen.begin(), filialen.end(), f);
  }
  // Takes the last rate whose valid_from is not after the day, relying on the list being
  // ascending. With entries ("2020-01-01", 7) and ("2020-07-01", 5), the day "2020-08-15" gets 5.
  // An unknown code, or a day before the first entry, gives 0.
  double Mwst(int code, std::string_view datum) const {
    const auto it = mwst.find(code);
    if (it == mwst.end()) return 0;
    double rate = 0;
    for (const auto& [ab, r] : it->second) {
      if (ab > datum) break;
      rate = r;
    }
    return rate;
  }

  Lesen(const TVELA_Quotaplan_Zeitraeume& z)
      : vj(z.VorjahresZeitraum_Limitplanung),
        vjvor(z.VorjahresVorZeitraum_Limitplanung),
        vvj(z.VorVorjahresZeitraum_Limitplanung),
        vvjbh(z.VorVorjahresZeitraumAnteilBisHeuteVorEinemJahr),
        vjbh(z.VorjahresZeitraumAnteilBisHeute),
        vjla(z.VorjahresZeitraum_LiefAnalyse) {
    // Finds the earliest start over the six spans, ignoring empty ones.
    for (const Spanne* s : {&vj, &vjvor, &vvj, &vvjbh, &vjbh, &vjla}) {
      if (!s->leer && (erster_tag.empty() || s->von < erster_tag)) erster_tag = s->von;
    }
  }
};

TdmQuotaplan::TdmQuotaplan() = default;
TdmQuotaplan::~TdmQuotaplan() = default;

// Also clears the cancel flag. Because the plan data is reset as a whole, it discards periods and
// branches that were set before.
void TdmQuotaplan::Werte_Initialisieren() {
  Init_Quotaplan_Plandaten(FPlandaten);
  FAbgebrochen = false;
}

void TdmQuotaplan::PlanSaison_Set(const TVELA_Saison& s) {
  // Assigns only when the season differs; the result is the same either way.
  if (!(s == FPlanSaison)) FPlanSaison = s;
}

void TdmQuotaplan::VorjahresZeitraum_Limitplanung_Set(const TVELA_Zeitraum& vj) {
  TVELA_Quotaplan_Zeitraeume& z = FPlandaten.Zeitraeume;
  z.VorjahresZeitraum_Limitplanung = vj;
  // An invalid end stores the period but leaves every derived period as it was.
  if (!vj.Von.ok() || !vj.Bis.ok()) return;
  const year y = vj.Von.year(), y2 = vj.Bis.year();
  const month m = vj.Von.month(), m2 = vj.Bis.month();
  const day d = vj.Von.day();
  const std::string& t = FPlanSaison.Typ;
  // H/W example: VJ 2023-09-01..2024-02-29 gives VJVor 2023-03-01..2023-08-31 and VVJ
  // 2022-09-01..2023-02-28.
  if (t == "H/W") {
    z.VorjahresVorZeitraum_Limitplanung = {Datum{y, March, 1d}, quotaplan::Monatsende(y, August)};
    z.VorVorjahresZeitraum_Limitplanung = {quotaplan::Tag(y - years{1}, m, d),
                                           quotaplan::Monatsende(y2 - years{1}, m2)};
  } else if (t == "F/S") {
    // F/S example: VJ 2024-03-01..2024-08-31 gives VJVor 2024-09-01..2025-02-28 and VVJ
    // 2023-03-01..2023-08-31. Any other type leaves VJVor and VVJ unchanged, but the two "bis
    // heute" periods below are still derived.
    z.VorjahresVorZeitraum_Limitplanung = {quotaplan::Tag(y, September, d),
                                           quotaplan::Monatsende(y + years{1}, February)};
    z.VorVorjahresZeitraum_Limitplanung = {quotaplan::Tag(y - years{1}, m, d),
                                           quotaplan::Monatsende(y2 - years{1}, August)};
  }
  // VJbH runs from VJ's start to the earlier of VJ's end and today; if today lies before VJ's
  // start, its Bis precedes its Von and Spanne treats it as empty.
  const Datum heute = Heute();
  const TVELA_Zeitraum& vvj = z.VorVorjahresZeitraum_Limitplanung;
  if (vvj.Von.ok() && vvj.Bis.ok()) {
    // Today a year before; 29 February becomes 28 February.
    const Datum vor_einem_jahr =
        quotaplan::Tag(heute.year() - years{1}, heute.month(), heute.day());
    z.VorVorjahresZeitraumAnteilBisHeuteVorEinemJahr = {vvj.Von, Frueher(vvj.Bis, vor_einem_jahr)};
  }
  z.VorjahresZeitraumAnteilBisHeute = {vj.Von, Frueher(vj.Bis, heute)};
}

void TdmQuotaplan::VorjahresZeitraum_LiefAnalyse_Set(const TVELA_Zeitraum& la) {
  TVELA_Quotaplan_Zeitraeume& z = FPlandaten.Zeitraeume;
  z.VorjahresZeitraum_LiefAnalyse = la;
  // The supplier analysis period a year earlier always ends at the last day of la.Bis's month a
  // year back. Its start depends on the type: for H/W it is la.Von a year back, for F/S it is 1
  // November of the year before la.Von's year. Any other type leaves it unchanged.
  if (!la.Von.ok() || !la.Bis.ok()) return;
  const year y = la.Von.year(), y2 = la.Bis.year();
  const Datum bis = quotaplan::Monatsende(y2 - years{1}, la.Bis.month());
  if (FPlanSaison.Typ == "H/W") {
    z.VorVorjahresZeitraum_LiefAnalyse = {
        quotaplan::Tag(y - years{1}, la.Von.month(), la.Von.day()), bis};
  } else if (FPlanSaison.Typ == "F/S") {
    z.VorVorjahresZeitraum_LiefAnalyse = {Datum{y - years{1}, November, 1d}, bis};
  }
}

void TdmQuotaplan::PlanFilialen_Set(const std::vector<std::string>& filialen) {
  // The raw texts are kept for the log's branch line, including entries that the parse below
  // drops.
  FPlanFilialen = filialen;
  FPlandaten.Filialen.clear();
  for (const std::string& f : filialen) {
    // Texts that do not parse, negative numbers and numbers above 32767 are dropped, and
    // duplicates are kept once in first-seen order: {" 3", "x", "3", "0"} gives {3, 0}.
    const int64_t n = platform::ParseInt(platform::Trim(f), -1);
    if (n < 0 || n > INT16_MAX) continue;
    const auto nr = static_cast<int16_t>(n);
    if (std::find(FPlandaten.Filialen.begin(), FPlandaten.Filialen.end(), nr) ==
        FPlandaten.Filialen.end())
      FPlandaten.Filialen.push_back(nr);
  }
}

int32_t TdmQuotaplan::Anzahl_Artikel_Berechnen() {
  return Guarded(
      "TdmQuotaplan.Anzahl_Artikel_Berechnen",
      [&] {
        // Counts the same "EIGEN" rows that ArtLesenInit walks, duplicates included, so the count
        // matches the last FPosition of a full walk.
        auto rd = host::Current().Data().GoodsGroupAssignments();
        rd->Open();
        rd->SetRange({std::string("EIGEN")}, {std::string("EIGEN")});
        int32_t n = 0;
        for (bool ok = rd->First(); ok; ok = rd->Next()) ++n;
        return n;
      },
      0);
}

std::string TdmQuotaplan::Final_Dateinamen_Festlegen(const TVELA_Saison& s) {
  std::string typ = s.Typ;
  // Slashes are removed from the type: type "H/W" and year 2024 give "Quotaplan_HW2024_" followed
  // by the local date and time.
  typ.erase(std::remove(typ.begin(), typ.end(), '/'), typ.end());
  return "Quotaplan_" + typ + platform::FormatInt(s.Jahr) + "_" +
         platform::FormatLocal("yyyymmdd_hhnnss");
}

std::string TdmQuotaplan::Saison_Kurztyp_Get(std::string_view text) {
  // The last four characters are the year and the trimmed rest is the type: "H/W 2024" gives
  // "H/W". A text shorter than four characters gives an empty type.
  if (text.size() < 4) return {};
  return std::string(platform::Trim(text.substr(0, text.size() - 4)));
}

uint16_t TdmQuotaplan::Saison_Jahr_Get(std::string_view text) {
  if (text.size() < 4) return 0;
  const int64_t n = platform::ParseInt(platform::Trim(text.substr(text.size() - 4)), 0);
  // A year outside 0..65535 gives 0.
  return n < 0 || n > UINT16_MAX ? 0 : static_cast<uint16_t>(n);
}

// ---- the run ----

void TdmQuotaplan::Init_Warengruppen_Array() {
  // Replaces the plan groups on every run, which also drops the supplier lists of the run before;
  // a null FPlanWG leaves none.
  FPlandaten.WG_Daten.clear();
  if (!FPlanWG) return;
  for (const std::string& eintrag : *FPlanWG) {
    // Splits "group|name|share|LBV|VOL|SG" at each '|': "3|Damen|0,6|2|1,5|4" gives group "3",
    // share 0.6 and SG 4.
    std::vector<std::string_view> f;
    std::string_view rest = eintrag;
    while (true) {
      const size_t bar = rest.find('|');
      f.push_back(rest.substr(0, bar));
      if (bar == std::string_view::npos) break;
      rest.remove_prefix(bar + 1);
    }
    // Pads to six fields so that f[5] exists; missing fields are empty and become 0 or empty text,
    // and fields past the sixth are ignored.
    f.resize(std::max<size_t>(f.size(), 6));
    TVELA_Quotaplan_WG_Daten_Rec r;
    Init_Quotaplan_WG_Daten_Rec(r);
    r.Warengruppe = std::string(f[0]);
    r.Bezeichnung = std::string(f[1]);
    r.Anteil_Standardware = quotaplan::Dezimal(f[2]);
    r.LBV = quotaplan::Dezimal(f[3]);
    r.VOL = quotaplan::Dezimal(f[4]);
    const int64_t sg = platform::ParseInt(platform::Trim(f[5]), 0);
    // An SG outside the int32 range becomes 0.
    r.SG = sg < INT32_MIN || sg > INT32_MAX ? 0 : static_cast<int32_t>(sg);
    FPlandaten.WG_Daten.push_back(std::move(r));
  }
}

// A linear search for the first group with that key; -1 when there is none.
int TdmQuotaplan::Get_Index_WG_Array(std::string_view key) const {
  for (size_t i = 0; i < FPlandaten.WG_Daten.size(); ++i) {
    if (FPlandaten.WG_Daten[i].Warengruppe == key) return static_cast<int>(i);
  }
  return -1;
}

bool TdmQuotaplan::Abbruch(int32_t position) {
  // The callback is called only while not yet cancelled and can set FAbgebrochen through its
  // reference, so a cancel sticks for the rest of the run.
  if (FOnArtikelGelesen && !FAbgebrochen) FOnArtikelGelesen(position, FAbgebrochen);
  return FAbgebrochen;
}

// The walk of "EIGEN": every article once, under its first assignment, with its plan group and,
// when it belongs to the supplier analysis, its supplier's entry in that group.
void TdmQuotaplan::ArtLesenInit(Lesen& l) {
  host::Host& h = host::Current();
  host::Tables& t = h.Data();
  // The season of every article: does it belong to the supplier analysis (the plan season's type,
  // a year before)?
  std::unordered_map<int, bool> saison_passt;
  {
    auto rd = t.Seasons();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Season& s = rd->Current();
      // A season matches when its type is the plan type and its year is one less: plan H/W 2025
      // matches seasons of H/W 2024.
      saison_passt[s.season_no] =
          s.type == FPlanSaison.Typ && s.year == static_cast<int>(FPlanSaison.Jahr) - 1;
    }
  }
  {
    auto rd = t.VatRates();
    rd->Open();
    const std::string land = h.Context().Data().default_tax_country;
    // Only rates of the host's default tax country are loaded, grouped by VAT code in read order.
    rd->SetRange({land}, {land});
    for (bool ok = rd->First(); ok; ok = rd->Next())
      l.mwst[rd->Current().vat_code].emplace_back(rd->Current().valid_from, rd->Current().rate);
  }
  auto artikel = t.Articles();
  artikel->Open();
  auto partner = t.BusinessPartners();
  partner->Open();
  const int16_t mandant = h.Context().ClientNo();

  auto rd = t.GoodsGroupAssignments();
  rd->Open();
  rd->SetRange({std::string("EIGEN")}, {std::string("EIGEN")});
  // FPosition counts every assignment row, including duplicates and articles that could not be
  // read, and it is the position reported to Abbruch.
  FPosition = 0;
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    const host::GoodsGroupAssignment zuordnung = rd->Current();
    ++FPosition;
    // A repeated article keeps its first assignment; the later one only produces a warning.
    if (l.artikel.contains(zuordnung.article_id)) {
      h.Errors().Add(host::LogLevel::Warning, "TdmQuotaplan.Plandaten_Berechnen", "",
                     "Artikel " + platform::FormatInt(zuordnung.article_id) +
                         " ist in \"EIGEN\" mehrfach zugeordnet; er zählt nur unter " +
                         "seiner ersten Warengruppe, nicht unter " +
                         host::Quoted(zuordnung.group_no) + ".");
    } else if (!artikel->Find({zuordnung.article_id})) {
      // An article that cannot be read is not entered, so its sales and movements count nowhere,
      // not even in the company figures.
      h.Msgs().Show("STANDARD", 991,
                    "Lesefehler bei Artikel " + platform::FormatInt(zuordnung.article_id),
                    "TdmQuotaplan.Plandaten_Berechnen/1");
    } else {
      const host::Article& a = artikel->Current();
      Artikel eintrag;
      eintrag.vat_code = a.vat_code;
      // Get_Warengruppe_Erste_Stelle, Get_Index_WG_Array.
      eintrag.wg = Get_Index_WG_Array(zuordnung.group_no.substr(0, 1));
      const auto passt = saison_passt.find(a.season_no);
      // Artikel_in_LiefAnalyse_Beruecksichtigen: its supplier's entry (Get_Index_LiefDaten_Array).
      if (eintrag.wg >= 0 && passt != saison_passt.end() && passt->second) {
        auto& liste = FPlandaten.WG_Daten[static_cast<size_t>(eintrag.wg)].Lief_Daten;
        auto it = std::find_if(liste.begin(), liste.end(),
                               [&](const auto& x) { return x.GepNr == a.supplier_partner_no; });
        // A supplier met for the first time gets an entry. KurzNr starts as its partner number and
        // is replaced by the partner's short number when that is not 0; partner 0, or a partner
        // that is not found, leaves the name at its default.
        if (it == liste.end()) {
          TVELA_Quotaplan_Lief_Daten_Rec neu;
          Init_Quotaplan_Lief_Daten_Rec(neu);
          neu.GepNr_Mandant = mandant;
          neu.GepNr = a.supplier_partner_no;
          neu.KurzNr = platform::FormatInt(a.supplier_partner_no);
          if (a.supplier_partner_no != 0 && partner->Find({a.supplier_partner_no})) {
            neu.Name = partner->Current().name;
            if (partner->Current().short_no != 0)
              neu.KurzNr = platform::FormatInt(partner->Current().short_no);
          }
          liste.push_back(std::move(neu));
          // Grows the sums in step with Lief_Daten so that the two indexes stay equal.
          l.lief[static_cast<size_t>(eintrag.wg)].emplace_back();
          // Re-points the iterator after push_back, which may have invalidated it.
          it = liste.end() - 1;
        }
        eintrag.lief = static_cast<int>(it - liste.begin());
      }
      l.artikel.emplace(zuordnung.article_id, eintrag);
    }
    // On a cancel the walk stops with the articles read so far, and Plandaten_Berechnen then skips
    // the later reads.
    if (Abbruch(FPosition)) return;
  }
}

// The sales journal, once through its date index from the earliest day of any period: the company
// and group sales of the periods, the supplier analysis' sales, and the quantities sold after
// VJLA.Bis (they were still in stock that day).
void TdmQuotaplan::Berechne_Umsatz_Und_Warengruppen(Lesen& l) {
  if (l.erster_tag.empty()) return;
  auto rd = host::Current().Data().SalesJournal();
  rd->Open();
  // The range is open at its end: lines after every period are still read, because the sales after
  // VJLA.Bis feed the stock correction.
  rd->SetRange({l.erster_tag}, {});
  int64_t zeilen = 0;
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    // Cancellation is checked every 65536 lines; FPosition stays at the article count, so progress
    // reports do not advance during this read.
    if (++zeilen % 65536 == 0 && Abbruch(FPosition)) return;
    const host::SalesLine& z = rd->Current();
    // Lines without an article, lines of other branches and articles outside "EIGEN" are skipped.
    if (z.article_id == 0 || !l.Filiale(z.branch_no)) continue;
    const auto it = l.artikel.find(z.article_id);
    if (it == l.artikel.end()) continue;
    Artikel& a = it->second;
    const std::string_view d = z.date;
    const Summe wert = InSumme(z.sales_value);
    // Berechne_Umsatz: every article of "EIGEN" counts.
    if (l.vj.Enthaelt(d)) l.firma[0] += wert;
    if (l.vjbh.Enthaelt(d)) l.firma[1] += wert;
    if (l.vjvor.Enthaelt(d)) l.firma[2] += wert;
    if (l.vvj.Enthaelt(d)) l.firma[3] += wert;
    if (l.vvjbh.Enthaelt(d)) l.firma[4] += wert;
    if (a.wg < 0) continue;
    // Berechne_Warengruppen_Daten.
    Lesen::WG& g = l.wg[static_cast<size_t>(a.wg)];
    const Summe preis = InSumme(z.price_change_amount);
    const Spanne* perioden[4] = {&l.vj, &l.vvj, &l.vjbh, &l.vvjbh};
    for (int p = 0; p < 4; ++p) {
      if (!perioden[p]->Enthaelt(d)) continue;
      g.umsatz[p] += wert;
      g.preis[p] += preis;
      g.menge[p] += z.quantity;
    }
    if (a.lief < 0) continue;
    // Berechne_Lieferantenanalyse_Daten.
    Lesen::Lief& s = l.lief[static_cast<size_t>(a.wg)][static_cast<size_t>(a.lief)];
    if (l.vjla.Enthaelt(d)) {
      s.menge += z.quantity;
      s.brutto += wert;
      // Uses the journal's net value when it has one, otherwise gross over (1 + rate / 100) with
      // the rate of the line's day: 119 at rate 19 gives 100.
      s.netto += z.net_value ? InSumme(*z.net_value)
                             : InSumme(z.sales_value / (1 + l.Mwst(a.vat_code, d) / 100));
      s.ekwert += InSumme(z.cost_value);
    }
    // This runs for every analysed article once VJLA is set, whether or not the line falls inside
    // VJLA.
    if (!l.vjla.leer && d > l.vjla.bis) a.bestand_korrektur += z.quantity;
  }
}

// The stock movements, once through their date index: goods receipts of the periods, and every
// movement after VJLA.Bis (it was not yet in stock that day).
void TdmQuotaplan::Berechne_Zugaenge_Und_Bewegungen(Lesen& l) {
  if (l.erster_tag.empty()) return;
  auto rd = host::Current().Data().StockMovements();
  rd->Open();
  rd->SetRange({l.erster_tag}, {});
  int64_t zeilen = 0;
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    if (++zeilen % 65536 == 0 && Abbruch(FPosition)) return;
    const host::StockMovement& b = rd->Current();
    if (!l.Filiale(b.branch_no)) continue;
    const auto it = l.artikel.find(b.article_id);
    // Articles without a plan group are skipped here entirely, unlike in the journal read, where
    // they still count in the company figures.
    if (it == l.artikel.end() || it->second.wg < 0) continue;
    Artikel& a = it->second;
    const std::string_view d = b.date;
    // Every kind of movement after VJLA.Bis is subtracted, receipts included. With today's stock
    // 10, 3 sold after Bis and 5 received after Bis, the stock at Bis comes to 10 + 3 - 5 = 8.
    if (a.lief >= 0 && !l.vjla.leer && d > l.vjla.bis) a.bestand_korrektur -= b.quantity;
    // Only goods receipts feed the purchase and selling value sums.
    if (b.movement_kind != host::kGoodsReceipt) continue;
    Lesen::WG& g = l.wg[static_cast<size_t>(a.wg)];
    const Summe ek = InSumme(b.purchase_value), svk = InSumme(b.retail_value);
    const Spanne* perioden[4] = {&l.vj, &l.vvj, &l.vjbh, &l.vvjbh};
    for (int p = 0; p < 4; ++p) {
      if (!perioden[p]->Enthaelt(d)) continue;
      g.ek[p] += ek;
      g.svk[p] += svk;
    }
    if (a.lief >= 0 && l.vjla.Enthaelt(d)) {
      Lesen::Lief& s = l.lief[static_cast<size_t>(a.wg)][static_cast<size_t>(a.lief)];
      s.zugang_ek += ek;
      s.zugang_menge += b.quantity;
    }
  }
}

// The stock at VJLA.Bis of the analysed articles: today's physical stock (kinds 1 and 8) of the
// plan branches with the corrections of the reads before, valued at the purchase price in effect
// that day (company-wide, the first size range).
void TdmQuotaplan::Berechne_Bestand(Lesen& l) {
  // Without a VJLA period the suppliers keep a stock of 0 and no stock value.
  if (l.vjla.leer) return;
  host::Tables& t = host::Current().Data();
  {
    auto rd = t.Stock();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::StockRow& s = rd->Current();
      if ((s.stock_kind != 1 && s.stock_kind != 8) || !l.Filiale(s.branch_no)) continue;
      const auto it = l.artikel.find(s.article_id);
      // Adds today's quantity to the corrections that the journal and movement reads left for the
      // analysed articles.
      if (it != l.artikel.end() && it->second.lief >= 0) it->second.bestand_korrektur += s.quantity;
    }
  }
  std::unordered_map<int64_t, double> preis;
  {
    auto rd = t.PricesInEffect("purchase_net", 0, l.vjla.bis);
    rd->Open();
    int64_t artikel = 0;
    int erste = 0;
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::PriceRow& p = rd->Current();
      // In key order: the first range of an article comes first, its latest price last.
      if (p.article_id != artikel) {
        artikel = p.article_id;
        erste = p.first_position;
      }
      if (p.first_position == erste) preis[artikel] = p.amount;
    }
  }
  for (const auto& [id, a] : l.artikel) {
    if (a.lief < 0) continue;
    Lesen::Lief& s = l.lief[static_cast<size_t>(a.wg)][static_cast<size_t>(a.lief)];
    // The quantity is always added, but the value only when a price was found, so an article
    // without a price adds stock without any value.
    s.bestand += a.bestand_korrektur;
    const auto p = preis.find(id);
    if (p != preis.end())
      s.bestand_ek += InSumme(static_cast<double>(a.bestand_korrektur) * p->second);
  }
}

bool TdmQuotaplan::Plandaten_Berechnen() {
  // Clears the flag so that a cancel from an earlier run does not stop this one.
  FAbgebrochen = false;
  const bool fertig = Guarded(
      "TdmQuotaplan.Plandaten_Berechnen",
      [&] {
        Init_Warengruppen_Array();
        Lesen l(FPlandaten.Zeitraeume);
        l.wg.resize(FPlandaten.WG_Daten.size());
        l.lief.resize(FPlandaten.WG_Daten.size());
        for (int16_t f : FPlandaten.Filialen) {
          // Branch 0 selects every branch; it is still kept in the list.
          if (f == 0) l.alle_filialen = true;
          l.filialen.push_back(f);
        }
        std::sort(l.filialen.begin(), l.filialen.end());
        // Each later read runs only if nothing before it cancelled.
        ArtLesenInit(l);
        if (!FAbgebrochen) Berechne_Umsatz_Und_Warengruppen(l);
        if (!FAbgebrochen) Berechne_Zugaenge_Und_Bewegungen(l);
        if (!FAbgebrochen) Berechne_Bestand(l);

        // The sums into the plan data (what was summed so far after a cancel).
        TVELA_Quotaplan_Plandaten& p = FPlandaten;
        // The sums are copied even after a cancel, so the plan data shows what was summed up to
        // that point.
        p.Umsatz_VorjahresSaison = AusSumme(l.firma[0]);
        p.Umsatz_VorjahresSaisonAnteilBisHeute = AusSumme(l.firma[1]);
        p.Umsatz_VorjahresVorSaison = AusSumme(l.firma[2]);
        p.Umsatz_VorVorjahresSaison = AusSumme(l.firma[3]);
        p.Umsatz_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = AusSumme(l.firma[4]);
        for (size_t i = 0; i < p.WG_Daten.size(); ++i) {
          TVELA_Quotaplan_WG_Daten_Rec& w = p.WG_Daten[i];
          const Lesen::WG& g = l.wg[i];
          w.Umsatz_Vorjahressaison = AusSumme(g.umsatz[0]);
          w.Umsatz_VorVorjahresSaison = AusSumme(g.umsatz[1]);
          w.Umsatz_VorjahresSaisonAnteilBisHeute = AusSumme(g.umsatz[2]);
          w.Umsatz_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = AusSumme(g.umsatz[3]);
          w.PreisAend_Vorjahressaison = AusSumme(g.preis[0]);
          w.PreisAend_VorVorjahresSaison = AusSumme(g.preis[1]);
          w.PreisAend_VorjahresSaisonAnteilBisHeute = AusSumme(g.preis[2]);
          w.PreisAend_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = AusSumme(g.preis[3]);
          w.Menge_Verkauft_Vorjahressaison = static_cast<double>(g.menge[0]);
          w.Menge_Verkauft_VorVorjahresSaison = static_cast<double>(g.menge[1]);
          w.Menge_Verkauft_VorjahresSaisonAnteilBisHeute = static_cast<double>(g.menge[2]);
          w.Menge_Verkauft_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr =
              static_cast<double>(g.menge[3]);
          w.EK_Spalte_Zugang_Vorjahressaison = AusSumme(g.ek[0]);
          w.EK_Spalte_Zugang_VorVorjahressaison = AusSumme(g.ek[1]);
          w.EK_Spalte_Zugang_VorjahresSaisonAnteilBisHeute = AusSumme(g.ek[2]);
          w.EK_Spalte_Zugang_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = AusSumme(g.ek[3]);
          w.SVK_Spalte_Zugang_Vorjahressaison = AusSumme(g.svk[0]);
          w.SVK_Spalte_Zugang_VorVorjahressaison = AusSumme(g.svk[1]);
          w.SVK_Spalte_Zugang_VorjahresSaisonAnteilBisHeute = AusSumme(g.svk[2]);
          w.SVK_Spalte_Zugang_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr = AusSumme(g.svk[3]);
          for (size_t j = 0; j < w.Lief_Daten.size(); ++j) {
            TVELA_Quotaplan_Lief_Daten_Rec& r = w.Lief_Daten[j];
            const Lesen::Lief& s = l.lief[i][j];
            // The quantity and stock counts are narrowed to int32 for the plan record.
            r.Umsatz_Menge = static_cast<int32_t>(s.menge);
            r.Umsatz_Brutto = AusSumme(s.brutto);
            r.Umsatz_Netto = AusSumme(s.netto);
            r.Umsatz_EKWert = AusSumme(s.ekwert);
            r.Bestand_Menge = static_cast<int32_t>(s.bestand);
            r.Bestand_EKWert = AusSumme(s.bestand_ek);
            r.Zugang_EK = AusSumme(s.zugang_ek);
            r.Zugang_Menge = static_cast<int32_t>(s.zugang_menge);
          }
        }
        // After a cancel the derived values are not recomputed.
        if (!FAbgebrochen) Berechne_Abgeleitete_Werte();
        return true;
      },
      false);
  // True only when the body finished and nothing cancelled; false is the value passed to Guarded
  // for a body that fails.
  return fertig && !FAbgebrochen;
}

void TdmQuotaplan::Berechne_Abgeleitete_Werte() {
  TVELA_Quotaplan_Plandaten& p = FPlandaten;
  const bool e = FExtrapolation;
  // a. Berechne_IstUmsatzVorjahr.
  const double b =
      Hochgerechnet(e, p.Umsatz_VorjahresSaisonAnteilBisHeute, p.Umsatz_VorVorjahresSaison,
                    p.Umsatz_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr,
                    p.Umsatz_VorjahresSaisonAnteilBisHeute);
  // With VJbH 60000, VVJ 100000 and VVJbH 50000 the extrapolated season is 120000; with VJVor
  // 80000 the actual prior year is 200000 and the season's share is 0.6. Without extrapolation, or
  // with VVJbH near zero, VJbH itself stands in for the season.
  p.Umsatz_IstVorjahr = b + p.Umsatz_VorjahresVorSaison;
  p.Saisonanteil = IstNull(p.Umsatz_IstVorjahr) ? 0 : b / p.Umsatz_IstVorjahr;
  // b. Berechne_IstUmsatzVorjahr_Pro_Warengruppe.
  p.Umsatz_IstVorjahr_Summe_Warengruppen = 0;
  for (auto& w : p.WG_Daten) {
    // The group's fallback is its full VJ sales, unlike the company figure above, which falls back
    // to VJbH.
    w.Umsatz_IstVorjahresSaison = Hochgerechnet(
        e, w.Umsatz_VorVorjahresSaison, w.Umsatz_VorjahresSaisonAnteilBisHeute,
        w.Umsatz_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr, w.Umsatz_Vorjahressaison);
    p.Umsatz_IstVorjahr_Summe_Warengruppen += w.Umsatz_IstVorjahresSaison;
  }
  for (auto& w : p.WG_Daten) {
    // The shares add up to 1 unless the total is near zero, in which case each share is 0.
    w.Umsatzanteil = IstNull(p.Umsatz_IstVorjahr_Summe_Warengruppen)
                         ? 0
                         : w.Umsatz_IstVorjahresSaison / p.Umsatz_IstVorjahr_Summe_Warengruppen;
  }
  p.PreisAend_Summe_Warengruppen = 0;
  for (auto& w : p.WG_Daten) {
    // c. Berechne_Preisverluste_Pro_Warengruppe.
    w.PreisAend_Vorjahressaison =
        Hochgerechnet(e, w.PreisAend_VorVorjahresSaison, w.PreisAend_VorjahresSaisonAnteilBisHeute,
                      w.PreisAend_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr,
                      w.PreisAend_VorjahresSaisonAnteilBisHeute);
    p.PreisAend_Summe_Warengruppen += w.PreisAend_Vorjahressaison;
    // Kept as a fraction, not a percentage: -500 over 20000 gives -0.025.
    w.PreisAend_Vorjahressaison_Prozent =
        IstNull(w.Umsatz_IstVorjahresSaison)
            ? 0
            : w.PreisAend_Vorjahressaison / w.Umsatz_IstVorjahresSaison;
    // d. Berechne_Verkaufte_Mengen (a quantity is zero only when it is 0).
    w.Menge_Verkauft = e && w.Menge_Verkauft_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr != 0
                           ? w.Menge_Verkauft_VorVorjahresSaison *
                                 w.Menge_Verkauft_VorjahresSaisonAnteilBisHeute /
                                 w.Menge_Verkauft_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr
                           : w.Menge_Verkauft_VorjahresSaisonAnteilBisHeute;
    // e. Berechne_Durchschnittspreise_Pro_Warengruppe.
    w.DVK_Spalte_Umsatz = w.Menge_Verkauft > 0 ? w.Umsatz_IstVorjahresSaison / w.Menge_Verkauft : 0;
    // f. Berechne_Extrapolation_Zugaenge_SVK_EK_Pro_Warengruppe.
    w.EK_Spalte_Zugang_Vorjahressaison = Hochgerechnet(
        e, w.EK_Spalte_Zugang_VorVorjahressaison, w.EK_Spalte_Zugang_VorjahresSaisonAnteilBisHeute,
        w.EK_Spalte_Zugang_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr,
        w.EK_Spalte_Zugang_VorjahresSaisonAnteilBisHeute);
    w.SVK_Spalte_Zugang_Vorjahressaison =
        Hochgerechnet(e, w.SVK_Spalte_Zugang_VorVorjahressaison,
                      w.SVK_Spalte_Zugang_VorjahresSaisonAnteilBisHeute,
                      w.SVK_Spalte_Zugang_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr,
                      w.SVK_Spalte_Zugang_VorjahresSaisonAnteilBisHeute);
    // g. Berechne_Kalkulation_SVK_EK_Pro_Warengruppe: selling over purchase value.
    w.Kalkulation = IstNull(w.EK_Spalte_Zugang_Vorjahressaison)
                        ? 0
                        : w.SVK_Spalte_Zugang_Vorjahressaison / w.EK_Spalte_Zugang_Vorjahressaison;
    for (auto& r : w.Lief_Daten) {
      // h. Berechne_Prozentualen_Bruttogewinn_Pro_Lieferant: (net - purchase) / net * 100.
      r.BG_Prozent =
          IstNull(r.Umsatz_Netto) ? 0 : (r.Umsatz_Netto - r.Umsatz_EKWert) / r.Umsatz_Netto * 100;
      // i. Berechne_Durchschnitts_EK_Zugang_Pro_Lieferant.
      r.Zugang_DEK = std::abs(r.Zugang_Menge) < 1 ? 0 : r.Zugang_EK / r.Zugang_Menge;
    }
    // j. Sortiere_Daten_LiefAnalyse: largest gross sales first, ties in the order first met.
    std::stable_sort(w.Lief_Daten.begin(), w.Lief_Daten.end(), [](const auto& a, const auto& b) {
      // Sorting happens after the sums were copied, so the new order reaches the log but the
      // per-run sums, now gone, are unaffected.
      return a.Umsatz_Brutto > b.Umsatz_Brutto;
    });
  }
}

// ---- the log file ----

namespace {

// Format's placeholders as the log lines use them, with the suite's regional settings: a width
// right-aligns (counted in characters), "%f" has two decimals.
class LogZeilen {
 public:
  LogZeilen() {
    const host::ProgramContextData& c = host::Current().Context().Data();
    // The decimal separator and the short date format come from the suite's regional settings.
    sep_ = c.decimal_separator;
    datum_ = c.short_date_format;
  }
  static std::string Rechts(std::string text, size_t breite) {
    size_t zeichen = 0;
    // Counts UTF-8 characters by skipping continuation bytes. "Größe" is 7 bytes but 5 characters,
    // so width 9 adds 4 spaces; longer texts are not cut.
    for (unsigned char ch : text) zeichen += (ch & 0xC0) != 0x80;
    if (zeichen < breite) text.insert(0, breite - zeichen, ' ');
    return text;
  }
  std::string F(double v, size_t breite = 0, int dezimalen = 2) const {
    return Rechts(platform::FormatFixed(v, dezimalen, sep_), breite);
  }
  static std::string D(int64_t v, size_t breite = 0) {
    return Rechts(platform::FormatInt(v), breite);
  }
  std::string Datum(const generators::Datum& d) const {
    return d.ok() ? platform::FormatDate(d, datum_) : std::string();
  }

 private:
  char sep_ = ',';
  std::string datum_;
};

}  // namespace

void TdmQuotaplan::Plandaten_Ausgeben() {
  // Without FLogSchreiben no file is written.
  if (!FLogSchreiben) return;
  const LogZeilen z;
  const TVELA_Quotaplan_Plandaten& p = FPlandaten;
  const TVELA_Quotaplan_Zeitraeume& t = p.Zeitraeume;
  host::SafeFile out(FLogPfad);
  auto zeile = [&](std::string_view text) {
    out.Write(text);
    out.Write("\n");
  };
  const std::string s(92, '-');
  auto ueberschrift = [&](std::string_view text) {
    zeile(text);
    zeile(s);
  };
  std::string filialen;
  // The branches are joined with '|' exactly as given to PlanFilialen_Set, including entries that
  // the parse dropped.
  for (size_t i = 0; i < FPlanFilialen.size(); ++i) filialen += (i ? "|" : "") + FPlanFilialen[i];

  zeile(s);
  zeile("Quota@plan-Export");
  zeile("Datum:   " + z.Datum(Heute()));
  zeile("Zeit:    " + platform::FormatLocal("hh:nn:ss"));
  zeile("Filialen: " + filialen);
  zeile(s);

  zeile(s);
  ueberschrift("ZEITRÄUME LIMITPLANUNG");
  zeile("VorjahresZeitraum Limitplanung Von:    " + z.Datum(t.VorjahresZeitraum_Limitplanung.Von));
  zeile("VorjahresZeitraum Limitplanung Bis:    " + z.Datum(t.VorjahresZeitraum_Limitplanung.Bis));
  zeile("VorjahresVorZeitraum Limitplanung Von: " +
        z.Datum(t.VorjahresVorZeitraum_Limitplanung.Von));
  zeile("VorjahresVorZeitraum Limitplanung Bis: " +
        z.Datum(t.VorjahresVorZeitraum_Limitplanung.Bis));
  zeile("VorVorjahresZeitraum Limitplanung Von: " +
        z.Datum(t.VorVorjahresZeitraum_Limitplanung.Von));
  zeile("VorVorjahresZeitraum Limitplanung Bis: " +
        z.Datum(t.VorVorjahresZeitraum_Limitplanung.Bis));

  zeile(s);
  ueberschrift("UNTERNEHMENSZAHLEN");
  zeile("Plansaison:                                   " + LogZeilen::Rechts(FPlanSaison.Typ, 3) +
        " " + LogZeilen::D(FPlanSaison.Jahr, 4));
  zeile("Vorjahressaison:                              " + z.F(p.Umsatz_VorjahresSaison, 9));
  zeile("VorjahresSaisonAnteilBisHeute:                " +
        z.F(p.Umsatz_VorjahresSaisonAnteilBisHeute, 9));
  zeile("VorjahresVorSaison:                           " + z.F(p.Umsatz_VorjahresVorSaison, 9));
  zeile("VorVorjahresSaison:                           " + z.F(p.Umsatz_VorVorjahresSaison, 9));
  zeile("VorVorjahresSaisonAnteilBisHeuteVorEinemJahr: " +
        z.F(p.Umsatz_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr, 9));
  zeile("Summe Umsatz über Warengruppen:               " +
        z.F(p.Umsatz_IstVorjahr_Summe_Warengruppen, 9));
  // These two lines have no width, so they are not aligned with the lines above.
  zeile("Vorjahresumsatz: " + z.F(p.Umsatz_IstVorjahr));
  zeile("Saisonanteil: " + z.F(p.Saisonanteil));

  zeile(s);
  ueberschrift("EINZELNE WARENGRUPPEN");
  for (const TVELA_Quotaplan_WG_Daten_Rec& w : p.WG_Daten) {
    const std::string& b = w.Bezeichnung;
    zeile(b + " Umsatz VorjahresSaison:                              " +
          z.F(w.Umsatz_Vorjahressaison, 9));
    zeile(b + " Umsatz VorVorjahresSaison:                           " +
          z.F(w.Umsatz_VorVorjahresSaison, 9));
    zeile(b + " Umsatz VorjahresSaisonAnteilBisHeute:                " +
          z.F(w.Umsatz_VorjahresSaisonAnteilBisHeute, 9));
    zeile(b + " Umsatz VorVorjahresSaisonAnteilBisHeuteVorEinemJahr: " +
          z.F(w.Umsatz_VorVorjahresSaisonAnteilBisHeuteVorEinemJahr, 9));
    zeile(b + " Umsatz IstVorjahresSaison (hochgerechnet):           " +
          z.F(w.Umsatz_IstVorjahresSaison, 9));
    zeile(b + " Umsatzanteil am Gesamtumsatz:                        " + z.F(w.Umsatzanteil, 9, 5));
    zeile(b +
          " Anteil Standardware:                                 " + z.F(w.Anteil_Standardware, 9));
    zeile(b + " Preisveränderung Vorjahressaison (hochger.):         " +
          z.F(w.PreisAend_Vorjahressaison, 9));
    zeile(b + " Preisveränderung in Prozent:                         " +
          z.F(w.PreisAend_Vorjahressaison_Prozent, 9, 5));
    zeile(b + " LBV:                                                 " + z.F(w.LBV, 9, 1));
    zeile(b + " VOL:                                                 " + z.F(w.VOL, 9, 1));
    zeile(b +
          " Durchschnitts-VK:                                    " + z.F(w.DVK_Spalte_Umsatz, 9));
    zeile(b + " Verkaufte Menge:                                     " + z.F(w.Menge_Verkauft, 9));
    zeile(b + " SG:                                                  " + LogZeilen::D(w.SG, 2));
    zeile(b + " EK-Wert:                                             " +
          z.F(w.EK_Spalte_Zugang_Vorjahressaison, 9));
    zeile(b + " SVK-Wert:                                            " +
          z.F(w.SVK_Spalte_Zugang_Vorjahressaison, 9));
    zeile(b + " Kalkulation:                                         " + z.F(w.Kalkulation, 9, 5));
    zeile(s);
  }

  zeile(s);
  ueberschrift("LIEFERANTENANALYSE");
  zeile(s);
  ueberschrift("ZEITRÄUME LIEFERANTENANALYSE");
  zeile("VorjahresZeitraum Lieferantenanalyse Von:    " +
        z.Datum(t.VorjahresZeitraum_LiefAnalyse.Von));
  zeile("VorjahresZeitraum Lieferantenanalyse Bis:    " +
        z.Datum(t.VorjahresZeitraum_LiefAnalyse.Bis));
  zeile("VorVorjahresZeitraum Lieferantenanalyse Von: " +
        z.Datum(t.VorVorjahresZeitraum_LiefAnalyse.Von));
  zeile("VorVorjahresZeitraum Lieferantenanalyse Bis: " +
        z.Datum(t.VorVorjahresZeitraum_LiefAnalyse.Bis));

  // After a completed run the suppliers appear in sorted order, largest gross sales first.
  for (const TVELA_Quotaplan_WG_Daten_Rec& w : p.WG_Daten) {
    zeile(s);
    zeile("Warengruppe: " + w.Bezeichnung);
    zeile(s);
    for (const TVELA_Quotaplan_Lief_Daten_Rec& r : w.Lief_Daten) {
      // Names are right-aligned to 30 characters and longer names are not cut.
      zeile("Name:                " + LogZeilen::Rechts(r.Name, 30));
      zeile("KurzNr:               " + LogZeilen::Rechts(r.KurzNr, 4));
      zeile("Umsatz-Menge:         " + LogZeilen::D(r.Umsatz_Menge, 9));
      zeile("Umsatz-Brutto:      " + z.F(r.Umsatz_Brutto, 9));
      zeile("Umsatz-Netto:       " + z.F(r.Umsatz_Netto, 9));
      zeile("Bestand-Menge:        " + LogZeilen::D(r.Bestand_Menge, 5));
      zeile("Proz. Bruttogewinn: " + z.F(r.BG_Prozent, 9, 5));
      zeile("Durchschn. EK-Wert: " + z.F(r.Zugang_DEK, 9));
      zeile("Bestand-EK-Wert:    " + z.F(r.Bestand_EKWert, 9));
      zeile("Umsatz-EK-Wert:     " + z.F(r.Umsatz_EKWert, 9));
      zeile("Zugang-EK-Wert:     " + z.F(r.Zugang_EK, 9));
      zeile("Zugang-Menge:         " + LogZeilen::D(r.Zugang_Menge, 5));
      zeile(s);
    }
  }
  // Commit comes last, after every line has been written.
  out.Commit();
}

}  // namespace vela::generators
