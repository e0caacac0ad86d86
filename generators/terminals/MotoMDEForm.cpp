/*
 * The settings form for a terminal generator moves data both ways. SetMotoMDE loads the generator
 * into the controls through DatenZuMaske, and the handlers then edit the controls only. A
 * confirmed OK runs Eingaben_Test and only then DatenVonMaske, which writes the controls back. The
 * mode from Modus() picks which half of the settings either direction touches.
 * SetAusgabeEinstellungen keeps the two kinds of delivery apart, with one enabled and filled and
 * the other disabled and empty.
 */
#include "generators/terminals/MotoMDEForm.h"

#include <algorithm>

#include "framework/Guarded.h"
#include "generators/terminals/TerminalRules.h"
#include "generators/terminals/WGNListe.h"
#include "host/Host.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;

namespace {

// The notebook stocktaking mode; DatenZuMaske, DatenVonMaske, Eingaben_Test and FormShow branch on
// it.
constexpr int kModusNBInv = 3;

// The checks of the form, with the codes of the run's pre-check (catalogue group "VODOVE").
constexpr int kFTPVerbindungUngueltig = 1008;
constexpr int kExportVerzeichnisUngueltig = 1010;
constexpr int kFTPVerbindungLeer = 1011;
constexpr int kExportVerzeichnisLeer = 1016;

// The connection dialog's option for the connections a terminal export may use.
constexpr int kINETDialogOption = 28;

}  // namespace

TfrmMotoMDE::TfrmMotoMDE() : TForm("frmMotoMDE", "Einstellungen Export für MDE") {
  FormCreate();
}

void TfrmMotoMDE::FormCreate() {
  // The form's own name, "frmMotoMDE", serves as its setup name.
  SetSetupName(Name());
  btnWGNSuche.SetHint("Warengruppe suchen");
  btnExportVerzeichnis.SetHint("Verzeichnis wählen");
  btnFTPVerbindung.SetHint("FTP-Verbindung wählen");

  pnlOuter.SetGrow(true);
  pnlOuter.SetLayout(platform::TLayout::Row);
  pnlMain.SetGrow(true);
  pcOptions.SetGrow(true);
  pnlWGNEingabe.SetLayout(platform::TLayout::Row);
  pnlVerzeichnis.SetLayout(platform::TLayout::Row);
  pnlWGNListe.SetLayout(platform::TLayout::Row);
  lbWGN.SetGrow(true);
  lblWGNHinweis.SetVisible(false);
  FilSelektFrm.SetGrow(true);
  pnlBtnBG.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);

  // Entries 2 and 3 (and their pages) are switched on by the launcher for the modes that use
  // them.
  bplNavi.Add({"btnAllgemein", "Allgemein"});
  // Entries are added in page order, so an entry's index is also its page's index in pcOptions.
  bplNavi.Add({"btnSelektion", "Selektion"});
  bplNavi.Add({"btnFilialen", "Filialen", false});
  bplNavi.Add({"btnAusgabe", "Ausgabe", false});
  tsFilialen.SetVisible(false);
  tsAusgabe.SetVisible(false);

  // Each handler captures this; the controls are members of the form, so they cannot outlive it.
  OnShow = [this] { FormShow(); };
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { btnAbbrechenClick(); };
  btnWGNSuche.OnClick = [this] { btnWGNSucheClick(); };
  btnPlus.OnClick = [this] { btnPlusClick(); };
  btnMinus.OnClick = [this] { btnMinusClick(); };
  lbWGN.OnClick = [this] { lbWGNClick(); };
  rbVerzeichnisSpeichern.OnClick = [this] { rbVerzeichnisSpeichernClick(); };
  rbFTPUpload.OnClick = [this] { rbFTPUploadClick(); };
  btnExportVerzeichnis.OnClick = [this] { btnExportVerzeichnisClick(); };
  btnFTPVerbindung.OnClick = [this] { btnFTPVerbindungClick(); };
  pcOptions.OnChange = [this] { pcOptionsChange(); };
  bplNavi.OnButtonClick = [this](platform::TButtonBar&, int index, const std::string&) {
    bplNaviButtonClick(index);
  };
}

int TfrmMotoMDE::Modus() const {
  // Without a generator the mode is 0, so the article-settings branches apply.
  return FMotoMDE ? FMotoMDE->ExportModus() : 0;
}

void TfrmMotoMDE::SetMotoMDE(TMotoMDE* value) {
  // Setting the same generator again returns here, so edits already made in the controls are not
  // overwritten by a reload.
  if (value == FMotoMDE) return;
  FMotoMDE = value;
  if (FMotoMDE) DatenZuMaske();
}

