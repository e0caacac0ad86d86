// TfrmQuotaplan: the settings form of the limit-planning export. Page "Exportparameter": the
// export folder, the season (typed with completion from the season list, or chosen in the season
// dialog; either fills the four period fields), the periods with calendar buttons, the plan groups
// (grid of number, name, share of standard goods, LBV, VOL, assortment size; chosen from the
// groups of "EIGEN", deleted, moved up and down), the log file and extrapolation. Page "Filialen":
// all branches or the checked ones.
//
//   TfrmQuotaplan f;
//   f.SetQuotaplan(&generator);   // DatenZuMaske
//   f.ShowModal();                // OK: TesteMaskenDaten, then DatenVonMaske
//
// Also here: the season dialog and the selection of "EIGEN" groups, and the launcher.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/VODOveeratorEdit.h"
#include "generators/limitplanning/Quotaplan.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

// Removes the characters a plan-group name may not hold: / \ ? * [ ] (sheet names) and : | #
// (sheet names and the stored settings).
std::string VBStringFilter(std::string_view text);

// The season dialog: the seasons of the suite that have a type and a year, as "type year".
class TfrmSaisonWahl : public platform::TForm {
 public:
  TfrmSaisonWahl();
  // The chosen line's text; "" when none is selected.
  std::string Gewaehlt() const;

  platform::TPanel pnlMain{this, "pnlMain"};
  platform::TListBox lbSaisons{&pnlMain, "lbSaisons"};
  platform::TPanel pnlButtons{this, "pnlButtons"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};
};

// The selection of plan groups: the one-character groups of "EIGEN" (and the first characters of
// its deeper groups), each "number - name", to be checked.
class TfrmEigenWGAuswahl : public platform::TForm {
 public:
  struct Gruppe {
    std::string nummer, name;  // name empty: "EIGEN" has none for the number
  };
  TfrmEigenWGAuswahl();
  std::vector<Gruppe> Gewaehlt() const;

  platform::TPanel pnlMain{this, "pnlMain"};
  platform::TCheckListBox clbGruppen{&pnlMain, "clbGruppen"};
  platform::TPanel pnlButtons{this, "pnlButtons"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  std::vector<Gruppe> gruppen_;
};

class TfrmQuotaplan : public platform::TForm {
 public:
  TfrmQuotaplan();

  TQuotaplan* Quotaplan() const { return FQuotaplan; }
  void SetQuotaplan(TQuotaplan* value);

  void DatenZuMaske();
  void DatenVonMaske();
  // The first failing check shows its text ("STANDARD" 994); false then.
  bool TesteMaskenDaten();
  // The branch radio buttons and checks from the generator.
  void Filialen_Einstellen();
  // The four period fields from the season of the edit (when it is one).
  void Zeitraeume_Fuellen();

  // Grid columns.
  enum Spalte { kNr = 0, kBez = 1, kAnteil = 2, kLBV = 3, kVOL = 4, kSG = 5 };

  platform::TPanel pnlOuter{this, "pnlOuter"};
  platform::TPageControl pcMain{&pnlOuter, "pcMain"};

