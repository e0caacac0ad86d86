// TfrmPaketnummernImport: the settings form of the parcel-number import: where the files come
// from (a local folder, or a connection and the intermediate folder) and the import kind.
// Setting the importer copies its settings into the controls (DatenZuMaske); OK and Speichern run
// the form's check and copy the controls back (DatenVonMaske); Laden and Löschen work on the named
// configurations.
//
//   TfrmPaketnummernImport f;
//   f.SetPaketnummernImport(&importer);
//   f.ShowModal();
#pragma once

#include "generators/imports/PaketnummernImport.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

class TfrmPaketnummernImport : public platform::TForm {
 public:
  TfrmPaketnummernImport();

  TPaketnummernImport* PaketnummernImport() const { return FImport; }
  void SetPaketnummernImport(TPaketnummernImport* value);

  void DatenZuMaske();
  void DatenVonMaske();
  // The form's check: true, or false after showing what is missing ("STANDARD" 994).
  bool Pruefen();

  platform::TPanel pnlMain{this, "pnlMain"};
  platform::TPanel grbImportOrt{&pnlMain, "grbImportOrt", "Herkunft der Dateien"};
  platform::TRadioButton rbtImportFromDisk{&grbImportOrt, "rbtImportFromDisk",
                                           "Dateien aus einem Verzeichnis"};
  platform::TPanel pnlLokal{&grbImportOrt, "pnlLokal"};
  platform::TEdit edtDirectory{&pnlLokal, "edtDirectory", "Verzeichnis"};
  platform::TButton spbDirectory{&pnlLokal, "spbDirectory", "…"};
  platform::TRadioButton rbtImportFromFTP{&grbImportOrt, "rbtImportFromFTP",
                                          "Dateien von einem FTP-Server"};
  platform::TPanel pnlFTP{&grbImportOrt, "pnlFTP"};
  platform::TLabel lblFTPVerbindung{&pnlFTP, "lblFTPVerbindung", "FTP-Verbindung:"};
  platform::TButton btnFTPPANUImport{&pnlFTP, "btnFTPPANUImport"};
  platform::TPanel pnlZwischen{&grbImportOrt, "pnlZwischen"};
  platform::TEdit edtZwischenspeichern{&pnlZwischen, "edtZwischenspeichern", "Zwischenverzeichnis"};
  platform::TButton spbZwischenspeichern{&pnlZwischen, "spbZwischenspeichern", "…"};
  platform::TPanel grbImportart{&pnlMain, "grbImportart", "Importart"};
  platform::TRadioButton rbtStandard{&grbImportart, "rbtStandard", "Standard"};
  platform::TRadioButton rbtREDirer{&grbImportart, "rbtREDirer", "Alternativ"};

  platform::TPanel pnlButtons{this, "pnlButtons"};
  platform::TButton btnLaden{&pnlButtons, "btnLaden", "Laden …"};
  platform::TButton btnSpeichern{&pnlButtons, "btnSpeichern", "Speichern …"};
  platform::TButton btnLoeschen{&pnlButtons, "btnLoeschen", "Löschen …"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

  // Handlers (public so that the form's behaviour can be driven as the user would).
  void rbtQuelleClick();
  void spbDirectoryClick();
  void btnFTPPANUImportClick();
  void spbZwischenspeichernClick();
  void btnOkClick();
  void btnAbbrechenClick();
  void btnLadenClick();
  void btnSpeichernClick();
  void btnLoeschenClick();

 private:
  TPaketnummernImport* FImport = nullptr;
};

}  // namespace vela::generators
