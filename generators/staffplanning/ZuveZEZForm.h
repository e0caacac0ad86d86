// TfrmZuveZEZ: the settings form of the staff-planning export, with three pages: the working-time
// file, the sales file, and the till selections of both (two TORB_ZuveZEZ_FilialAuswahlFrame, or
// one for both files). SetZuveZez fills the form (Properties_2_Maske); OK and the save button check
// the entries first (TestData: the first failing check shows its "SEAKEXPO" message, switches to
// its page and puts the focus on its field) and then copy them back (Maske_2_Properties).
//
//   TfrmZuveZEZ f;
//   f.SetZuveZez(&generator);
//   f.ShowModal();
#pragma once

#include "generators/staffplanning/ZuveZEZ.h"
#include "generators/staffplanning/ZuveZEZFilialAuswahl.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

class TfrmZuveZEZ : public platform::TForm {
 public:
  TfrmZuveZEZ();

  TZuveZEZ* ZuveZez() const { return FZuveZez; }
  void SetZuveZez(TZuveZEZ* value);

  void Properties_2_Maske();
  void Maske_2_Properties();
  // Whether the entries can be saved; else shows the first failing check's message.
  bool TestData();
  // The criterion codes 0 to 11 with their texts in the three lists.
  void FillKritCombos();
  // One selection for both files: the sales sub-page goes; otherwise both are there.
  void chbGleicheRechnerAuswahlZeitenUmsaetzeClick();

  platform::TPanel pnlHintergrund{this, "pnlHintergrund"};
  platform::TPageControl pgcMain{&pnlHintergrund, "pgcMain"};

  platform::TTabSheet tsZeit{&pgcMain, "tsZeit", "Arbeitszeiten"};
  platform::TCheckBox chbArbeitszeitenExportieren{&tsZeit, "chbArbeitszeitenExportieren",
                                                  "Arbeitszeiten exportieren"};
  platform::TLabel lblZeitExportFilename{&tsZeit, "lblZeitExportFilename", "Exportdatei:"};
  platform::TEdit edtZeitExportFilename{&tsZeit, "edtZeitExportFilename"};
  platform::TButton btnZeitExportFilename{&tsZeit, "btnZeitExportFilename", "..."};
  platform::TRadioButton rbZeitVonBis{&tsZeit, "rbZeitVonBis", "Zeitraum von - bis"};
  platform::TLabel lblZeitDateFrom{&tsZeit, "lblZeitDateFrom", "Von (TT.MM.JJJJ):"};
  platform::TEdit edtZeitDateFrom{&tsZeit, "edtZeitDateFrom"};
  platform::TButton btnZeitDateFrom{&tsZeit, "btnZeitDateFrom", "Kalender"};
  platform::TLabel lblZeitDateTo{&tsZeit, "lblZeitDateTo", "Bis (TT.MM.JJJJ):"};
  platform::TEdit edtZeitDateTo{&tsZeit, "edtZeitDateTo"};
  platform::TButton btnZeitDateTo{&tsZeit, "btnZeitDateTo", "Kalender"};
  platform::TRadioButton rbZeitNrOfDays{&tsZeit, "rbZeitNrOfDays", "Anzahl Tage bis gestern"};
  platform::TEdit edtZeitNrOfDays{&tsZeit, "edtZeitNrOfDays"};

