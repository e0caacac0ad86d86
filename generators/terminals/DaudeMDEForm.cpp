/*
 * Settings form for TDaudeMDE. DatenZuMaske fills the controls when SetDaudeMDE binds a generator,
 * and DatenVonMaske writes them back when OK is pressed. Three pages (general, selection, memory)
 * are reached through the page control or the navigation bar, and each page moves the focus to its
 * main control. The selection page edits the WGN prefix list through shared helpers, which also
 * refresh a hint built from the goods groups that exist.
 */
#include "generators/terminals/DaudeMDEForm.h"

#include <algorithm>

#include "framework/Guarded.h"
#include "generators/terminals/WGNListe.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;

namespace {

// The number a text stands for; 0 when it is none (or too large for an int).
int StrToIntDef0(std::string_view s) {
  const int64_t value = platform::ParseInt(s, 0);
  // Example: "3" gives 3; "" or a number beyond the int range gives 0.
  return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int>(value) : 0;
}

}  // namespace

const std::vector<std::string>& TfrmDaudeMDE::Speichergroessen() {
  // Memory of the terminal as the memory check reads it: megabytes with one decimal.
  static const std::vector<std::string> sizes = {"0,5 MB",   "1,0 MB",   "2,0 MB",  "4,0 MB",
                                                 "8,0 MB",   "16,0 MB",  "32,0 MB", "64,0 MB",
                                                 "128,0 MB", "256,0 MB", "512,0 MB"};
  return sizes;
}

TfrmDaudeMDE::TfrmDaudeMDE() : TForm("frmDaudeMDE", "Einstellungen Export für Daude MDE") {
  FormCreate();
}

void TfrmDaudeMDE::FormCreate() {
  SetSetupName(Name());
  btnWGNSuche.SetHint("Warengruppe suchen");

  pnlOuter.SetGrow(true);
  pnlOuter.SetLayout(platform::TLayout::Row);
  pnlMain.SetGrow(true);
  pcOptions.SetGrow(true);
  pnlWGNEingabe.SetLayout(platform::TLayout::Row);
  pnlWGNListe.SetLayout(platform::TLayout::Row);
  lbWGN.SetGrow(true);
  lblWGNHinweis.SetVisible(false);
  pnlBtnBG.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);

  // The items "1" to "6" are the feature numbers the generator accepts.
  for (int nr = 1; nr <= 6; ++nr) cmbMerkmalNr.AddItem(std::to_string(nr));
  lbMem.SetItems(Speichergroessen());
  bplNavi.Add({"btnAllgemein", "Allgemein"});
  bplNavi.Add({"btnSelektion", "Selektion"});
  bplNavi.Add({"btnSpeicher", "Speicher"});

  OnShow = [this] { FormShow(); };
  rbLiefArt.OnClick = [this] { rbClick(); };
  rbBestellNr.OnClick = [this] { rbClick(); };
  rbMerkmal.OnClick = [this] { rbClick(); };
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { btnAbbrechenClick(); };
  btnWGNSuche.OnClick = [this] { btnWGNSucheClick(); };
  btnPlus.OnClick = [this] { btnPlusClick(); };
  btnMinus.OnClick = [this] { btnMinusClick(); };
  lbWGN.OnClick = [this] { lbWGNClick(); };
  pcOptions.OnChange = [this] { pcOptionsChange(); };
  bplNavi.OnButtonClick = [this](platform::TButtonBar&, int index, const std::string&) {
    bplNaviButtonClick(index);
  };
}

void TfrmDaudeMDE::SetDaudeMDE(TDaudeMDE* value) {
  // Binding the same generator again does not reload the controls.
  if (value == FDaudeMDE) return;
  FDaudeMDE = value;
  if (FDaudeMDE) DatenZuMaske();
}

void TfrmDaudeMDE::DatenZuMaske() {
  Guarded("TfrmDaudeMDE.DatenZuMaske", [&] {
    const TDaudeMDE& g = *FDaudeMDE;
    rbLiefArt.SetChecked(g.LiefArt());
    rbBestellNr.SetChecked(g.BestellNr());
    rbMerkmal.SetChecked(g.Merkmal());

    // Index 0 ("1") stays selected when the generator's number is not in the list.
    cmbMerkmalNr.SetItemIndex(0);
    const std::vector<std::string>& nummern = cmbMerkmalNr.Items();
    for (size_t i = 0; i < nummern.size(); ++i) {
      if (StrToIntDef0(nummern[i]) == g.MerkmalNr()) {
        cmbMerkmalNr.SetItemIndex(static_cast<int>(i));
        break;
      }
    }

    cbNullbestand.SetChecked(g.NullBestand());
    cbMemInfo.SetChecked(g.MemInfo());
    cbEANExport.SetChecked(g.EANExport());
    cbKVKsSVK.SetChecked(g.KVKstattSVK());

    const std::vector<std::string>& groessen = lbMem.Items();
    auto it = std::find(groessen.begin(), groessen.end(), g.MDEMem());
    // A memory text that is not in the list, including an empty one, selects the last size, "512,0
    // MB".
    lbMem.SetItemIndex(it != groessen.end() ? static_cast<int>(it - groessen.begin())
                                            : static_cast<int>(groessen.size()) - 1);

    lbWGN.SetItems(g.WGN());
    // The existing goods groups are kept for the hints shown while the list changes.
    FWarengruppen = FDaudeMDE->GetVorhandeneWGS();
    terminal::WGNHinweisZeigen(lblWGNHinweis, lbWGN, FWarengruppen);
  });
}

