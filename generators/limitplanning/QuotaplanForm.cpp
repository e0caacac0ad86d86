/*
 * Builds the settings dialog of the limit-planning generator and two pick dialogs: one lists host
 * seasons, the other lists the one-character goods groups of the "EIGEN" range.
 * TQuotaplanEdit::Execute passes the generator to TfrmQuotaplan::SetQuotaplan, which fills the
 * season and branch lists and then copies the generator's settings into the controls through
 * DatenZuMaske. OK runs TesteMaskenDaten first, and only when every check passes does
 * DatenVonMaske write the controls back before the modal result becomes mrOk. The grid vtWG keeps
 * a header in row 0 and one group per row across six columns. Groups are stored in the generator
 * as entries "number|name|share|LBV|VOL|SG". Nearly every handler runs inside Guarded under its
 * own operation name.
 */
#include "generators/limitplanning/QuotaplanForm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;
namespace fs = std::filesystem;

namespace {

using Zeile = std::array<std::string, 6>;

// An invalid date, such as a default-built Datum, shows as an empty field instead of a formatted
// value.
std::string DatumIn(const Datum& d) {
  return d.ok() ? platform::FormatDate(d, "yyyy-mm-dd") : std::string();
}

// Text that does not parse as yyyy-mm-dd after trimming, including empty text, becomes a default
// Datum, which DatumIn turns back into an empty field.
Datum DatumAus(const platform::TDateEdit& e) {
  return platform::ParseDate(platform::Trim(e.Text()), "yyyy-mm-dd").value_or(Datum{});
}

// A decimal of a grid cell within its range, rounded to its places; 0 when it is no number.
double Begrenzt(std::string_view text, int stellen, double min, double max) {
  // Clamps before rounding. Example: "1234,567" with 2 places becomes 1234.567, times 100 gives
  // 123456.7, rounds to 123457, and ends as 1234.57. Every caller passes min below max, as
  // std::clamp requires.
  const double v = std::clamp(quotaplan::Dezimal(text), min, max);
  const double f = std::pow(10.0, stellen);
  return std::round(v * f) / f;
}

// Every failed settings check is reported as message 994 of group STANDARD, attributed to
// TesteMaskenDaten.
void Pruefung(const std::string& text) {
  host::Current().Msgs().Show("STANDARD", 994, text, "TfrmQuotaplan.TesteMaskenDaten");
}

// An empty path is checked as the current directory. The error_code overload makes any filesystem
// error count as a missing folder instead of throwing.
bool OrdnerFehlt(const std::string& pfad) {
  std::error_code ec;
  return !fs::is_directory(pfad.empty() ? fs::path(".") : fs::path(pfad), ec);
}

}  // namespace

std::string VBStringFilter(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("/\\?*[]:|#").find(c) == std::string_view::npos) out += c;
  }
  return out;
}

// ---- the season dialog ----

TfrmSaisonWahl::TfrmSaisonWahl() : TForm("frmSaisonWahl", "Saison wählen") {
  SetSetupName(Name());
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  std::vector<std::string> texte;
  Guarded("TfrmSaisonWahl.FormCreate", [&] {
    auto rd = host::Current().Data().Seasons();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Season& s = rd->Current();
      // Skips seasons with an empty type or year 0, so every entry has the form "type year" that
      // Saison_Kurztyp_Get and Saison_Jahr_Get parse.
      if (s.type.empty() || s.year == 0) continue;
      texte.push_back(s.type + " " + platform::FormatInt(s.year));
    }
  });
  lbSaisons.SetItems(std::move(texte));
  // A double click and OK both close the dialog with mrOk.
  lbSaisons.OnDblClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

// Returns empty text when nothing is selected. btnSaisonClick rejects that because it is shorter
// than four characters.
std::string TfrmSaisonWahl::Gewaehlt() const {
  const int i = lbSaisons.ItemIndex();
  return i < 0 ? std::string() : lbSaisons.Items()[static_cast<size_t>(i)];
}

// ---- the selection of "EIGEN" groups ----