void TfrmMotoMDE::DatenZuMaske() {
  Guarded("TfrmMotoMDE.DatenZuMaske", [&] {
    const TMotoMDE& g = *FMotoMDE;
    if (Modus() == kModusNBInv) {
      rbFTPUpload.SetChecked(g.FTPUpload());
      rbVerzeichnisSpeichern.SetChecked(!g.FTPUpload());
      // The radio buttons are set first; SetAusgabeEinstellungen then fills the chosen delivery's
      // control from the generator's stored value.
      SetAusgabeEinstellungen(g.FTPUpload());
      // The secure flag is shown as stored only while uploading; with directory delivery the box
      // starts checked. For example, FTPSECUREUPLOAD=0 with a directory shows it checked.
      cbFTPSecureUpload.SetChecked(g.FTPUpload() ? g.FTPSecureUpload() : true);
    } else {
      cbNullbestand.SetChecked(g.NullBestand());
      cbEANExport.SetChecked(g.EANExport());
      cbFretExport.SetChecked(g.FRETExport());
      cbBildExport.SetChecked(g.BildExport());
      cbKVKExport.SetChecked(g.KVKExport());
    }
    FilSelektFrm.Laden(g.Fil());
    lbWGN.SetItems(g.WGN());
    // The known goods groups are read once per load, and every later list change refreshes the
    // hint against them.
    FWarengruppen = FMotoMDE->GetVorhandeneWGS();
    terminal::WGNHinweisZeigen(lblWGNHinweis, lbWGN, FWarengruppen);
  });
}

void TfrmMotoMDE::DatenVonMaske() {
  Guarded("TfrmMotoMDE.DatenVonMaske", [&] {
    TMotoMDE& g = *FMotoMDE;
    if (Modus() == kModusNBInv) {
      const bool ftp = rbFTPUpload.Checked();
      g.SetFTPUpload(ftp);
      if (ftp) {
        // Saving one kind of delivery empties the other, so only one target is ever stored.
        g.SetExportVerzeichnis({});
        g.SetFTPVerbindung(btnFTPVerbindung.Caption());
      } else {
        g.SetExportVerzeichnis(edtExportVerzeichnis.Text());
        g.SetFTPVerbindung({});
      }
      // The secure flag is saved from the box whichever delivery is chosen.
      g.SetFTPSecureUpload(cbFTPSecureUpload.Checked());
    } else {
      g.SetNullBestand(cbNullbestand.Checked());
      g.SetEANExport(cbEANExport.Checked());
      g.SetFRETExport(cbFretExport.Checked());
      g.SetBildExport(cbBildExport.Checked());
      g.SetKVKExport(cbKVKExport.Checked());
    }
    // Goods groups and branches are saved in every mode.
    g.SetWGN(lbWGN.Items());
    g.SetFil(FilSelektFrm.Ausgewaehlt());
  });
}

void TfrmMotoMDE::SetAusgabeEinstellungen(bool ADoFTP) {
  Guarded("TfrmMotoMDE.SetAusgabeEinstellungen", [&] {
    btnFTPVerbindung.SetEnabled(ADoFTP);
    cbFTPSecureUpload.SetEnabled(ADoFTP);
    edtExportVerzeichnis.SetEnabled(!ADoFTP);
    btnExportVerzeichnis.SetEnabled(!ADoFTP);
    if (ADoFTP) {
      // The control of the delivery not chosen is emptied, and the chosen one is refilled from the
      // generator, not from earlier typing. Switching to upload and back therefore shows the
      // stored directory again.
      edtExportVerzeichnis.SetText({});
      btnFTPVerbindung.SetCaption(FMotoMDE ? FMotoMDE->FTPVerbindung() : std::string());
    } else {
      edtExportVerzeichnis.SetText(FMotoMDE ? FMotoMDE->ExportVerzeichnis() : std::string());
      btnFTPVerbindung.SetCaption({});
    }
  });
}

void TfrmMotoMDE::rbVerzeichnisSpeichernClick() {
  Guarded("TfrmMotoMDE.rbVerzeichnisSpeichernClick", [&] { SetAusgabeEinstellungen(false); });
}

void TfrmMotoMDE::rbFTPUploadClick() {
  Guarded("TfrmMotoMDE.rbFTPUploadClick", [&] { SetAusgabeEinstellungen(true); });
}

void TfrmMotoMDE::btnExportVerzeichnisClick() {
  Guarded("TfrmMotoMDE.btnExportVerzeichnisClick", [&] {
    TdlgVerzeichnis dlg;
    dlg.Titel = "Verzeichnis wählen";
    // The dialog always starts at the suite's MDEData folder, not at the edit's text; the edit
    // changes only when the dialog is confirmed.
    dlg.Start = host::Current().FileSys().Folder("MDEData");
    if (dlg.Execute()) edtExportVerzeichnis.SetText(dlg.Verzeichnis().string());
  });
}

void TfrmMotoMDE::btnFTPVerbindungClick() {
  Guarded("TfrmMotoMDE.btnFTPVerbindungClick", [&] {
    TdlgINETVerbindung dlg;
    dlg.SetOption(kINETDialogOption);
    // The button's caption holds the connection name. The dialog opens on it, and DatenVonMaske
    // saves it.
    dlg.SetVerbindung(btnFTPVerbindung.Caption());
    if (dlg.Execute()) btnFTPVerbindung.SetCaption(dlg.Verbindung());
  });
}