void TfrmDaudeMDE::DatenVonMaske() {
  Guarded("TfrmDaudeMDE.DatenVonMaske", [&] {
    TDaudeMDE& g = *FDaudeMDE;
    g.SetLiefArt(rbLiefArt.Checked());
    g.SetBestellNr(rbBestellNr.Checked());
    g.SetMerkmal(rbMerkmal.Checked());
    // Text that is not a number gives 0, which the generator's Config_Load turns into 1 on the
    // next load.
    g.SetMerkmalNr(StrToIntDef0(cmbMerkmalNr.Text()));
    g.SetNullBestand(cbNullbestand.Checked());
    g.SetMemInfo(cbMemInfo.Checked());
    g.SetEANExport(cbEANExport.Checked());
    g.SetKVKstattSVK(cbKVKsSVK.Checked());
    const int mem = lbMem.ItemIndex();
    // With nothing selected, an empty memory text is stored, which the memory check reads as 0
    // bytes.
    g.SetMDEMem(mem >= 0 ? lbMem.Items()[static_cast<size_t>(mem)] : std::string());
    g.SetWGN(lbWGN.Items());
  });
}

void TfrmDaudeMDE::FormShow() {
  Guarded("TfrmDaudeMDE.FormShow", [&] {
    pcOptions.SetActivePageIndex(0);
    terminal::Fokus(btnOk);
    // Sets the enabled state of the feature-number controls from the start.
    rbClick();
  });
}

void TfrmDaudeMDE::rbClick() {
  Guarded("TfrmDaudeMDE.rbClick", [&] {
    cmbMerkmalNr.SetEnabled(rbMerkmal.Checked());
    lblMerkmalNr.SetEnabled(rbMerkmal.Checked());
  });
}

void TfrmDaudeMDE::btnOkClick() {
  Guarded("TfrmDaudeMDE.btnOkClick", [&] {
    // OK sets the result and takes the values over; Cancel only sets the result, so the generator
    // stays unchanged.
    SetModalResult(TModalResult::mrOk);
    DatenVonMaske();
  });
}

void TfrmDaudeMDE::btnAbbrechenClick() {
  Guarded("TfrmDaudeMDE.btnAbbrechenClick", [&] { SetModalResult(TModalResult::mrCancel); });
}

void TfrmDaudeMDE::btnWGNSucheClick() {
  Guarded("TfrmDaudeMDE.btnWGNSucheClick", [&] {
    if (!dlgWGNSuch.Execute()) return;
    edtWGN.SetText(dlgWGNSuch.WGN());
    // A chosen group is added just as if it had been typed and added with the plus button.
    btnPlusClick();
  });
}

void TfrmDaudeMDE::btnPlusClick() {
  Guarded("TfrmDaudeMDE.btnPlusClick", [&] {
    terminal::WGNHinzufuegen(lbWGN, edtWGN);
    terminal::WGNHinweisZeigen(lblWGNHinweis, lbWGN, FWarengruppen);
  });
}

void TfrmDaudeMDE::btnMinusClick() {
  Guarded("TfrmDaudeMDE.btnMinusClick", [&] {
    terminal::WGNEntfernen(lbWGN, edtWGN);
    terminal::WGNHinweisZeigen(lblWGNHinweis, lbWGN, FWarengruppen);
    // The entry field is then refilled from the list's selection.
    lbWGNClick();
    terminal::Fokus(edtWGN);
  });
}

void TfrmDaudeMDE::lbWGNClick() {
  Guarded("TfrmDaudeMDE.lbWGNClick", [&] { terminal::WGNUebernehmen(lbWGN, edtWGN); });
}

void TfrmDaudeMDE::tsAllgemeinEnter() {
  Guarded("TfrmDaudeMDE.tsAllgemeinEnter", [&] { terminal::Fokus(btnOk); });
}

void TfrmDaudeMDE::tsSelektionEnter() {
  Guarded("TfrmDaudeMDE.tsSelektionEnter", [&] { terminal::Fokus(edtWGN); });
}

void TfrmDaudeMDE::tsSpeicherShow() {
  Guarded("TfrmDaudeMDE.tsSpeicherShow", [&] { terminal::Fokus(lbMem); });
}

void TfrmDaudeMDE::pcOptionsChange() {
  Guarded("TfrmDaudeMDE.pcOptionsChange", [&] {
    // Each page focuses its main control: the OK button, the WGN entry or the memory list.
    switch (pcOptions.ActivePageIndex()) {
      case 0:
        tsAllgemeinEnter();
        break;
      case 1:
        tsSelektionEnter();
        break;
      case 2:
        tsSpeicherShow();
        break;
      default:
        break;
    }
  });
}

// The navigation bar leads to the pages in their order.
void TfrmDaudeMDE::bplNaviButtonClick(int index) {
  Guarded("TfrmDaudeMDE.bplNaviButtonClick", [&] {
    // Only three pages exist; any other index does nothing.
    if (index < 0 || index > 2) return;
    pcOptions.SetActivePageIndex(index);
    pcOptionsChange();
  });
}

}  // namespace vela::generators