TfrmEigenWGAuswahl::TfrmEigenWGAuswahl()
    : TForm("frmEigenWGAuswahl", "Warengruppen aus \"EIGEN\" wählen") {
  SetSetupName(Name());
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  Guarded("TfrmEigenWGAuswahl.FormCreate", [&] {
    auto rd = host::Current().Data().GoodsGroups();
    rd->Open();
    // Limits the walk to records keyed "EIGEN".
    rd->SetRange({std::string("EIGEN")}, {std::string("EIGEN")});
    std::set<std::string> gesehen;
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::GoodsGroup& g = rd->Current();
      if (g.number.empty()) continue;
      // Each group is folded to the first character of its number. For example, records "110", "1"
      // (Damen) and "220" give group "1" named Damen and a nameless group "2".
      const std::string nr = g.number.substr(0, 1);
      // A one-character record supplies the name. If its group was already created nameless by a
      // longer number, the loop below names it. A second one-character record with the same number
      // overwrites the name.
      if (g.number.size() == 1) {
        if (gesehen.insert(nr).second) {
          gruppen_.push_back({nr, VBStringFilter(g.text)});
        } else {
          for (Gruppe& x : gruppen_) {
            if (x.nummer == nr) x.name = VBStringFilter(g.text);
          }
        }
      } else if (gesehen.insert(nr).second) {
        gruppen_.push_back({nr, ""});
      }
    }
  });
  // Sorts by string before the list is filled, so position i in clbGruppen is entry i of gruppen_,
  // which Gewaehlt relies on.
  std::sort(gruppen_.begin(), gruppen_.end(),
            [](const Gruppe& a, const Gruppe& b) { return a.nummer < b.nummer; });
  for (const Gruppe& g : gruppen_)
    clbGruppen.AddItem(g.nummer + " - " + (g.name.empty() ? "WG" + g.nummer : g.name));
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

// Maps checked list positions to gruppen_ by index, in the sorted order.
std::vector<TfrmEigenWGAuswahl::Gruppe> TfrmEigenWGAuswahl::Gewaehlt() const {
  std::vector<Gruppe> out;
  for (size_t i = 0; i < gruppen_.size(); ++i) {
    if (clbGruppen.Checked(i)) out.push_back(gruppen_[i]);
  }
  return out;
}

// ---- the settings form ----

TfrmQuotaplan::TfrmQuotaplan() : TForm("frmQuotaplan", "Einstellungen Limitplanung") {
  FormCreate();
}

void TfrmQuotaplan::FormCreate() {
  SetSetupName(Name());
  pnlOuter.SetGrow(true);
  pcMain.SetGrow(true);
  vtWG.SetGrow(true);
  clbFilialen.SetGrow(true);
  for (platform::TPanel* p : {&pnlExportPfad, &pnlSaison, &pnlZRLimitplanung, &pnlLiefAnalyse,
                              &pnlWGKnoepfe, &pnlLog, &pnlFilialKnoepfe, &pnlButton})
    p->SetLayout(platform::TLayout::Row);
  btnOK.SetDefault(true);
  btnCancel.SetCancel(true);
  edtSaison.SetEditable(true);
  btnExportPfad.SetHint("Verzeichnis wählen");
  btnSaison.SetHint("Saison wählen");
  btnLog.SetHint("Log-Datei wählen");
  // Number and name come from the group selection; the four figures are typed.
  vtWG.SetEditable(true);
  vtWG.SetColumnEditable(kNr, false);
  vtWG.SetColumnEditable(kBez, false);
  vtWG.SetSize(6, 1);
  const char* koepfe[] = {"WG-Nr.",   "WG-Bezeichnung", "Anteil Std.ware in €",
                          "LBV in %", "VOL in %",       "SG"};
  for (int c = 0; c < 6; ++c) vtWG.SetCell(c, 0, koepfe[c]);
  vtWG.SetHint(
      "Nummer | Bezeichnung | Anteil der Standardware zum VK-Umsatz | Lagerbestandsveränderung | "
      "Vororderlimit | Sortimentsgröße");

  btnOK.OnClick = [this] { btnOKClick(); };
  btnCancel.OnClick = [this] {
    Guarded("TfrmQuotaplan.btnCancelClick", [&] { SetModalResult(TModalResult::mrCancel); });
  };
  btnConfigSave.OnClick = [this] { btnConfigSaveClick(); };
  btnConfigLoad.OnClick = [this] { btnConfigLoadClick(); };
  btnConfigDelete.OnClick = [this] { btnConfigDeleteClick(); };
  btnExportPfad.OnClick = [this] { btnExportPfadClick(); };
  btnSaison.OnClick = [this] { btnSaisonClick(); };
  edtSaison.OnChange = [this] { Zeitraeume_Fuellen(); };
  btnZRLimitplanungDatumVon.OnClick = [this] { Datum_Einstellen(edtZRLimitplanungDatumVon); };
  btnZRLimitplanungDatumBis.OnClick = [this] { Datum_Einstellen(edtZRLimitplanungDatumBis); };
  btnLiefAnalyseDatumVon.OnClick = [this] { Datum_Einstellen(edtLiefAnalyseDatumVon); };
  btnLiefAnalyseDatumBis.OnClick = [this] { Datum_Einstellen(edtLiefAnalyseDatumBis); };
  btnWGSuchen.OnClick = [this] { btnWGSuchenClick(); };
  btnWGLoeschen.OnClick = [this] { btnWGLoeschenClick(); };
  btnHoch.OnClick = [this] { Verschieben(-1); };
  btnRunter.OnClick = [this] { Verschieben(1); };
  // Passes column -1 and empty text. vtWGEdit ignores both and re-normalizes the whole current
  // row.
  vtWG.OnEdit = [this] {
    const int r = vtWG.Row();
    vtWGEdit(-1, r, "");
  };
  vtWG.OnHeaderClick = [this](int col) { vtWGHeaderClick(col); };
  btnLog.OnClick = [this] { btnLogClick(); };
  chbLog.OnClick = [this] { Schalter(); };
  rbtnAlleFilialen.OnClick = [this] { Schalter(); };
  rbtnSelFilialen.OnClick = [this] { Schalter(); };
  btnCheckAll.OnClick = [this] { Markieren(false); };
  btnToggle.OnClick = [this] { Markieren(true); };
}

