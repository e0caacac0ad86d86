/*
 * Implements the settings form of the parcel-number import. The constructor lays out the panels
 * and wires every control to its handler. DatenZuMaske copies the importer's settings into the
 * controls, and DatenVonMaske copies them back. The connection button's caption holds either the
 * connection name or the placeholder "(keine Verbindung)", and the placeholder maps to an empty
 * string in both directions. Pruefen checks only the fields of the chosen source. The Laden,
 * Speichern and Löschen buttons dereference FImport, so an importer must be set before they are
 * used.
 */
#include "generators/imports/PaketnummernImportForm.h"

#include "framework/Guarded.h"
#include "host/Host.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;

namespace {

// The caption shown when no connection is set. DatenVonMaske, Pruefen and btnFTPPANUImportClick
// all treat it as "no connection", never as a connection name.
constexpr const char* kKeineVerbindung = "(keine Verbindung)";

// The folder chooser, started in the edit's folder (the suite's folder when it is empty).
void OrdnerWaehlen(platform::TEdit& edit) {
  // Shared by both folder buttons, so the local folder and the intermediate folder are chosen the
  // same way.
  platform::TdlgVerzeichnis dlg;
  dlg.Titel = "Verzeichnis wählen";
  // A blank edit starts the chooser in the suite's home folder, and any other text is taken as the
  // start path as it stands.
  dlg.Start = edit.Text().empty() ? host::Current().Home() : std::filesystem::path(edit.Text());
  // The edit changes only when the user confirms the dialog. Cancelling keeps the old text.
  if (dlg.Execute()) edit.SetText(dlg.Verzeichnis().string());
}

}  // namespace

TfrmPaketnummernImport::TfrmPaketnummernImport()
    : TForm("frmPaketnummernImport", "Einstellungen Paketnummernimport") {
  platform::ApplyFormSetup(*this, Name());
  pnlMain.SetGrow(true);
  pnlLokal.SetLayout(platform::TLayout::Row);
  pnlFTP.SetLayout(platform::TLayout::Row);
  pnlZwischen.SetLayout(platform::TLayout::Row);
  grbImportart.SetLayout(platform::TLayout::Row);
  pnlButtons.SetLayout(platform::TLayout::Row);
  spbDirectory.SetHint("Verzeichnis wählen");
  spbZwischenspeichern.SetHint("Verzeichnis wählen");
  btnFTPPANUImport.SetHint("FTP-Verbindung wählen");
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);

  // Both source radio buttons share one handler, so switching either way re-enables the matching
  // controls.
  rbtImportFromDisk.OnClick = [this] { rbtQuelleClick(); };
  rbtImportFromFTP.OnClick = [this] { rbtQuelleClick(); };
  spbDirectory.OnClick = [this] { spbDirectoryClick(); };
  btnFTPPANUImport.OnClick = [this] { btnFTPPANUImportClick(); };
  spbZwischenspeichern.OnClick = [this] { spbZwischenspeichernClick(); };
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { btnAbbrechenClick(); };
  btnLaden.OnClick = [this] { btnLadenClick(); };
  btnSpeichern.OnClick = [this] { btnSpeichernClick(); };
  btnLoeschen.OnClick = [this] { btnLoeschenClick(); };
}

void TfrmPaketnummernImport::SetPaketnummernImport(TPaketnummernImport* value) {
  // Setting the same importer again does not reload it, so edits that are not yet saved stay in
  // the controls.
  if (value == FImport) return;
  FImport = value;
  // A null importer leaves the controls as they are.
  if (FImport) DatenZuMaske();
}

void TfrmPaketnummernImport::DatenZuMaske() {
  Guarded("TfrmPaketnummernImport.DatenZuMaske", [&] {
    const TPaketnummernImport& g = *FImport;
    rbtImportFromDisk.SetChecked(g.PANULokal());
    rbtImportFromFTP.SetChecked(!g.PANULokal());
    edtDirectory.SetText(g.LokVerzeichnis());
    // An empty connection name shows the placeholder, which DatenVonMaske turns back into an empty
    // string.
    btnFTPPANUImport.SetCaption(g.FTPVerbindung().empty() ? kKeineVerbindung : g.FTPVerbindung());
    edtZwischenspeichern.SetText(g.FTPDownloadVerz());
    rbtStandard.SetChecked(g.ImportartStd());
    rbtREDirer.SetChecked(!g.ImportartStd());
  });
  // Runs after the copy so that the enabled controls match the source just loaded.
  rbtQuelleClick();
}

void TfrmPaketnummernImport::DatenVonMaske() {
  Guarded("TfrmPaketnummernImport.DatenVonMaske", [&] {
    TPaketnummernImport& g = *FImport;
    g.SetPANULokal(rbtImportFromDisk.Checked());
    g.SetLokVerzeichnis(edtDirectory.Text());
    const std::string verbindung = btnFTPPANUImport.Caption();
    // The placeholder is stored as an empty connection, never as its own text.
    g.SetFTPVerbindung(verbindung == kKeineVerbindung ? std::string() : verbindung);
    g.SetFTPDownloadVerz(edtZwischenspeichern.Text());
    g.SetImportartStd(rbtStandard.Checked());
  });
}