  platform::TTabSheet tsUmsatz{&pgcMain, "tsUmsatz", "Umsätze"};
  platform::TCheckBox chbUmsaetzeExportieren{&tsUmsatz, "chbUmsaetzeExportieren",
                                             "Umsätze exportieren"};
  platform::TLabel lblUmsatzExportFileName{&tsUmsatz, "lblUmsatzExportFileName", "Exportdatei:"};
  platform::TEdit edtUmsatzExportFileName{&tsUmsatz, "edtUmsatzExportFileName"};
  platform::TButton btnUmsatzExportFileName{&tsUmsatz, "btnUmsatzExportFileName", "..."};
  platform::TRadioButton rbUmsatzVonBis{&tsUmsatz, "rbUmsatzVonBis", "Zeitraum von - bis"};
  platform::TLabel lblUmsatzDateFrom{&tsUmsatz, "lblUmsatzDateFrom", "Von (TT.MM.JJJJ):"};
  platform::TEdit edtUmsatzDateFrom{&tsUmsatz, "edtUmsatzDateFrom"};
  platform::TButton btnUmsatzDateFrom{&tsUmsatz, "btnUmsatzDateFrom", "Kalender"};
  platform::TLabel lblUmsatzDateTo{&tsUmsatz, "lblUmsatzDateTo", "Bis (TT.MM.JJJJ):"};
  platform::TEdit edtUmsatzDateTo{&tsUmsatz, "edtUmsatzDateTo"};
  platform::TButton btnUmsatzDateTo{&tsUmsatz, "btnUmsatzDateTo", "Kalender"};
  platform::TRadioButton rbUmsatzNrOfDays{&tsUmsatz, "rbUmsatzNrOfDays", "Anzahl Tage bis gestern"};
  platform::TEdit edtUmsatzNrOfDays{&tsUmsatz, "edtUmsatzNrOfDays"};
  platform::TLabel lblNetto{&tsUmsatz, "lblNetto", "Ertrag aus:"};
  platform::TComboBox cbNetto{&tsUmsatz, "cbNetto"};
  platform::TLabel lblWWSKrit1{&tsUmsatz, "lblWWSKrit1", "Klassifizierung 1:"};
  platform::TComboBox cbWWSKrit1{&tsUmsatz, "cbWWSKrit1"};
  platform::TLabel lblWWSKrit2{&tsUmsatz, "lblWWSKrit2", "Klassifizierung 2:"};
  platform::TComboBox cbWWSKrit2{&tsUmsatz, "cbWWSKrit2"};
  platform::TLabel lblWWSKrit3{&tsUmsatz, "lblWWSKrit3", "Klassifizierung 3:"};
  platform::TComboBox cbWWSKrit3{&tsUmsatz, "cbWWSKrit3"};
  platform::TCheckBox chbRGOrigFIl{&tsUmsatz, "chbRGOrigFIl",
                                   "Rückgaben stets mit der Filiale des Verkaufs"};
  platform::TCheckBox chbRGOrigVkn{&tsUmsatz, "chbRGOrigVkn",
                                   "Rückgaben stets mit dem Verkäufer des Verkaufs"};
  platform::TCheckBox chbVerkaeuferNrFullLength{&tsUmsatz, "chbVerkaeuferNrFullLength",
                                                "Verkäufernummer in voller Länge"};

  platform::TTabSheet tsFilialauswahl{&pgcMain, "tsFilialauswahl", "Rechnerauswahl"};
  platform::TCheckBox chbGleicheRechnerAuswahlZeitenUmsaetze{
      &tsFilialauswahl, "chbGleicheRechnerAuswahlZeitenUmsaetze",
      "Gleiche Rechnerauswahl für Arbeitszeiten und Umsätze"};
  platform::TPageControl pgcFilAuswahl{&tsFilialauswahl, "pgcFilAuswahl"};
  platform::TTabSheet tsFilAuswahlArbeitszeiten{&pgcFilAuswahl, "tsFilAuswahlArbeitszeiten",
                                                "Arbeitszeiten"};
  TORB_ZuveZEZ_FilialAuswahlFrame FilialAuswahlFrame_Arbeitszeiten{
      &tsFilAuswahlArbeitszeiten, "FilialAuswahlFrame_Arbeitszeiten"};
  platform::TTabSheet tsFilAuswahlUmsaetze{&pgcFilAuswahl, "tsFilAuswahlUmsaetze", "Umsätze"};
  TORB_ZuveZEZ_FilialAuswahlFrame FilialAuswahlFrame_Umsaetze{&tsFilAuswahlUmsaetze,
                                                              "FilialAuswahlFrame_Umsaetze"};

  platform::TPanel pnlButton{this, "pnlButton"};
  platform::TButton btnLaden{&pnlButton, "btnLaden", "Laden"};
  platform::TButton btnSpeichern{&pnlButton, "btnSpeichern", "Speichern"};
  platform::TButton btnLoeschen{&pnlButton, "btnLoeschen", "Löschen"};
  platform::TButton btnOk{&pnlButton, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButton, "btnAbbrechen", "Abbrechen"};

  void btnOkClick();
  void btnSpeichernClick();
  void btnLadenClick();
  void btnLoeschenClick();
  // The host's date dialog on the field's date ("dd.mm.yyyy"); the chosen date goes back into it.
  void Datum_Einstellen(platform::TEdit& feld);
  // The save-file dialog on the field's name; the chosen name goes back into it.
  void Dateiname_Waehlen(platform::TEdit& feld);

 private:
  void FormCreate();
  // Shows "SEAKEXPO" number, switches to the page and focuses the control; false.
  bool Fehler(int number, int page, platform::TControl& control);

  TZuveZEZ* FZuveZez = nullptr;
};

}  // namespace vela::generators