// Uses the same filter as the season dialog: only entries with a type and a nonzero year.
std::vector<std::string> TfrmQuotaplan::Saisontexte() const {
  std::vector<std::string> out;
  Guarded("TfrmQuotaplan.Saisontexte", [&] {
    auto rd = host::Current().Data().Seasons();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Season& s = rd->Current();
      if (!s.type.empty() && s.year != 0) out.push_back(s.type + " " + platform::FormatInt(s.year));
    }
  });
  return out;
}

// Every other handler dereferences FQuotaplan, so this must run with a generator first. The lists
// are rebuilt on each call. Each branch number is kept as the item's object, an int, which
// Filialen_Einstellen and DatenVonMaske read back with any_cast<int>.
void TfrmQuotaplan::SetQuotaplan(TQuotaplan* value) {
  FQuotaplan = value;
  Guarded("TfrmQuotaplan.SetQuotaplan", [&] {
    edtSaison.SetItems(Saisontexte());
    clbFilialen.ClearItems();
    auto rd = host::Current().Data().Branches();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::Branch& b = rd->Current();
      clbFilialen.AddItem(platform::FormatInt(b.branch_no) + " - " + b.name, b.branch_no);
    }
  });
  if (FQuotaplan) DatenZuMaske();
}

// Runs on every change of the season text. Text that does not yield both a type and a nonzero year
// leaves the dates untouched. Otherwise the current date fields, possibly default dates, go to
// Zeitraeume_Einstellen, and whatever lp and la hold afterwards is shown.
void TfrmQuotaplan::Zeitraeume_Fuellen() {
  const std::string text(platform::Trim(edtSaison.Text()));
  const TVELA_Saison s{TdmQuotaplan::Saison_Kurztyp_Get(text), TdmQuotaplan::Saison_Jahr_Get(text)};
  if (s.Typ.empty() || s.Jahr == 0) return;
  TVELA_Zeitraum lp{DatumAus(edtZRLimitplanungDatumVon), DatumAus(edtZRLimitplanungDatumBis)};
  TVELA_Zeitraum la{DatumAus(edtLiefAnalyseDatumVon), DatumAus(edtLiefAnalyseDatumBis)};
  TQuotaplan::Zeitraeume_Einstellen(s, lp, la);
  edtZRLimitplanungDatumVon.SetText(DatumIn(lp.Von));
  edtZRLimitplanungDatumBis.SetText(DatumIn(lp.Bis));
  edtLiefAnalyseDatumVon.SetText(DatumIn(la.Von));
  edtLiefAnalyseDatumBis.SetText(DatumIn(la.Bis));
}