// Stops at the first missing field: it shows "STANDARD" 994 as a warning and moves the focus to
// that control. An exception inside also yields false.
bool TfrmPaketnummernImport::Pruefen() {
  constexpr std::string_view op = "TfrmPaketnummernImport.Pruefen";
  return Guarded(
      op,
      [&] {
        auto fehler = [&](platform::TControl& c, const std::string& text) {
          host::Current().Msgs().Show("STANDARD", 994, text, op, "warning");
          c.SetFocus();
          return false;
        };
        // For a local source only the folder must be non-blank. The connection and the
        // intermediate folder are not checked then.
        if (rbtImportFromDisk.Checked()) {
          if (platform::Trim(edtDirectory.Text()).empty()) {
            return fehler(edtDirectory, "Bitte das Verzeichnis angeben.");
          }
          return true;
        }
        const std::string& v = btnFTPPANUImport.Caption();
        // Both the placeholder and a blank caption count as no connection.
        if (v == kKeineVerbindung || platform::Trim(v).empty()) {
          return fehler(btnFTPPANUImport, "Bitte eine FTP-Verbindung wählen.");
        }
        if (platform::Trim(edtZwischenspeichern.Text()).empty()) {
          return fehler(edtZwischenspeichern, "Bitte das Zwischenverzeichnis angeben.");
        }
        return true;
      },
      false);
}

// Enables only the controls of the chosen source: the folder controls for local, and the
// connection and intermediate-folder controls otherwise.
void TfrmPaketnummernImport::rbtQuelleClick() {
  Guarded("TfrmPaketnummernImport.rbtQuelleClick", [&] {
    const bool lokal = rbtImportFromDisk.Checked();
    edtDirectory.SetEnabled(lokal);
    spbDirectory.SetEnabled(lokal);
    btnFTPPANUImport.SetEnabled(!lokal);
    edtZwischenspeichern.SetEnabled(!lokal);
    spbZwischenspeichern.SetEnabled(!lokal);
  });
}

void TfrmPaketnummernImport::spbDirectoryClick() {
  Guarded("TfrmPaketnummernImport.spbDirectoryClick", [&] { OrdnerWaehlen(edtDirectory); });
}

void TfrmPaketnummernImport::spbZwischenspeichernClick() {
  Guarded("TfrmPaketnummernImport.spbZwischenspeichernClick",
          [&] { OrdnerWaehlen(edtZwischenspeichern); });
}

void TfrmPaketnummernImport::btnFTPPANUImportClick() {
  Guarded("TfrmPaketnummernImport.btnFTPPANUImportClick", [&] {
    platform::TdlgINETVerbindung dlg;
    const std::string& jetzt = btnFTPPANUImport.Caption();
    // The dialog gets an empty connection for the placeholder and keeps the old caption when
    // cancelled.
    dlg.SetVerbindung(jetzt == kKeineVerbindung ? std::string() : jetzt);
    if (dlg.Execute()) btnFTPPANUImport.SetCaption(dlg.Verbindung());
  });
}

void TfrmPaketnummernImport::btnOkClick() {
  Guarded("TfrmPaketnummernImport.btnOkClick", [&] {
    // A failed check keeps the form open and leaves the importer unchanged.
    if (!Pruefen()) return;
    DatenVonMaske();
    SetModalResult(TModalResult::mrOk);
  });
}

void TfrmPaketnummernImport::btnAbbrechenClick() {
  Guarded("TfrmPaketnummernImport.btnAbbrechenClick",
          [&] { SetModalResult(TModalResult::mrCancel); });
}

void TfrmPaketnummernImport::btnLadenClick() {
  Guarded("TfrmPaketnummernImport.btnLadenClick", [&] {
    // The dialog loads a named configuration into the importer, and the controls are then
    // refreshed from it.
    FImport->KonfigurationLaden();
    DatenZuMaske();
  });
}

void TfrmPaketnummernImport::btnSpeichernClick() {
  Guarded("TfrmPaketnummernImport.btnSpeichernClick", [&] {
    // Checks and copies the controls before saving, so the saved configuration is what the form
    // shows.
    if (!Pruefen()) return;
    DatenVonMaske();
    FImport->KonfigurationSpeichern();
  });
}

void TfrmPaketnummernImport::btnLoeschenClick() {
  // Deleting a configuration does not touch the controls or the importer's current settings.
  Guarded("TfrmPaketnummernImport.btnLoeschenClick", [&] { FImport->KonfigurationLoeschen(); });
}

}  // namespace vela::generators