bool TfrmMotoMDE::Eingaben_Test() {
  constexpr std::string_view op = "TfrmMotoMDE.Eingaben_Test";
  return Guarded(
      op,
      [&] {
        int code = 0;
        // With upload, an empty name gives 1011 and a name the dialog does not know gives 1008.
        // With a directory, a non-empty path that is not an existing directory gives 1010.
        if (rbFTPUpload.Checked()) {
          const std::string& name = btnFTPVerbindung.Caption();
          if (name.empty()) {
            code = kFTPVerbindungLeer;
          } else if (!TdlgINETVerbindung::Bekannt(name)) {
            code = kFTPVerbindungUngueltig;
          }
        } else if (!edtExportVerzeichnis.Text().empty()) {
          std::error_code ec;
          // The error_code overload reports a failed lookup through ec instead of throwing, so
          // such a path counts as not a directory.
          if (!std::filesystem::is_directory(edtExportVerzeichnis.Text(), ec)) {
            code = kExportVerzeichnisUngueltig;
          }
        } else if (Modus() == kModusNBInv) {
          code = kExportVerzeichnisLeer;
        }
        if (code == 0) return true;
        host::Current().Msgs().Show("VODOVE", code, {}, op, "error");
        return false;
      },
      false);
}

void TfrmMotoMDE::FormShow() {
  Guarded("TfrmMotoMDE.FormShow", [&] {
    // Notebook mode opens on page 3, since its page 0 is hidden.
    pcOptions.SetActivePageIndex(Modus() == kModusNBInv ? 3 : 0);
    terminal::Fokus(btnOk);
  });
}

void TfrmMotoMDE::btnOkClick() {
  Guarded("TfrmMotoMDE.btnOkClick", [&] {
    // The result is reset first, so a failed check leaves the form open.
    SetModalResult(TModalResult::mrNone);
    if (!Eingaben_Test()) return;
    SetModalResult(TModalResult::mrOk);
    // The controls reach the generator only after the checks pass; Cancel never copies them.
    DatenVonMaske();
  });
}

void TfrmMotoMDE::btnAbbrechenClick() {
  Guarded("TfrmMotoMDE.btnAbbrechenClick", [&] { SetModalResult(TModalResult::mrCancel); });
}

void TfrmMotoMDE::btnWGNSucheClick() {
  Guarded("TfrmMotoMDE.btnWGNSucheClick", [&] {
    if (!dlgWGNSuch.Execute()) return;
    edtWGN.SetText(dlgWGNSuch.WGN());
    // The found number goes through the same path as typing it and pressing +.
    btnPlusClick();
  });
}

void TfrmMotoMDE::btnPlusClick() {
  Guarded("TfrmMotoMDE.btnPlusClick", [&] {
    terminal::WGNHinzufuegen(lbWGN, edtWGN);
    terminal::WGNHinweisZeigen(lblWGNHinweis, lbWGN, FWarengruppen);
  });
}

void TfrmMotoMDE::btnMinusClick() {
  Guarded("TfrmMotoMDE.btnMinusClick", [&] {
    terminal::WGNEntfernen(lbWGN, edtWGN);
    terminal::WGNHinweisZeigen(lblWGNHinweis, lbWGN, FWarengruppen);
    // Once the item is removed, the edit takes over the list's current entry and gets the focus.
    lbWGNClick();
    terminal::Fokus(edtWGN);
  });
}

void TfrmMotoMDE::lbWGNClick() {
  Guarded("TfrmMotoMDE.lbWGNClick", [&] { terminal::WGNUebernehmen(lbWGN, edtWGN); });
}

void TfrmMotoMDE::tsAllgemeinEnter() {
  Guarded("TfrmMotoMDE.tsAllgemeinEnter", [&] { terminal::Fokus(btnOk); });
}

void TfrmMotoMDE::tsSelektionEnter() {
  Guarded("TfrmMotoMDE.tsSelektionEnter", [&] { terminal::Fokus(edtWGN); });
}

void TfrmMotoMDE::pcOptionsChange() {
  Guarded("TfrmMotoMDE.pcOptionsChange", [&] {
    switch (pcOptions.ActivePageIndex()) {
      case 0:
        tsAllgemeinEnter();
        break;
      case 1:
        tsSelektionEnter();
        break;
      // The branch and delivery pages have no focus target.
      default:
        break;
    }
  });
}

// The navigation bar's entries 0 to 3 lead to the pages in their order.
void TfrmMotoMDE::bplNaviButtonClick(int index) {
  Guarded("TfrmMotoMDE.bplNaviButtonClick", [&] {
    // Indexes outside 0 to 3 are ignored.
    if (index < 0 || index > 3) return;
    pcOptions.SetActivePageIndex(index);
    // Called directly, so the focus moves the same way as when the page control changes pages.
    pcOptionsChange();
  });
}

}  // namespace vela::generators