// Saves data rows 1 to r-1, grows the grid by one row, writes them back, and fills the new row r.
// The share is formatted with 2 places, LBV and VOL with 1.
void TfrmQuotaplan::Zeile_Anhaengen(const std::string& nummer, const std::string& name,
                                    double anteil, double lbv, double vol, int sg) {
  const int r = vtWG.RowCount();
  std::vector<Zeile> alt;
  for (int i = 1; i < r; ++i) {
    Zeile z;
    for (int c = 0; c < 6; ++c) z[static_cast<size_t>(c)] = vtWG.Cell(c, i);
    alt.push_back(z);
  }
  vtWG.SetSize(6, r + 1);
  for (int i = 1; i < r; ++i) {
    for (int c = 0; c < 6; ++c)
      vtWG.SetCell(c, i, alt[static_cast<size_t>(i - 1)][static_cast<size_t>(c)]);
  }
  vtWG.SetCell(kNr, r, nummer);
  vtWG.SetCell(kBez, r, VBStringFilter(name));
  vtWG.SetCell(kAnteil, r, quotaplan::DezimalText(anteil, 2));
  vtWG.SetCell(kLBV, r, quotaplan::DezimalText(lbv, 1));
  vtWG.SetCell(kVOL, r, quotaplan::DezimalText(vol, 1));
  vtWG.SetCell(kSG, r, platform::FormatInt(sg));
}

// A branch is checked only in selected-branches mode and only if its number text appears in
// Filialen(). In all-branches mode every box is cleared. If FilialenWahl is neither value, both
// radio buttons end up unchecked.
void TfrmQuotaplan::Filialen_Einstellen() {
  const TQuotaplan& g = *FQuotaplan;
  rbtnAlleFilialen.SetChecked(g.FilialenWahl() == elfwAlleFilialen);
  rbtnSelFilialen.SetChecked(g.FilialenWahl() == elfwSelektierteFilialen);
  for (size_t i = 0; i < clbFilialen.Count(); ++i) {
    const std::string nr = platform::FormatInt(std::any_cast<int>(clbFilialen.Object(i)));
    const bool gewaehlt =
        g.FilialenWahl() == elfwSelektierteFilialen &&
        std::find(g.Filialen().begin(), g.Filialen().end(), nr) != g.Filialen().end();
    clbFilialen.SetChecked(i, gewaehlt);
  }
}

void TfrmQuotaplan::DatenZuMaske() {
  Guarded("TfrmQuotaplan.DatenZuMaske", [&] {
    const TQuotaplan& g = *FQuotaplan;
    edtExportPfad.SetText(g.Exportpfad());
    // A season counts as set when it has a type or a nonzero year. Only then are the periods
    // re-derived.
    const bool saison = !g.Saison().Typ.empty() || g.Saison().Jahr != 0;
    edtSaison.SetText(saison ? g.Saison().Typ + " " + platform::FormatInt(g.Saison().Jahr) : "");
    edtZRLimitplanungDatumVon.SetText(DatumIn(g.ZRLimitplanung().Von));
    edtZRLimitplanungDatumBis.SetText(DatumIn(g.ZRLimitplanung().Bis));
    edtLiefAnalyseDatumVon.SetText(DatumIn(g.ZRLiefAnalyse().Von));
    edtLiefAnalyseDatumBis.SetText(DatumIn(g.ZRLiefAnalyse().Bis));
    if (saison) Zeitraeume_Fuellen();
    Filialen_Einstellen();
    // The names of "EIGEN"'s one-character groups.
    std::map<std::string, std::string> namen;
    auto rd = host::Current().Data().GoodsGroups();
    rd->Open();
    rd->SetRange({std::string("EIGEN")}, {std::string("EIGEN")});
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      if (rd->Current().number.size() == 1) namen[rd->Current().number] = rd->Current().text;
    }
    // Resets the grid to the header row so loading does not append to the old rows.
    vtWG.SetSize(6, 1);
    for (const std::string& eintrag : g.Warengruppen()) {
      std::vector<std::string> f;
      std::string_view rest = eintrag;
      // Splits at every '|'. Padding to at least six fields makes missing figures empty, so they
      // parse as 0. For example, "2|Kinder" gives "2", "Kinder" and four empty fields.
      while (true) {
        const size_t bar = rest.find('|');
        f.emplace_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
      }
      f.resize(std::max<size_t>(f.size(), 6));
      const auto n = namen.find(f[0]);
      // The stored name field is ignored. The name comes from "EIGEN", else "WG" plus the number.
      Zeile_Anhaengen(f[0], n != namen.end() && !n->second.empty() ? n->second : "WG" + f[0],
                      quotaplan::Dezimal(f[2]), quotaplan::Dezimal(f[3]), quotaplan::Dezimal(f[4]),
                      static_cast<int>(platform::ParseInt(platform::Trim(f[5]), 0)));
    }
    chbLog.SetChecked(g.LogSchreiben());
    edtLog.SetText(g.LogPfad());
    chbHochrechnung.SetChecked(g.Hochrechnung());
    // Runs last so the enabled states match the just-loaded check boxes.
    Schalter();
  });
}

