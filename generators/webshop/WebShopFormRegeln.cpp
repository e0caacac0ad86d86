/*
 * Implements the settings form's behaviour: enabling controls from the medium radios and from a
 * table of master check boxes, opening the selection dialogs, and checking before confirming.
 * Dialog results go into form fields (groups, catalogues) or into button captions (connections,
 * mail accounts), and the checks and DatenVonMaske later read them from there. TestData chains the
 * article checks, the document checks and the form's own checks; each stops at its first failure
 * with one message. OK and "Speichern unter..." call DatenVonMaske only after TestData has passed.
 * Every handler runs inside Guarded under its own name.
 */
#include "generators/webshop/WebShopForm.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

// The settings form's rules: enabling, the selections and their dialogs, the checks of OK, and
// the configuration buttons.
namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;
namespace fs = std::filesystem;

namespace {

// The catalogue messages of the checks (group "WEBSHPEX").
// The catalogue messages of the checks (group "WEBSHPEX").
constexpr int kKeineGruppe = 1000;
constexpr int kKeineBestandsfiliale = 1001;
constexpr int kKeinDateiname = 1002;
constexpr int kVerzeichnisFehlt = 1003;
constexpr int kNameIstVerzeichnis = 1004;
constexpr int kKeinBilderverzeichnis = 1005;
constexpr int kBilderverzeichnisFehlt = 1006;
constexpr int kKeinFTPDateiname = 1010;
constexpr int kKeineFTPVerbindung = 1011;
constexpr int kKeineBilderVerbindung = 1012;
constexpr int kKeinePreisfiliale = 1013;
constexpr int kWareneingangTage = 1014;

// Serves both as the message-catalogue group of the numbered checks and as the program key of the
// connection dialog.
constexpr const char* kProgrammKennung = "WEBSHPEX";

// A text rather than a number, so it goes through the STANDARD 994 overload of Meldung.
const char* const kKeineExportart = "Bitte wählen Sie die Art des Datenexports.";

// Text made only of whitespace counts as empty.
bool Leer(const std::string& text) {
  return platform::Trim(text).empty();
}

}  // namespace

// ---- enabling ----

void TfrmWebShop::SwitchAusgabe() {
  Guarded("TfrmWebShop.SwitchAusgabe", [&] {
    const bool disk = rbExportToDisk.Checked();
    const bool ftp = rbExportToFTP.Checked();
    const bool mail = rbExportByMail.Checked();
    // Each medium enables only its own controls, so the fields of the unselected media cannot be
    // edited.
    for (platform::TControl* c : std::initializer_list<platform::TControl*>{
             &edtExportFilename, &btnExportFilename, &edtPicDirectory, &btnPicDirectory,
             &cbClearPicDirectory, &edtLogoDirectory, &btnLogoDirectory, &cbClearLogoDirectory}) {
      c->SetEnabled(disk);
    }
    for (platform::TControl* c : std::initializer_list<platform::TControl*>{
             &edtFTPExportFileName, &lblFTPFileExport, &btnFTPFileExport, &lblFTPPicExport,
             &btnFTPPicExport, &lblFTPLogoExport, &btnFTPLogoExport, &cbxSecureUpload,
             &cbxMailnachFTPUpload}) {
      c->SetEnabled(ftp);
    }
    // The account button needs both the FTP medium and the mail option.
    btnMailaccount.SetEnabled(ftp && cbxMailnachFTPUpload.Checked());
    for (platform::TControl* c : std::initializer_list<platform::TControl*>{
             &edtMailAdressen, &edtMailDateiName, &lblExpMailAbsender, &btnExpMailAbsender}) {
      c->SetEnabled(mail);
    }
  });
}

// The document export's medium enables its own controls, as SwitchAusgabe does for the article
// document.
void TfrmWebShop::SwitchBelegeAusgabe() {
  Guarded("TfrmWebShop.SwitchBelegeAusgabe", [&] {
    const bool ftp = rbBelegeAusgabeFTP.Checked();
    // Follows the negation of the FTP radio, so the local controls also stay enabled when neither
    // radio is checked.
    edtBelegeAusgabeLokal.SetEnabled(!ftp);
    btnBelegeAusgabeLokal.SetEnabled(!ftp);
    edtBelegeAusgabeFTP.SetEnabled(ftp);
    btnBelegeAusgabeFTP.SetEnabled(ftp);
  });
}