  platform::TTabSheet tsExportParams{&pcMain, "tsExportParams", "Exportparameter"};
  platform::TPanel pnlExportPfad{&tsExportParams, "pnlExportPfad"};
  platform::TEdit edtExportPfad{&pnlExportPfad, "edtExportPfad", "Exportverzeichnis"};
  platform::TButton btnExportPfad{&pnlExportPfad, "btnExportPfad", "..."};
  platform::TPanel pnlSaison{&tsExportParams, "pnlSaison"};
  platform::TComboBox edtSaison{&pnlSaison, "edtSaison", "Saison"};
  platform::TButton btnSaison{&pnlSaison, "btnSaison", "..."};
  platform::TPanel pnlZRLimitplanung{&tsExportParams, "pnlZRLimitplanung",
                                     "Vorjahreszeitraum Limitplanung"};
  platform::TDateEdit edtZRLimitplanungDatumVon{&pnlZRLimitplanung, "edtZRLimitplanungDatumVon",
                                                "Von"};
  platform::TButton btnZRLimitplanungDatumVon{&pnlZRLimitplanung, "btnZRLimitplanungDatumVon",
                                              "..."};
  platform::TDateEdit edtZRLimitplanungDatumBis{&pnlZRLimitplanung, "edtZRLimitplanungDatumBis",
                                                "Bis"};
  platform::TButton btnZRLimitplanungDatumBis{&pnlZRLimitplanung, "btnZRLimitplanungDatumBis",
                                              "..."};
  platform::TPanel pnlLiefAnalyse{&tsExportParams, "pnlLiefAnalyse",
                                  "Vorjahreszeitraum Lieferantenanalyse"};
  platform::TDateEdit edtLiefAnalyseDatumVon{&pnlLiefAnalyse, "edtLiefAnalyseDatumVon", "Von"};
  platform::TButton btnLiefAnalyseDatumVon{&pnlLiefAnalyse, "btnLiefAnalyseDatumVon", "..."};
  platform::TDateEdit edtLiefAnalyseDatumBis{&pnlLiefAnalyse, "edtLiefAnalyseDatumBis", "Bis"};
  platform::TButton btnLiefAnalyseDatumBis{&pnlLiefAnalyse, "btnLiefAnalyseDatumBis", "..."};
  platform::TStringGrid vtWG{&tsExportParams, "vtWG"};
  platform::TPanel pnlWGKnoepfe{&tsExportParams, "pnlWGKnoepfe"};
  platform::TButton btnWGSuchen{&pnlWGKnoepfe, "btnWGSuchen", "Warengruppen suchen..."};
  platform::TButton btnWGLoeschen{&pnlWGKnoepfe, "btnWGLoeschen", "Löschen"};
  platform::TButton btnHoch{&pnlWGKnoepfe, "btnHoch", "Hoch"};
  platform::TButton btnRunter{&pnlWGKnoepfe, "btnRunter", "Runter"};
  platform::TPanel pnlLog{&tsExportParams, "pnlLog"};
  platform::TCheckBox chbLog{&pnlLog, "chbLog", "Log-Datei schreiben"};
  platform::TEdit edtLog{&pnlLog, "edtLog"};
  platform::TButton btnLog{&pnlLog, "btnLog", "..."};
  platform::TCheckBox chbHochrechnung{&tsExportParams, "chbHochrechnung", "Hochrechnung"};

  platform::TTabSheet tsFilialen{&pcMain, "tsFilialen", "Filialen"};
  platform::TRadioButton rbtnAlleFilialen{&tsFilialen, "rbtnAlleFilialen", "Alle Filialen"};
  platform::TRadioButton rbtnSelFilialen{&tsFilialen, "rbtnSelFilialen", "Ausgewählte Filialen"};
  platform::TCheckListBox clbFilialen{&tsFilialen, "clbFilialen"};
  platform::TPanel pnlFilialKnoepfe{&tsFilialen, "pnlFilialKnoepfe"};
  platform::TButton btnCheckAll{&pnlFilialKnoepfe, "btnCheckAll", "Alle markieren"};
  platform::TButton btnToggle{&pnlFilialKnoepfe, "btnToggle", "Markierung umkehren"};

  platform::TPanel pnlButton{this, "pnlButton"};
  platform::TButton btnConfigSave{&pnlButton, "btnConfigSave", "Speichern"};
  platform::TButton btnConfigLoad{&pnlButton, "btnConfigLoad", "Laden"};
  platform::TButton btnConfigDelete{&pnlButton, "btnConfigDelete", "Löschen"};
  platform::TButton btnOK{&pnlButton, "btnOK", "OK"};
  platform::TButton btnCancel{&pnlButton, "btnCancel", "Abbrechen"};

  // Handlers (public so that the form can be driven as the user would).
  void btnOKClick();
  void btnConfigSaveClick();
  void btnConfigLoadClick();
  void btnConfigDeleteClick();
  void btnExportPfadClick();
  void btnSaisonClick();
  void Datum_Einstellen(platform::TDateEdit& feld);
  void btnWGSuchenClick();
  void btnWGLoeschenClick();
  void Verschieben(int richtung);  // -1 up, +1 down
  void btnLogClick();
  void vtWGEdit(int col, int row, const std::string& value);
  // A click on a column's header starts editing the focused row in that column (the four
  // figures; number and name are not typed).
  void vtWGHeaderClick(int col);
  void Markieren(bool umkehren);
  void Schalter();

 private:
  void FormCreate();
  // A plan-group row at the end.
  void Zeile_Anhaengen(const std::string& nummer, const std::string& name, double anteil,
                       double lbv, double vol, int sg);
  std::vector<std::string> Saisontexte() const;

  TQuotaplan* FQuotaplan = nullptr;
};

class TQuotaplanEdit : public framework::TVODOveeratorEdit {
 public:
  static const framework::TVODOveeratorEditClass& Class();
  bool Execute(framework::TVODOveerator& generator) override;
};

}  // namespace vela::generators