void TfrmQuotaplan::DatenVonMaske() {
  Guarded("TfrmQuotaplan.DatenVonMaske", [&] {
    TQuotaplan& g = *FQuotaplan;
    g.SetExportpfad(std::string(platform::Trim(edtExportPfad.Text())));
    const std::string s(platform::Trim(edtSaison.Text()));
    g.SetSaison({TdmQuotaplan::Saison_Kurztyp_Get(s), TdmQuotaplan::Saison_Jahr_Get(s)});
    g.SetZRLimitplanung({DatumAus(edtZRLimitplanungDatumVon), DatumAus(edtZRLimitplanungDatumBis)});
    g.SetZRLiefAnalyse({DatumAus(edtLiefAnalyseDatumVon), DatumAus(edtLiefAnalyseDatumBis)});
    if (rbtnAlleFilialen.Checked()) {
      g.SetFilialenWahl(elfwAlleFilialen);
      // All branches are stored as the single branch "0".
      g.SetFilialen({"0"});
    } else {
      g.SetFilialenWahl(elfwSelektierteFilialen);
      // Stores checked branch numbers as text, in list order. An empty result is blocked by
      // TesteMaskenDaten when called through OK or Save.
      std::vector<std::string> f;
      for (size_t i = 0; i < clbFilialen.Count(); ++i) {
        if (clbFilialen.Checked(i))
          f.push_back(platform::FormatInt(std::any_cast<int>(clbFilialen.Object(i))));
      }
      g.SetFilialen(std::move(f));
    }
    std::vector<std::string> wg;
    for (int r = 1; r < vtWG.RowCount(); ++r) {
      std::string name = VBStringFilter(vtWG.Cell(kBez, r));
      // The name loses both the filtered characters and its spaces, so it cannot break the '|'
      // layout.
      name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
      // Each figure is clamped and rounded as in vtWGEdit: share 0 to 999999.99 with 2 places, LBV
      // -100 to 100 with 1, VOL 0 to 100 with 1. A non-numeric SG becomes 0.
      wg.push_back(std::string(platform::Trim(vtWG.Cell(kNr, r))) + "|" + name + "|" +
                   quotaplan::DezimalText(Begrenzt(vtWG.Cell(kAnteil, r), 2, 0, 999999.99), 2) +
                   "|" + quotaplan::DezimalText(Begrenzt(vtWG.Cell(kLBV, r), 1, -100, 100), 1) +
                   "|" + quotaplan::DezimalText(Begrenzt(vtWG.Cell(kVOL, r), 1, 0, 100), 1) + "|" +
                   platform::FormatInt(platform::ParseInt(platform::Trim(vtWG.Cell(kSG, r)), 0)));
    }
    g.SetWarengruppen(std::move(wg));
    g.SetLogSchreiben(chbLog.Checked());
    g.SetLogPfad(std::string(platform::Trim(edtLog.Text())));
    g.SetHochrechnung(chbHochrechnung.Checked());
  });
}