void TfrmWebShop::Abhaengigkeit(platform::TCheckBox& master,
                                const std::vector<platform::TControl*>& deps, bool nur_enabled,
                                bool uncheck) {
  const bool an = master.Checked();
  for (platform::TControl* d : deps) {
    d->SetEnabled(an);
    // Example: with cbExportPics unchecked and uncheck true, cbexportPicsSimple is disabled and
    // cleared. With nur_enabled true, dependents are only disabled, so combos and labels keep
    // their values.
    if (!an && uncheck && !nur_enabled) {
      if (auto* cb = dynamic_cast<platform::TCheckBox*>(d)) cb->SetChecked(false);
    }
  }
}

void TfrmWebShop::Bestandskomponenten_Schalten(bool uncheck) {
  Abhaengigkeit(cbExportBestand,
                {&cbExportAvis, &cbExportFilBest, &chbExpBestandFilAlles, &FilSelectFrame4Bestand},
                false, uncheck);
}

void TfrmWebShop::ImpVorExp_Enabled_schalten() {
  Abhaengigkeit(chbImportVorExport, {&lblImpVorExpProfil, &edtImpVorExpProfil}, true, false);
}

// The table of dependencies, masters before the rows of their dependents.
void TfrmWebShop::cbAbhaengingkeit_Schalten(bool uncheck) {
  // The order matters: a master that an earlier row may have just cleared must come after that
  // row. For example, cbExportFilBest (cleared by the stock row) disables cmbBestandZus in the
  // same pass.
  Abhaengigkeit(cbExportPics, {&cbexportPicsSimple}, false, uncheck);
  Abhaengigkeit(cbExportDI, {&cbDIInclude, &cbDIGrInclude}, false, uncheck);
  Bestandskomponenten_Schalten(uncheck);
  // Placed after the stock row, so that a cbExportFilBest cleared by unchecking the stock export
  // immediately disables cmbBestandZus.
  Abhaengigkeit(cbExportFilBest, {&cmbBestandZus}, true, uncheck);
  Abhaengigkeit(cbHerstInfos, {&cbHerstBemerkung, &cbHerstLogos, &cbHerstMarken}, false, uncheck);
  // Placed after the cbHerstInfos row for the same reason: a cleared cbHerstBemerkung disables its
  // format combo in the same pass.
  Abhaengigkeit(cbHerstBemerkung, {&cmbExportformatHerstBem, &lblExportformatHerstBem}, true,
                uncheck);
  Abhaengigkeit(cbHerstMarken, {&cmbExportformatMarkeBem, &lblExportformatMarkeBem}, true, uncheck);
  // The account button also follows the medium.
  btnMailaccount.SetEnabled(cbxMailnachFTPUpload.Checked() && rbExportToFTP.Checked());
  Abhaengigkeit(cbExpExtKundenID, {&panExtKundID, &vrlExtKundID}, true, uncheck);
  ImpVorExp_Enabled_schalten();
  Abhaengigkeit(cbWareneingaenge, {&edtWareneingaenge, &lblWareneingaenge1, &lblWareneingaenge2},
                true, uncheck);
  Abhaengigkeit(cbLiefBestAlsFil, {&edtLiefBestFilNr}, true, uncheck);
}

void TfrmWebShop::cbWareneingaengeClick() {
  Guarded("TfrmWebShop.cbWareneingaengeClick", [&] {
    // An unchecked option must not keep a day count, so it is reset to "0".
    if (!cbWareneingaenge.Checked()) edtWareneingaenge.SetText("0");
    cbAbhaengingkeit_Schalten(true);
  });
}

void TfrmWebShop::chbExpBestandFilAllesClick() {
  Guarded("TfrmWebShop.chbExpBestandFilAllesClick", [&] {
    // Ticking "all stock kinds per store" ticks per-store stock and advised stock with it, and
    // unticking clears both.
    cbExportFilBest.SetChecked(chbExpBestandFilAlles.Checked());
    cbExportAvis.SetChecked(chbExpBestandFilAlles.Checked());
    cbAbhaengingkeit_Schalten(true);
  });
}

void TfrmWebShop::cmbExportumfangChange() {
  Guarded("TfrmWebShop.cmbExportumfangChange", [&] { Maske_Anpassen(); });
}

void TfrmWebShop::Maske_Anpassen() {
  Artikelgruppen_Elemente_Schalten();
}

void TfrmWebShop::Artikelgruppen_Elemente_Schalten() {
  const bool gruppen = ExportUmfang() == kUmfangArtikelgruppen;
  btnGruppen.SetVisible(gruppen);
  dspGruppen.SetVisible(gruppen);
}

