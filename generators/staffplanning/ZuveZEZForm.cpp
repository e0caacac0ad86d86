/*
 * A settings dialog for the staff-planning export. Properties_2_Maske copies a TZuveZEZ into the
 * controls, TestData checks what the user entered, and Maske_2_Properties writes it back. OK and
 * Save both validate first and write the object only when the check passes. Load lets the object
 * read a configuration and then refreshes the controls. Two selection frames edit the working-time
 * and the sales till selection, and the "same selection" box hides the sales page. Every handler
 * that reaches the object needs SetZuveZez first. Each handler runs inside Guarded under its own
 * name.
 */
#include "generators/staffplanning/ZuveZEZForm.h"

#include <filesystem>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;
namespace fs = std::filesystem;

namespace {

std::string DatumIn(const TZuveZEZ::Datum& d) {
  // A date that is not ok shows as an empty field instead of text for a non-existent day.
  return d.ok() ? platform::FormatDate(d, "dd.mm.yyyy") : std::string();
}

std::optional<TZuveZEZ::Datum> DatumAus(const platform::TEdit& e) {
  // Text that does not parse as dd.mm.yyyy gives nullopt. Maske_2_Properties then keeps the old
  // value, and TestData reports an error.
  return platform::ParseDate(platform::Trim(e.Text()), "dd.mm.yyyy");
}

// A number field; text that is no 32-bit number gives 0.
int32_t ZahlAus(const platform::TEdit& e) {
  // Parsing into 64 bits lets out-of-range numbers be caught. "3000000000" gives 0, as do empty
  // text and text that is not a number.
  const std::optional<int64_t> n = platform::TryParseInt(platform::Trim(e.Text()));
  return n && *n >= INT32_MIN && *n <= INT32_MAX ? static_cast<int32_t>(*n) : 0;
}

void KritSetzen(platform::TComboBox& cb, int32_t code) {
  // A code outside the items, such as 12 against the twelve items 0 to 11, or a negative code,
  // selects item 0.
  cb.SetItemIndex(code >= 0 && code < static_cast<int>(cb.Items().size()) ? code : 0);
}

int32_t KritAus(const platform::TComboBox& cb) {
  // An item's index is its code, matching FillKritCombos. No selection (-1) reads as code 0.
  return cb.ItemIndex() < 0 ? 0 : cb.ItemIndex();
}

}  // namespace

TfrmZuveZEZ::TfrmZuveZEZ() : TForm("frmZuveZEZ", "Einstellungen Personaleinsatzplanung") {
  FormCreate();
}

void TfrmZuveZEZ::FormCreate() {
  SetSetupName(Name());
  pnlHintergrund.SetGrow(true);
  pgcMain.SetGrow(true);
  pgcFilAuswahl.SetGrow(true);
  FilialAuswahlFrame_Arbeitszeiten.SetGrow(true);
  FilialAuswahlFrame_Umsaetze.SetGrow(true);
  pnlButton.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  for (platform::TEdit* e :
       {&edtZeitDateFrom, &edtZeitDateTo, &edtUmsatzDateFrom, &edtUmsatzDateTo})
    e->SetMaxLength(10);
  edtZeitNrOfDays.SetMaxLength(6);
  edtUmsatzNrOfDays.SetMaxLength(6);
  // Item 1 is the net option, which Maske_2_Properties reads back as ItemIndex() == 1.
  cbNetto.SetItems({"Bruttoerlös (mit MwSt.)", "Nettoerlös (ohne MwSt.)"});
  // The items must exist before SetItemIndex. Criterion 1 starts at code 1 because TestData
  // refuses code 0 when sales are exported.
  FillKritCombos();
  cbWWSKrit1.SetItemIndex(1);
  cbWWSKrit2.SetItemIndex(0);
  cbWWSKrit3.SetItemIndex(0);

  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] {
    Guarded("TfrmZuveZEZ.btnAbbrechenClick", [&] { SetModalResult(TModalResult::mrCancel); });
  };
  btnSpeichern.OnClick = [this] { btnSpeichernClick(); };
  btnLaden.OnClick = [this] { btnLadenClick(); };
  btnLoeschen.OnClick = [this] { btnLoeschenClick(); };
  chbGleicheRechnerAuswahlZeitenUmsaetze.OnClick = [this] {
    chbGleicheRechnerAuswahlZeitenUmsaetzeClick();
  };
  btnZeitExportFilename.OnClick = [this] { Dateiname_Waehlen(edtZeitExportFilename); };
  btnUmsatzExportFileName.OnClick = [this] { Dateiname_Waehlen(edtUmsatzExportFileName); };
  btnZeitDateFrom.OnClick = [this] { Datum_Einstellen(edtZeitDateFrom); };
  btnZeitDateTo.OnClick = [this] { Datum_Einstellen(edtZeitDateTo); };
  btnUmsatzDateFrom.OnClick = [this] { Datum_Einstellen(edtUmsatzDateFrom); };
  btnUmsatzDateTo.OnClick = [this] { Datum_Einstellen(edtUmsatzDateTo); };
  for (platform::TButton* b :
       {&btnZeitDateFrom, &btnZeitDateTo, &btnUmsatzDateFrom, &btnUmsatzDateTo})
    b->SetHint("Kalender");
  btnZeitExportFilename.SetHint("Exportdateinamen wählen");
  btnUmsatzExportFileName.SetHint("Exportdateinamen wählen");
  pgcMain.SetActivePageIndex(0);
  edtZeitExportFilename.SetFocus();
}