// Checks run in a fixed order and only the first failure is shown. zeilen counts data rows without
// the header.
bool TfrmQuotaplan::TesteMaskenDaten() {
  return Guarded(
      "TfrmQuotaplan.TesteMaskenDaten",
      [&] {
        const std::string pfad(platform::Trim(edtExportPfad.Text()));
        const std::string log(platform::Trim(edtLog.Text()));
        const int zeilen = vtWG.RowCount() - 1;
        bool einstellig = true, doppelt = false, gewaehlt = false;
        std::set<std::string> nummern;
        for (int r = 1; r <= zeilen; ++r) {
          const std::string nr(platform::Trim(vtWG.Cell(kNr, r)));
          // Numbers are compared after trimming. An empty number fails the one-character check,
          // and two empty numbers also count as a duplicate.
          einstellig = einstellig && nr.size() == 1;
          doppelt = doppelt || !nummern.insert(nr).second;
        }
        for (size_t i = 0; i < clbFilialen.Count(); ++i)
          gewaehlt = gewaehlt || clbFilialen.Checked(i);
        std::string text;
        if (pfad.empty()) {
          text = "Bitte geben Sie das Verzeichnis für den Export an.";
        } else if (OrdnerFehlt(pfad)) {
          text = "Der angegebene Pfad " + pfad + " existiert nicht.";
        } else if (platform::Trim(edtSaison.Text()).empty()) {
          text = "Bitte geben Sie eine Saison an.";
        } else if (zeilen <= 0) {
          text = "Bitte geben Sie Warengruppen an.";
        } else if (zeilen >= 11) {
          text = "Bitte geben Sie nur max. 10 Warengruppen an.";
        } else if (!einstellig) {
          text = "Bitte geben Sie nur einstellige Warengruppen an.";
        } else if (doppelt) {
          text = "Bitte geben Sie jede Warengruppe nur einmal an.";
        } else if (!rbtnAlleFilialen.Checked() && !rbtnSelFilialen.Checked()) {
          text = "Bitte geben Sie die zu planenden Filialen an.";
        } else if (rbtnSelFilialen.Checked() && !gewaehlt) {
          text = "Bitte geben Sie mindestens eine Filiale an.";
        } else if (chbLog.Checked() && log.empty()) {
          text = "Bitte geben Sie den Pfad für die Log-Datei an.";
        } else if (chbLog.Checked() && OrdnerFehlt(fs::path(log).parent_path().string())) {
          text = "Der angegebene Pfad " + log + " existiert nicht.";
        }
        // Passes silently; every failing case has set a message.
        if (text.empty()) return true;
        Pruefung(text);
        return false;
      },
      false);
}

// The log path controls follow the log box, and the branch list and its buttons are usable only in
// selected-branches mode.
void TfrmQuotaplan::Schalter() {
  edtLog.SetEnabled(chbLog.Checked());
  btnLog.SetEnabled(chbLog.Checked());
  clbFilialen.SetEnabled(rbtnSelFilialen.Checked());
  btnCheckAll.SetEnabled(rbtnSelFilialen.Checked());
  btnToggle.SetEnabled(rbtnSelFilialen.Checked());
}

// With umkehren each box flips; without it every box is checked.
void TfrmQuotaplan::Markieren(bool umkehren) {
  for (size_t i = 0; i < clbFilialen.Count(); ++i)
    clbFilialen.SetChecked(i, umkehren ? !clbFilialen.Checked(i) : true);
}

void TfrmQuotaplan::vtWGHeaderClick(int col) {
  Guarded("TfrmQuotaplan.vtWGHeaderClick", [&] {
    const int r = vtWG.Row();
    // Opens the editor for the clicked column in the current row, and only when a data row is
    // selected.
    if (r >= 1 && r < vtWG.RowCount()) vtWG.EditCell(col, r);
  });
}

// Normalizes the row after each edit. For example, LBV "150" becomes 100, VOL "-4" becomes 0, and
// SG "abc" or beyond the int32 range becomes 0.
void TfrmQuotaplan::vtWGEdit(int, int row, const std::string&) {
  Guarded("TfrmQuotaplan.vtWGEdit", [&] {
    if (row < 1 || row >= vtWG.RowCount()) return;
    // The number and the name are not edited here: they come from the group selection.
    vtWG.SetCell(kBez, row, VBStringFilter(vtWG.Cell(kBez, row)));
    vtWG.SetCell(kAnteil, row,
                 quotaplan::DezimalText(Begrenzt(vtWG.Cell(kAnteil, row), 2, 0, 999999.99), 2));
    vtWG.SetCell(kLBV, row,
                 quotaplan::DezimalText(Begrenzt(vtWG.Cell(kLBV, row), 1, -100, 100), 1));
    vtWG.SetCell(kVOL, row, quotaplan::DezimalText(Begrenzt(vtWG.Cell(kVOL, row), 1, 0, 100), 1));
    const int64_t sg = platform::ParseInt(platform::Trim(vtWG.Cell(kSG, row)), 0);
    vtWG.SetCell(kSG, row, platform::FormatInt(sg < INT32_MIN || sg > INT32_MAX ? 0 : sg));
  });
}