void TfrmWebShop::edtProzBestandExportChange() {
  Guarded("TfrmWebShop.edtProzBestandExportChange", [&] {
    const std::optional<int64_t> n =
        platform::TryParseInt(platform::Trim(edtProzBestandExport.Text()));
    // A value that cannot be parsed is left alone, so the OK checks do not see a clamped value for
    // it.
    if (n && *n > 100) edtProzBestandExport.SetText("100");
  });
}

void TfrmWebShop::CalcdspGruppen() {
  // Shows the number of selected groups.
  dspGruppen.SetCaption(std::to_string(FGruppen.size()) + "selektiert");
}

void TfrmWebShop::DisplayKataloge_Aktualisieren() {
  dspKataloge.SetCaption(std::to_string(FKataloge.size()) + " selektiert");
}

// ---- selections ----

void TfrmWebShop::btnGruppenClick() {
  Guarded("TfrmWebShop.btnGruppenClick", [&] {
    TfrmArtikelgruppenWahl dlg(FGruppen, FGruppenKind);
    // A cancelled dialog keeps the previous selection and kind.
    if (dlg.ShowModal() != TModalResult::mrOk) return;
    FGruppen = dlg.Gewaehlt();
    FGruppenKind = dlg.Verknuepfung();
    CalcdspGruppen();
  });
}

void TfrmWebShop::btnKatalogeClick() {
  Guarded("TfrmWebShop.btnKatalogeClick", [&] {
    std::vector<TWebShopKatalog> kataloge;
    // Without a catalogue source, the dialog opens with an empty list but still shows the current
    // selection.
    if (FQuellen.Kataloge) kataloge = FQuellen.Kataloge();
    TfrmKatalogWahl dlg(kataloge, FKataloge);
    if (dlg.ShowModal() != TModalResult::mrOk) return;
    FKataloge = dlg.Gewaehlt();
    DisplayKataloge_Aktualisieren();
  });
}

void TfrmWebShop::INETDialog_Auswaehlen(platform::TButton& button) {
  Guarded("TfrmWebShop.INETDialog_Auswaehlen", [&] {
    platform::TdlgINETVerbindung dlg;
    dlg.SetProgrammKennung(kProgrammKennung);
    // The current caption preselects the connection. A cancelled dialog leaves the caption
    // unchanged.
    dlg.SetVerbindung(button.Caption());
    if (dlg.Execute()) button.SetCaption(dlg.Verbindung());
  });
}

void TfrmWebShop::AbsenderAdresseAuswaehlen(platform::TButton& button) {
  Guarded("TfrmWebShop.AbsenderAdresseAuswaehlen", [&] {
    std::vector<TWebShopMailkonto> konten;
    if (FQuellen.Mailkonten) konten = FQuellen.Mailkonten();
    // The caption preselects the account. Only a confirmed choice replaces the caption.
    TfrmMailkontoWahl dlg(std::move(konten), button.Caption());
    if (dlg.ShowModal() != TModalResult::mrOk) return;
    button.SetCaption(dlg.Gewaehlt());
  });
}

void TfrmWebShop::Verzeichnis_Waehlen(platform::TEdit& edit) {
  Guarded("TfrmWebShop.Verzeichnis_Waehlen", [&] {
    platform::TdlgVerzeichnis dlg;
    dlg.Titel = "Verzeichnis wählen";
    dlg.Start = Leer(edit.Text()) ? host::Current().Home() : TWebShop::PfadImSuite(edit.Text());
    if (dlg.Execute()) edit.SetText(dlg.Verzeichnis().string());
  });
}

void TfrmWebShop::ExportFileName_Festlegen(platform::TEdit& edit) {
  Guarded("TfrmWebShop.ExportFileName_Festlegen", [&] {
    platform::TdlgSpeichern dlg;
    dlg.Titel = "Exportdateinamen wählen...";
    dlg.Filter = "XML-Dateien (*.xml)|*.xml|Alle Dateien (*.*)|*.*";
    dlg.DefaultExt = "xml";
    dlg.Dateiname = Leer(edit.Text()) ? (host::Current().Home() / "webexport.xml").string()
                                      : TWebShop::PfadImSuite(edit.Text()).string();
    if (dlg.Execute()) edit.SetText(dlg.Dateiname);
  });
}

// ---- checks ----

void TfrmWebShop::Meldung(int nummer) {
  // Every check message carries "TfrmWebShop.TestData" as its context, including those from
  // TestData_Belege and TestData_Eigene.
  host::Current().Msgs().Show(kProgrammKennung, nummer, {}, "TfrmWebShop.TestData");
}