void TfrmZuveZEZ::Datum_Einstellen(platform::TEdit& feld) {
  // Moves the date between the field's dd.mm.yyyy and the dialog's yyyy-mm-dd. If the field does
  // not parse, the dialog opens empty. A cancelled dialog or a result that does not parse leaves
  // the field alone.
  Guarded("TfrmZuveZEZ.Datum_Einstellen", [&] {
    platform::TdlgDatum dlg;
    const auto d = DatumAus(feld);
    dlg.Datum = d ? platform::FormatDate(*d, "yyyy-mm-dd") : std::string();
    if (!dlg.Execute()) return;
    if (const auto neu = platform::ParseDate(dlg.Datum, "yyyy-mm-dd")) feld.SetText(DatumIn(*neu));
  });
}

void TfrmZuveZEZ::Dateiname_Waehlen(platform::TEdit& feld) {
  Guarded("TfrmZuveZEZ.Dateiname_Waehlen", [&] {
    platform::TdlgSpeichern dlg;
    dlg.Titel = "Exportdateinamen wählen...";
    dlg.Filter = "Alle Dateien (*.*)|*.*";
    dlg.Dateiname = std::string(platform::Trim(feld.Text()));
    // The field changes only when the dialog is confirmed.
    if (dlg.Execute()) feld.SetText(dlg.Dateiname);
  });
}

void TfrmZuveZEZ::FillKritCombos() {
  // Clearing first keeps repeated calls from doubling the items. Each list gets codes 0 to 11, in
  // that order.
  for (platform::TComboBox* cb : {&cbWWSKrit1, &cbWWSKrit2, &cbWWSKrit3}) {
    cb->ClearItems();
    for (int code = 0; code <= 11; ++code) cb->AddItem(TZuveZEZ::GetZusatzInfoLangBez(code));
  }
}

void TfrmZuveZEZ::SetZuveZez(TZuveZEZ* value) {
  FZuveZez = value;
  // A null object is accepted; the controls then keep what they show.
  if (FZuveZez) Properties_2_Maske();
  pgcMain.SetActivePageIndex(0);
  edtZeitExportFilename.SetFocus();
}

void TfrmZuveZEZ::chbGleicheRechnerAuswahlZeitenUmsaetzeClick() {
  const bool gleich = chbGleicheRechnerAuswahlZeitenUmsaetze.Checked();
  // The sheets' tabs: with one selection only the working-time page is left, and it is shown.
  tsFilAuswahlUmsaetze.SetVisible(!gleich);
  tsFilAuswahlUmsaetze.SetEnabled(!gleich);
  // With two selections, the sales page (index 1) is brought forward.
  pgcFilAuswahl.SetActivePageIndex(gleich ? 0 : 1);
}

