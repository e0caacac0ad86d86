// TfrmFreqMess: the settings form of the footfall export, with three pages: the period and the
// daily window, the branches, the destination (a file or an FTP/SFTP connection of the suite).
// Setting the generator fills the controls (DatenZuMaske); OK checks the entries
// (Eingaben_Pruefen: the first failing check shows its message) and only then copies them back
// (DatenVonMaske) and closes.
//
//   TfrmFreqMess f;
//   f.SetFreqMess(&generator);
//   f.ShowModal();
#pragma once

#include "generators/staffplanning/FreqMess.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

class TfrmFreqMess : public platform::TForm {
 public:
  TfrmFreqMess();

  TFreqMess* FreqMess() const { return FFreqMess; }
  void SetFreqMess(TFreqMess* value);

  void DatenZuMaske();
  void DatenVonMaske();
  // Whether the entries are usable; shows "STANDARD" 994 with the first failing check's text.
  bool Eingaben_Pruefen();
  // Enables the controls of the chosen destination and disables the others.
  void Switch_Ausgabe();

  platform::TPanel pnlOuter{this, "pnlOuter"};
  platform::TPageControl pcOptions{&pnlOuter, "pcOptions"};

  platform::TTabSheet tshZeitraum{&pcOptions, "tshZeitraum", "Zeitraum"};
  platform::TRadioButton rbZeitVonBis{&tshZeitraum, "rbZeitVonBis", "Zeitraum von - bis"};
  platform::TLabel lblDatumVon{&tshZeitraum, "lblDatumVon", "Von-Datum:"};
  platform::TPanel pnlDatumVon{&tshZeitraum, "pnlDatumVon"};
  platform::TDateEdit edtDatumVon{&pnlDatumVon, "edtDatumVon"};
  platform::TButton btnDatumVon{&pnlDatumVon, "btnDatumVon", "..."};
  platform::TLabel lblDatumBis{&tshZeitraum, "lblDatumBis", "Bis-Datum:"};
  platform::TPanel pnlDatumBis{&tshZeitraum, "pnlDatumBis"};
  platform::TDateEdit edtDatumBis{&pnlDatumBis, "edtDatumBis"};
  platform::TButton btnDatumBis{&pnlDatumBis, "btnDatumBis", "..."};
  platform::TRadioButton rbAnzahlTage{&tshZeitraum, "rbAnzahlTage", "Anzahl Tage bis gestern"};
  platform::TEdit edtAnzahlTage{&tshZeitraum, "edtAnzahlTage"};
  platform::TRadioButton rbLetzteWoche{&tshZeitraum, "rbLetzteWoche", "Letzte Woche"};
  platform::TPanel pnlUhrzeit{&tshZeitraum, "pnlUhrzeit", "Uhrzeit"};
  platform::TLabel lblUhrzeitVon{&pnlUhrzeit, "lblUhrzeitVon", "Von (hh:mm):"};
  platform::TEdit edtUhrzeitVon{&pnlUhrzeit, "edtUhrzeitVon"};
  platform::TLabel lblUhrzeitBis{&pnlUhrzeit, "lblUhrzeitBis", "Bis (hh:mm):"};
  platform::TEdit edtUhrzeitBis{&pnlUhrzeit, "edtUhrzeitBis"};

  platform::TTabSheet tshFilialen{&pcOptions, "tshFilialen", "Filialen"};
  platform::TCheckListBox chbFilialen{&tshFilialen, "chbFilialen"};
  platform::TPanel pnlFilialKnoepfe{&tshFilialen, "pnlFilialKnoepfe"};
  platform::TButton btnAlle{&pnlFilialKnoepfe, "btnAlle", "Alle"};
  platform::TButton btnKeine{&pnlFilialKnoepfe, "btnKeine", "Keine"};
  platform::TButton btnUmkehren{&pnlFilialKnoepfe, "btnUmkehren", "Umkehren"};

  platform::TTabSheet tshSpeicherort{&pcOptions, "tshSpeicherort", "Speicherort"};
  platform::TRadioButton rbExportToDisk{&tshSpeicherort, "rbExportToDisk", "In Datei speichern"};
  platform::TLabel lblDateiname{&tshSpeicherort, "lblDateiname", "Dateiname (*.csv):"};
  platform::TPanel pnlDateiname{&tshSpeicherort, "pnlDateiname"};
  platform::TEdit dspDateiname{&pnlDateiname, "dspDateiname"};
  platform::TButton btnDateiname{&pnlDateiname, "btnDateiname", "..."};
  platform::TRadioButton rbExportToFTP{&tshSpeicherort, "rbExportToFTP", "Per FTP übertragen"};
  platform::TLabel lblFTPExportFileName{&tshSpeicherort, "lblFTPExportFileName",
                                        "Dateiname auf dem Server:"};
  platform::TEdit edtFTPExportFileName{&tshSpeicherort, "edtFTPExportFileName"};
  platform::TButton btnFTPFileExport{&tshSpeicherort, "btnFTPFileExport"};

  platform::TPanel pnlButton{this, "pnlButton"};
  platform::TButton btnSpeichern{&pnlButton, "btnSpeichern", "Speichern"};
  platform::TButton btnLaden{&pnlButton, "btnLaden", "Laden"};
  platform::TButton btnLoeschen{&pnlButton, "btnLoeschen", "Löschen"};
  platform::TButton btnOk{&pnlButton, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButton, "btnAbbrechen", "Abbrechen"};

  // Handlers (public so that the form's behaviour can be driven as the user would).
  void btnOkClick();
  void btnSpeichernClick();
  void btnLadenClick();
  void btnLoeschenClick();
  void btnFTPFileExportClick();
  void btnDateinameClick();
  // The calendar buttons: the date dialog on the field's date writes the chosen date back.
  void Datum_Einstellen(platform::TDateEdit& feld);
  void Markieren(int wie);  // 1 all, 0 none, -1 invert

 private:
  void FormCreate();
  std::string Verbindung() const;

  TFreqMess* FFreqMess = nullptr;
};

}  // namespace vela::generators