void TfrmQuotaplan::btnWGSuchenClick() {
  Guarded("TfrmQuotaplan.btnWGSuchenClick", [&] {
    TfrmEigenWGAuswahl dlg;
    if (dlg.ShowModal() != TModalResult::mrOk) return;
    // Nameless groups are always appended, so they can repeat; TesteMaskenDaten then catches the
    // duplicate number. Named groups are skipped when a row already shows exactly that name.
    for (const TfrmEigenWGAuswahl::Gruppe& g : dlg.Gewaehlt()) {
      if (g.name.empty()) {
        Zeile_Anhaengen(g.nummer, "WG" + g.nummer, 0, 0, 0, 0);
        continue;
      }
      bool vorhanden = false;
      for (int r = 1; r < vtWG.RowCount(); ++r)
        vorhanden = vorhanden || vtWG.Cell(kBez, r) == g.name;
      if (!vorhanden) Zeile_Anhaengen(g.nummer, g.name, 0, 0, 0, 0);
    }
  });
}

void TfrmQuotaplan::btnWGLoeschenClick() {
  Guarded("TfrmQuotaplan.btnWGLoeschenClick", [&] {
    const int weg = vtWG.Row();
    // Nothing happens without a selected data row. The grid is rebuilt without the removed row.
    if (weg < 1 || weg >= vtWG.RowCount()) return;
    std::vector<Zeile> zeilen;
    for (int r = 1; r < vtWG.RowCount(); ++r) {
      if (r == weg) continue;
      Zeile z;
      for (int c = 0; c < 6; ++c) z[static_cast<size_t>(c)] = vtWG.Cell(c, r);
      zeilen.push_back(z);
    }
    vtWG.SetSize(6, static_cast<int>(zeilen.size()) + 1);
    for (size_t r = 0; r < zeilen.size(); ++r) {
      for (int c = 0; c < 6; ++c)
        vtWG.SetCell(c, static_cast<int>(r) + 1, zeilen[r][static_cast<size_t>(c)]);
    }
    // The selection stays at the same index, or moves to the last row, or becomes -1 when none
    // remain. Example: deleting row 3 of 3 selects row 2; deleting the only row gives min(1, 0) =
    // 0, so -1.
    vtWG.SetRow(std::min(weg, vtWG.RowCount() - 1) >= 1 ? std::min(weg, vtWG.RowCount() - 1) : -1);
  });
}

void TfrmQuotaplan::Verschieben(int richtung) {
  Guarded("TfrmQuotaplan.Verschieben", [&] {
    const int r = vtWG.Row(), ziel = r + richtung;
    // Moves never cross the header or the end. For example, moving the first data row up targets
    // row 0 and is ignored.
    if (r < 1 || r >= vtWG.RowCount() || ziel < 1 || ziel >= vtWG.RowCount()) return;
    for (int c = 0; c < 6; ++c) {
      const std::string a = vtWG.Cell(c, r);
      vtWG.SetCell(c, r, vtWG.Cell(c, ziel));
      vtWG.SetCell(c, ziel, a);
    }
    // The selection follows the moved row, so repeated clicks keep moving it.
    vtWG.SetRow(ziel);
  });
}

void TfrmQuotaplan::btnExportPfadClick() {
  Guarded("TfrmQuotaplan.btnExportPfadClick", [&] {
    platform::TdlgVerzeichnis dlg;
    dlg.Titel = "Bitte wählen Sie ein Verzeichnis.";
    dlg.Start = std::string(platform::Trim(edtExportPfad.Text()));
    // The chosen folder replaces the field only when the dialog is confirmed.
    if (dlg.Execute()) edtExportPfad.SetText(dlg.Verzeichnis().string());
  });
}