void TfrmZuveZEZ::Properties_2_Maske() {
  Guarded("TfrmZuveZEZ.Properties_2_Maske", [&] {
    const TZuveZEZ& g = *FZuveZez;
    chbArbeitszeitenExportieren.SetChecked(g.FExportiereArbeitszeiten);
    edtZeitExportFilename.SetText(g.FZeitFilename);
    rbZeitVonBis.SetChecked(g.FZeitExpKind == spekFromTo);
    // An export kind that is neither value leaves both radio buttons unchecked.
    rbZeitNrOfDays.SetChecked(g.FZeitExpKind == spekNrOfDays);
    edtZeitDateFrom.SetText(DatumIn(g.FZeitDateFrom));
    edtZeitDateTo.SetText(DatumIn(g.FZeitDateTo));
    edtZeitNrOfDays.SetText(platform::FormatInt(g.FZeitNrOfDays));

    chbUmsaetzeExportieren.SetChecked(g.FExportiereUmsaetze);
    edtUmsatzExportFileName.SetText(g.FUmsatzFilename);
    rbUmsatzVonBis.SetChecked(g.FUmsatzExpKind == spekFromTo);
    rbUmsatzNrOfDays.SetChecked(g.FUmsatzExpKind == spekNrOfDays);
    edtUmsatzDateFrom.SetText(DatumIn(g.FUmsatzDateFrom));
    edtUmsatzDateTo.SetText(DatumIn(g.FUmsatzDateTo));
    edtUmsatzNrOfDays.SetText(platform::FormatInt(g.FUmsatzNrOfDays));
    cbNetto.SetItemIndex(g.FNettoErloes ? 1 : 0);
    KritSetzen(cbWWSKrit1, g.FUmsatzWWSKrit1);
    KritSetzen(cbWWSKrit2, g.FUmsatzWWSKrit2);
    KritSetzen(cbWWSKrit3, g.FUmsatzWWSKrit3);
    chbRGOrigFIl.SetChecked(g.FBeiRueckgabenStetsOrigFil);
    chbRGOrigVkn.SetChecked(g.FBeiRueckgabenStetsOrigVkn);
    chbVerkaeuferNrFullLength.SetChecked(g.FVknNrFullLength);

    const TORB_ZuveZEZ_ExportRechnerauswahl& a = g.FAuswahlExpRechner;
    chbGleicheRechnerAuswahlZeitenUmsaetze.SetChecked(a.FGleicheAuswahl);
    FilialAuswahlFrame_Arbeitszeiten.Rechnerauswahl_2_View(a.FAuswahlZeiten);
    // With one shared selection, the sales frame shows the working-time selection, so unticking
    // the box starts from the same choice.
    FilialAuswahlFrame_Umsaetze.Rechnerauswahl_2_View(a.FGleicheAuswahl ? a.FAuswahlZeiten
                                                                        : a.FAuswahlUmsaetze);
    // Called directly so that the tab's visibility follows the loaded flag.
    chbGleicheRechnerAuswahlZeitenUmsaetzeClick();
  });
}

void TfrmZuveZEZ::Maske_2_Properties() {
  Guarded("TfrmZuveZEZ.Maske_2_Properties", [&] {
    TZuveZEZ& g = *FZuveZez;
    g.FExportiereArbeitszeiten = chbArbeitszeitenExportieren.Checked();
    g.FZeitFilename = std::string(platform::Trim(edtZeitExportFilename.Text()));
    // Anything but "from–to" checked is stored as a number of days.
    g.FZeitExpKind = rbZeitVonBis.Checked() ? spekFromTo : spekNrOfDays;
    // A date that does not parse leaves the stored date unchanged, while ZahlAus turns bad numbers
    // into 0.
    if (auto d = DatumAus(edtZeitDateFrom)) g.FZeitDateFrom = *d;
    if (auto d = DatumAus(edtZeitDateTo)) g.FZeitDateTo = *d;
    g.FZeitNrOfDays = ZahlAus(edtZeitNrOfDays);

    g.FExportiereUmsaetze = chbUmsaetzeExportieren.Checked();
    g.FUmsatzFilename = std::string(platform::Trim(edtUmsatzExportFileName.Text()));
    g.FUmsatzExpKind = rbUmsatzVonBis.Checked() ? spekFromTo : spekNrOfDays;
    if (auto d = DatumAus(edtUmsatzDateFrom)) g.FUmsatzDateFrom = *d;
    if (auto d = DatumAus(edtUmsatzDateTo)) g.FUmsatzDateTo = *d;
    g.FUmsatzNrOfDays = ZahlAus(edtUmsatzNrOfDays);
    g.FNettoErloes = cbNetto.ItemIndex() == 1;
    g.FUmsatzWWSKrit1 = KritAus(cbWWSKrit1);
    g.FUmsatzWWSKrit2 = KritAus(cbWWSKrit2);
    g.FUmsatzWWSKrit3 = KritAus(cbWWSKrit3);
    g.FBeiRueckgabenStetsOrigFil = chbRGOrigFIl.Checked();
    g.FBeiRueckgabenStetsOrigVkn = chbRGOrigVkn.Checked();
    g.FVknNrFullLength = chbVerkaeuferNrFullLength.Checked();

    TORB_ZuveZEZ_ExportRechnerauswahl& a = g.FAuswahlExpRechner;
    a.FGleicheAuswahl = chbGleicheRechnerAuswahlZeitenUmsaetze.Checked();
    FilialAuswahlFrame_Arbeitszeiten.View_2_Rechnerauswahl(a.FAuswahlZeiten);
    // With one shared selection, the sales selection keeps what it held before, matching the
    // one-part stream the pair writes.
    if (!a.FGleicheAuswahl) FilialAuswahlFrame_Umsaetze.View_2_Rechnerauswahl(a.FAuswahlUmsaetze);
  });
}