void TfrmWebShop::Meldung(const std::string& text) {
  host::Current().Msgs().Show("STANDARD", 994, text, "TfrmWebShop.TestData");
}

// The directory medium's file: a name, an existing folder, and not a folder itself.
bool TfrmWebShop::DateiPruefen(const platform::TEdit& edit) {
  if (Leer(edit.Text())) {
    Meldung(kKeinDateiname);
    return false;
  }
  // The error_code overloads do not throw. An unreadable path makes is_directory return false,
  // which for the parent counts as a missing folder.
  std::error_code ec;
  const fs::path ziel = TWebShop::PfadImSuite(edit.Text());
  // Example: for "exporte/out.xml", the parent is "exporte" after resolution; if that folder is
  // missing, the check fails here with kVerzeichnisFehlt.
  if (!fs::is_directory(ziel.parent_path(), ec)) {
    Meldung(kVerzeichnisFehlt);
    return false;
  }
  if (fs::is_directory(ziel, ec)) {
    Meldung(kNameIstVerzeichnis);
    return false;
  }
  return true;
}

bool TfrmWebShop::TestData_Artikel() {
  return Guarded(
      "TfrmWebShop.TestData_Artikel",
      [&] {
        std::error_code ec;
        // The checks run in a fixed order and the first failure is the only message shown, so
        // reordering them changes which problem the user sees first.
        if (ExportArt() == 0) {
          Meldung(kKeineExportart);
          return false;
        }
        if (ExportUmfang() == kUmfangArtikelgruppen && FGruppen.empty()) {
          Meldung(kKeineGruppe);
          return false;
        }
        if (cbExportBestand.Checked() && FilSelectFrame4Bestand.Ausgewaehlt().empty()) {
          Meldung(kKeineBestandsfiliale);
          return false;
        }
        if (cbWareneingaenge.Checked() && Zahl(edtWareneingaenge) < 1) {
          Meldung(kWareneingangTage);
          return false;
        }
        if (cbxPreisFil.ItemIndex() < 0) {
          Meldung(kKeinePreisfiliale);
          return false;
        }
        // Manufacturer logos and brands both need somewhere to put logos, so they share the
        // directory and connection checks.
        const bool logos = cbHerstLogos.Checked() || cbHerstMarken.Checked();
        // Directory checks apply only to the disk medium; the mail medium has no checks here.
        if (rbExportToDisk.Checked()) {
          if (!DateiPruefen(edtExportFilename)) return false;
          if (cbExportPics.Checked()) {
            if (Leer(edtPicDirectory.Text())) {
              Meldung(kKeinBilderverzeichnis);
              return false;
            }
            if (!fs::is_directory(TWebShop::PfadImSuite(edtPicDirectory.Text()), ec)) {
              Meldung(kBilderverzeichnisFehlt);
              return false;
            }
          }
          if (logos) {
            if (Leer(edtLogoDirectory.Text())) {
              Meldung("Bitte geben Sie das Verzeichnis für die Logos an.");
              return false;
            }
            if (!fs::is_directory(TWebShop::PfadImSuite(edtLogoDirectory.Text()), ec)) {
              Meldung("Das angegebene Verzeichnis für die Logos existiert nicht.");
              return false;
            }
          }
        }
        // Checked for every medium, because the schema is looked up in the host's STAHILF folder,
        // not in the output.
        if (chbXSDValidierung.Checked() &&
            !fs::is_regular_file(host::Current().FileSys().Folder("STAHILF") / "webexport.xsd",
                                 ec)) {
          Meldung("XML-Schema nicht in STAHILF gefunden!");
          return false;
        }
        if (cbHerstBemerkung.Checked() && cmbExportformatHerstBem.ItemIndex() < 0) {
          Meldung("Bitte selektieren Sie das Exportformat der Hersteller-Bemerkung.");
          return false;
        }
        if (cbHerstMarken.Checked() && cmbExportformatMarkeBem.ItemIndex() < 0) {
          Meldung("Bitte selektieren Sie das Exportformat der Marken-Bemerkung.");
          return false;
        }
        if (chbImportVorExport.Checked() && Leer(edtImpVorExpProfil.Text())) {
          Meldung("Bitte geben Sie das Import-Profil an!");
          return false;
        }
        // An empty caption on a connection button means no connection has been chosen.
        if (rbExportToFTP.Checked()) {
          if (Leer(edtFTPExportFileName.Text())) {
            Meldung(kKeinFTPDateiname);
            return false;
          }
          if (btnFTPFileExport.Caption().empty()) {
            Meldung(kKeineFTPVerbindung);
            return false;
          }
          if (cbExportPics.Checked() && btnFTPPicExport.Caption().empty()) {
            Meldung(kKeineBilderVerbindung);
            return false;
          }
          if (logos && btnFTPLogoExport.Caption().empty()) {
            Meldung(
                "Bitte geben Sie eine FTP-Verbindung für den Logoexport an.\r\n(Hersteller-Logos "
                "oder Marken-Logos)");
            return false;
          }
        }
        return true;
      },
      false);
}