void TfrmQuotaplan::btnSaisonClick() {
  Guarded("TfrmQuotaplan.btnSaisonClick", [&] {
    TfrmSaisonWahl dlg;
    if (dlg.ShowModal() != TModalResult::mrOk) return;
    const std::string t = dlg.Gewaehlt();
    // Rejects anything shorter than four characters, including the empty text returned when
    // nothing was picked.
    if (t.size() < 4) {
      host::Current().Msgs().Show("STANDARD", 994, "Bitte wählen Sie eine sinnvolle Saison.",
                                  "TfrmQuotaplan.btnSaisonClick");
      return;
    }
    // Rewrites the text in normalized form, e.g. " F/S  2026" becomes "F/S 2026".
    edtSaison.SetText(TdmQuotaplan::Saison_Kurztyp_Get(t) + " " +
                      platform::FormatInt(TdmQuotaplan::Saison_Jahr_Get(t)));
    // Re-derives the periods for the new season.
    Zeitraeume_Fuellen();
  });
}

void TfrmQuotaplan::Datum_Einstellen(platform::TDateEdit& feld) {
  Guarded("TfrmQuotaplan.Datum_Einstellen", [&] {
    platform::TdlgDatum dlg;
    // The date dialog starts from the field's current text, and the field changes only when the
    // dialog is confirmed.
    dlg.Datum = feld.Text();
    if (dlg.Execute()) feld.SetText(dlg.Datum);
  });
}

void TfrmQuotaplan::btnLogClick() {
  Guarded("TfrmQuotaplan.btnLogClick", [&] {
    platform::TdlgSpeichern dlg;
    dlg.Titel = "Bitte wählen Sie die Log-Datei...";
    dlg.Filter = "Log-Dateien (*.log)|*.log|Alle Dateien (*.*)|*.*";
    dlg.DefaultExt = "log";
    dlg.Dateiname = std::string(platform::Trim(edtLog.Text()));
    // The chosen file name replaces the field only when the save dialog is confirmed.
    if (dlg.Execute()) edtLog.SetText(dlg.Dateiname);
  });
}

void TfrmQuotaplan::btnOKClick() {
  Guarded("TfrmQuotaplan.btnOKClick", [&] {
    // Resets the result first, so a failed check keeps the dialog open.
    SetModalResult(TModalResult::mrNone);
    if (!TesteMaskenDaten()) return;
    DatenVonMaske();
    SetModalResult(TModalResult::mrOk);
  });
}

void TfrmQuotaplan::btnConfigSaveClick() {
  Guarded("TfrmQuotaplan.btnConfigSaveClick", [&] {
    if (!TesteMaskenDaten()) return;
    // The generator takes the form's values before saving, so they stay in it even if the dialog
    // is later cancelled.
    DatenVonMaske();
    FQuotaplan->Speichern_Dialog();
  });
}

void TfrmQuotaplan::btnConfigLoadClick() {
  Guarded("TfrmQuotaplan.btnConfigLoadClick", [&] {
    FQuotaplan->Laden_Dialog();
    // Reloads the controls from whatever Laden_Dialog left in the generator.
    DatenZuMaske();
  });
}

void TfrmQuotaplan::btnConfigDeleteClick() {
  // Delegates deleting a stored configuration to the generator's own dialog.
  Guarded("TfrmQuotaplan.btnConfigDeleteClick", [&] { FQuotaplan->Config_Delete_Dialog(); });
}

// ---- the launcher ----

const framework::TVODOveeratorEditClass& TQuotaplanEdit::Class() {
  // A function-local static, so the class record is built once and the same reference is returned
  // on every call.
  static const framework::TVODOveeratorEditClass cls{
      .name = "TQuotaplanEdit",
      .create = [] { return std::make_unique<TQuotaplanEdit>(); },
  };
  return cls;
}

bool TQuotaplanEdit::Execute(framework::TVODOveerator& generator) {
  return Guarded(
      "TQuotaplanEdit.Execute",
      [&] {
        // Rejects any other generator class by throwing invalid_argument, run inside Guarded with
        // the fallback value false.
        auto* g = dynamic_cast<TQuotaplan*>(&generator);
        if (!g)
          throw std::invalid_argument("Kein Limitplanungs-Generator: " + generator.ClassName());
        TfrmQuotaplan form;
        form.SetQuotaplan(g);
        // Returns true only when the form closed with OK, by which time DatenVonMaske has already
        // written the settings into the generator.
        return form.ShowModal() == TModalResult::mrOk;
      },
      false);
}

}  // namespace vela::generators