bool TfrmZuveZEZ::Fehler(int number, int page, platform::TControl& control) {
  // Shows the page and focuses the control with the fault, then shows message `number` of
  // "SEAKEXPO". It returns false so a check can end with return Fehler(...).
  pgcMain.SetActivePageIndex(page);
  control.SetFocus();
  host::Current().Msgs().Show("SEAKEXPO", number, {}, "TfrmZuveZEZ.TestData", "error");
  return false;
}

bool TfrmZuveZEZ::TestData() {
  // Only files whose export is ticked are checked. The checks are: a name (1000), an existing
  // folder (1001), a path that is not a folder (1002), and, for from–to, both dates on or after
  // the limit (1003, 1004) and from not after to (1005). Guarded answers false if a check throws.
  return Guarded(
      "TfrmZuveZEZ.TestData",
      [&] {
        const TZuveZEZ::Datum grenze = std::chrono::year{1980} / 12 / 31;
        struct Datei {
          bool an;
          platform::TEdit& name;
          platform::TRadioButton& vonbis;
          platform::TEdit& von;
          platform::TEdit& bis;
          int page;
        };
        const Datei dateien[] = {
            {chbArbeitszeitenExportieren.Checked(), edtZeitExportFilename, rbZeitVonBis,
             edtZeitDateFrom, edtZeitDateTo, 0},
            {chbUmsaetzeExportieren.Checked(), edtUmsatzExportFileName, rbUmsatzVonBis,
             edtUmsatzDateFrom, edtUmsatzDateTo, 1},
        };
        for (const Datei& d : dateien) {
          if (!d.an) continue;
          const std::string name(platform::Trim(d.name.Text()));
          if (name.empty()) return Fehler(1000, d.page, d.name);
          const fs::path pfad(name);
          // A bare name such as "kasse.txt" has no parent, so the current folder "." is tested.
          const fs::path ordner = pfad.has_parent_path() ? pfad.parent_path() : fs::path(".");
          // The error_code overloads turn a missing or unreadable path into false instead of an
          // exception.
          std::error_code ec;
          if (!fs::is_directory(ordner, ec)) return Fehler(1001, d.page, d.name);
          if (fs::is_directory(pfad, ec)) return Fehler(1002, d.page, d.name);
          if (!d.vonbis.Checked()) continue;
          const auto von = DatumAus(d.von), bis = DatumAus(d.bis);
          // A missing date counts as too early. The comparison is strict, so the limit day itself
          // passes.
          const auto vor = [&](const std::optional<TZuveZEZ::Datum>& t) {
            return !t || std::chrono::sys_days{*t} < std::chrono::sys_days{grenze};
          };
          if (vor(von)) return Fehler(1003, d.page, d.von);
          if (vor(bis)) return Fehler(1004, d.page, d.bis);
          // Both dates can be dereferenced here because vor has already rejected missing ones.
          if (std::chrono::sys_days{*von} > std::chrono::sys_days{*bis})
            return Fehler(1005, d.page, d.von);
        }
        // ItemIndex <= 0 catches both code 0 and no selection at all.
        if (chbUmsaetzeExportieren.Checked() && cbWWSKrit1.ItemIndex() <= 0)
          return Fehler(1006, 1, cbWWSKrit1);
        return true;
      },
      false);
}

void TfrmZuveZEZ::btnOkClick() {
  Guarded("TfrmZuveZEZ.btnOkClick", [&] {
    // mrNone keeps the form open when the check fails. mrOk is set only after the values are
    // written.
    SetModalResult(TModalResult::mrNone);
    if (!TestData()) return;
    Maske_2_Properties();
    SetModalResult(TModalResult::mrOk);
  });
}

void TfrmZuveZEZ::btnSpeichernClick() {
  Guarded("TfrmZuveZEZ.btnSpeichernClick", [&] {
    // The object's save dialog sees only checked values, because they are written before it opens.
    if (!TestData()) return;
    Maske_2_Properties();
    FZuveZez->Speichern_Dialog();
  });
}

void TfrmZuveZEZ::btnLadenClick() {
  Guarded("TfrmZuveZEZ.btnLadenClick", [&] {
    // The controls are refilled after the dialog, whether or not it loaded anything.
    FZuveZez->Laden_Dialog();
    Properties_2_Maske();
  });
}

void TfrmZuveZEZ::btnLoeschenClick() {
  // The controls are not refreshed; they keep what they showed.
  Guarded("TfrmZuveZEZ.btnLoeschenClick", [&] { FZuveZez->Config_Delete_Dialog(); });
}

}  // namespace vela::generators
