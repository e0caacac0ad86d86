// TfrmBildImport: the settings form of the picture import, with the page of the picture source
// and options (tsImport) and the page of the file-name matching and the attribute to set
// (tsEinstellungen). Setting the importer copies its settings into the controls (DatenZuMaske);
// OK and Speichern run the form's check and copy the controls back (DatenVonMaske); Laden and
// Löschen work on the named configurations.
//
//   TfrmBildImport f;
//   f.SetBildImport(&importer);
//   f.ShowModal();
#pragma once

#include <string>
#include <vector>

#include "generators/imports/BildImport.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

class TfrmBildImport : public platform::TForm {
 public:
  TfrmBildImport();

  TBildImport* BildImport() const { return FBildImport; }
  void SetBildImport(TBildImport* value);

  void DatenZuMaske();
  void DatenVonMaske();
  // The form's check: true, or false after showing what is missing ("STANDARD" 994).
  bool Pruefen();

  // The hint of the duplicate check.
  static const char* const kDuplikatHinweis;
  // The value kinds of the attribute to set, as alblMerkmalsTyp shows them.
  static std::string WertArtText(const host::Attribute& a, bool hat_vorrat);

  platform::TPanel pnlMain{this, "pnlMain"};
  platform::TPageControl pcMain{&pnlMain, "pcMain"};

  platform::TTabSheet tsImport{&pcMain, "tsImport", "Import"};
  platform::TPanel grbQuelle{&tsImport, "grbQuelle", "Herkunft der Bilder"};
  platform::TRadioButton rbtImportFromDisk{&grbQuelle, "rbtImportFromDisk",
                                           "Bilder aus einem Verzeichnis"};
  platform::TPanel pnlLokal{&grbQuelle, "pnlLokal"};
  platform::TEdit edtImportBildervz{&pnlLokal, "edtImportBildervz", "Bildverzeichnis"};
  platform::TButton btnImportBildervz{&pnlLokal, "btnImportBildervz", "…"};
  platform::TRadioButton rbtImportFromFTP{&grbQuelle, "rbtImportFromFTP",
                                          "Bilder von einem FTP-Server"};
  platform::TPanel pnlFTP{&grbQuelle, "pnlFTP"};
  platform::TLabel lblFTPVerbindung{&pnlFTP, "lblFTPVerbindung", "FTP-Verbindung:"};
  platform::TButton btnFTPPicImport{&pnlFTP, "btnFTPPicImport"};
  platform::TPanel pnlZwischen{&grbQuelle, "pnlZwischen"};
  platform::TEdit edtZwischenspeichern{&pnlZwischen, "edtZwischenspeichern", "Zwischenverzeichnis"};
  platform::TButton spbZwischenspeichern{&pnlZwischen, "spbZwischenspeichern", "…"};
  platform::TCheckBox chbSecureDownload{&grbQuelle, "chbSecureDownload",
                                        "Geschützter Download (Umbenennen vor dem Laden)"};
  platform::TCheckBox chbNachImportLeerenLokal{&grbQuelle, "chbNachImportLeerenLokal",
                                               "Nach dem Import die lokalen Bilddateien löschen"};
  platform::TPanel grbOptionen{&tsImport, "grbOptionen", "Optionen"};
  platform::TCheckBox cbBilderVorImportLoeschen{&grbOptionen, "cbBilderVorImportLoeschen",
                                                "Vorhandene Bilder vor dem Import löschen"};
  platform::TCheckBox chbOverride{&grbOptionen, "chbOverride",
                                  "Bilder auch importieren, wenn schon eines vorhanden ist"};
  platform::TCheckBox chbDuplikatsPruefung{&grbOptionen, "chbDuplikatsPruefung",
                                           "Duplikatsprüfung"};
  platform::TPanel pnlReihenfolge{&grbOptionen, "pnlReihenfolge", "Neue Bilder einfügen"};
  platform::TRadioButton rbtNeueVorne{&pnlReihenfolge, "rbtNeueVorne", "vor den vorhandenen"};
  platform::TRadioButton rbtNeueHinten{&pnlReihenfolge, "rbtNeueHinten", "hinter den vorhandenen"};

  platform::TTabSheet tsEinstellungen{&pcMain, "tsEinstellungen", "Einstellungen"};
  platform::TPanel grbZuordnung{&tsEinstellungen, "grbZuordnung", "Zuordnung über den Dateinamen"};
  platform::TComboBox cmbArtMerkmal{&grbZuordnung, "cmbArtMerkmal"};
  platform::TPanel grbMerkmalAenderung{&tsEinstellungen, "grbMerkmalAenderung",
                                       "Merkmal der Artikel mit neuen Bildern setzen"};
  platform::TComboBox cmbMerkmalAenderung{&grbMerkmalAenderung, "cmbMerkmalAenderung"};
  platform::TLabel alblMerkmalsTyp{&grbMerkmalAenderung, "alblMerkmalsTyp"};
  platform::TComboBox cmbWert{&grbMerkmalAenderung, "cmbWert"};
  platform::TEdit edtZahl{&grbMerkmalAenderung, "edtZahl", "Wert"};
  platform::TEdit edtBuchstabe{&grbMerkmalAenderung, "edtBuchstabe", "Wert"};
  platform::TEdit edtText{&grbMerkmalAenderung, "edtText", "Wert"};

  platform::TPanel pnlButtons{this, "pnlButtons"};
  platform::TButton btnLaden{&pnlButtons, "btnLaden", "Laden …"};
  platform::TButton btnSpeichern{&pnlButtons, "btnSpeichern", "Speichern …"};
  platform::TButton btnLoeschen{&pnlButtons, "btnLoeschen", "Löschen …"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

  // Handlers (public so that the form's behaviour can be driven as the user would).
  void rbtQuelleClick();
  void btnImportBildervzClick();
  void btnFTPPicImportClick();
  void spbZwischenspeichernClick();
  void cmbMerkmalAenderungChange();
  void btnOkClick();
  void btnAbbrechenClick();
  void btnLadenClick();
  void btnSpeichernClick();
  void btnLoeschenClick();

 private:
  // An entry of cmbArtMerkmal: a matching way, or a free attribute (type 5).
  struct Zuordnung {
    TFileNameToArtikelTypen typ;
    host::Attribute merkmal;
  };
  // An entry of cmbMerkmalAenderung after "(kein Merkmal)", with its value list.
  struct Merkmal {
    host::Attribute merkmal;
    std::vector<host::AttributeValue> werte;
  };
  void ListenLaden();
  const Merkmal* GewaehltesMerkmal() const;

  TBildImport* FBildImport = nullptr;
  std::vector<Zuordnung> FZuordnungen;
  std::vector<Merkmal> FMerkmale;
};

}  // namespace vela::generators