bool TfrmWebShop::TestData_Belege() {
  return Guarded(
      "TfrmWebShop.TestData_Belege",
      [&] {
        if (ExportArt() == 0) {
          Meldung(kKeineExportart);
          return false;
        }
        // The FTP branch returns on its own, so the local file is checked only when the FTP radio
        // is not checked.
        if (rbBelegeAusgabeFTP.Checked()) {
          if (Leer(edtBelegeAusgabeFTP.Text())) {
            Meldung(kKeinFTPDateiname);
            return false;
          }
          if (btnBelegeAusgabeFTP.Caption().empty()) {
            Meldung(kKeineFTPVerbindung);
            return false;
          }
          return true;
        }
        return DateiPruefen(edtBelegeAusgabeLokal);
      },
      false);
}

// Our own checks: what the settings could not store as typed.
bool TfrmWebShop::TestData_Eigene() {
  return Guarded(
      "TfrmWebShop.TestData_Eigene",
      [&] {
        // Each line of the memo is checked, including empty ones.
        for (const std::string& zeile : edtParams.Lines()) {
          if (zeile.find('#') != std::string::npos) {
            Meldung("Ein Parameter darf kein \"#\" enthalten, da \"#\" die Parameter trennt.");
            return false;
          }
        }
        const std::optional<int64_t> grenze =
            platform::TryParseInt(platform::Trim(edtLoeschgrenze.Text()));
        // Example: "abc" fails to parse, "-1" is below 0 and "150" is above 100; all three are
        // rejected with the same message.
        if (!grenze || *grenze < 0 || *grenze > 100) {
          Meldung("Die Löschgrenze muss eine ganze Zahl von 0 bis 100 sein.");
          return false;
        }
        return true;
      },
      false);
}

bool TfrmWebShop::TestData() {
  // The article checks come before the document checks, and the form's own checks run last and
  // always.
  if (cbExportArtikelData.Checked() && !TestData_Artikel()) return false;
  if (cbExportBelegData.Checked() && !TestData_Belege()) return false;
  return TestData_Eigene();
}

// ---- confirming and the configuration buttons ----

void TfrmWebShop::btnOkClick() {
  Guarded("TfrmWebShop.btnOkClick", [&] {
    FErgebnis = false;
    // mrNone keeps the modal form open when a check fails or no generator is set.
    SetModalResult(TModalResult::mrNone);
    if (!FWebShop || !TestData()) return;
    FErgebnis = true;
    DatenVonMaske();
    SetModalResult(TModalResult::mrOk);
  });
}

void TfrmWebShop::btnAbbrechenClick() {
  Guarded("TfrmWebShop.btnAbbrechenClick", [&] { SetModalResult(TModalResult::mrCancel); });
}

void TfrmWebShop::btnConfigSaveClick() {
  Guarded("TfrmWebShop.btnConfigSaveClick", [&] {
    // The checks run first, so a configuration that fails them cannot be saved.
    if (!FWebShop || !TestData()) return;
    DatenVonMaske();
    FWebShop->Speichern_Dialog();
    Caption_Aktualisieren();
  });
}

void TfrmWebShop::btnConfigLoadClick() {
  Guarded("TfrmWebShop.btnConfigLoadClick", [&] {
    if (!FWebShop) return;
    FWebShop->Laden_Dialog();
    // Reloads the controls from the generator so they reflect whatever configuration the dialog
    // loaded.
    DatenZuMaske();
  });
}

void TfrmWebShop::btnConfigDeleteClick() {
  Guarded("TfrmWebShop.btnConfigDeleteClick", [&] {
    // Only the generator's delete dialog runs. The form's controls and caption stay as they are.
    if (FWebShop) FWebShop->Config_Delete_Dialog();
  });
}

}  // namespace vela::generators
