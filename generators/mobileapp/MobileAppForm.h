// TORB_Mobile_App_DataGen_frm: the settings form of the mobile-app export, with two pages: the
// interval, the comparison period, the branches left out, the apps' password and the upload's
// connection (tsBasis); the clients of each app as a tree with check boxes (tsExperte). Showing
// the form with a generator fills the controls (Daten_2_Maske); OK copies them back
// (Maske_2_Daten) and closes; Cancel leaves the generator's options as they were.
//
//   TORB_Mobile_App_DataGen_frm f;
//   f.SetGenerator(&generator);
//   f.ShowModal();
#pragma once

#include "framework/VODOveeratorEdit.h"
#include "generators/mobileapp/MobileAppDataGen.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

class TORB_Mobile_App_DataGen_frm : public platform::TForm {
 public:
  TORB_Mobile_App_DataGen_frm();
  ~TORB_Mobile_App_DataGen_frm() override;

  TORB_Mobile_App_DataGen* Generator() const { return FMobile_App_Gen; }
  void SetGenerator(TORB_Mobile_App_DataGen* g) { FMobile_App_Gen = g; }

  platform::TPanel pnlBackground{this, "pnlBackground"};
  platform::TPageControl pcMain{&pnlBackground, "pcMain"};

  platform::TTabSheet tsBasis{&pcMain, "tsBasis", "Basis"};
  platform::TLabel lblExportIntervall{&tsBasis, "lblExportIntervall", "Exportintervall (Tage):"};
  platform::TEdit edtExportIntervall{&tsBasis, "edtExportIntervall"};
  platform::TLabel lblExportIntervallHint{
      &tsBasis, "lblExportIntervallHint",
      "Umsätze von so vielen Tagen vor heute bis heute (0: nur heute)."};
  platform::TCheckBox chbExportVergleichsdaten{&tsBasis, "chbExportVergleichsdaten",
                                               "Vergleichsdaten exportieren"};
  platform::TLabel edtExportVergleichsdatenHint{
      &tsBasis, "edtExportVergleichsdatenHint",
      "Auch die Umsätze desselben Zeitraums ein Jahr zuvor (gleiche Wochentage)."};
  platform::TLabel lblFilialNegListe{&tsBasis, "lblFilialNegListe", "Filialen ausschließen:"};
  platform::TCheckListBox lbFilialNegListe{&tsBasis, "lbFilialNegListe"};
  platform::TLabel lblFilialNegListeHint{
      &tsBasis, "lblFilialNegListeHint",
      "Angehakte Filialen fehlen in der Filialliste und in den Umsätzen jeder App."};
  platform::TLabel lblPasswort{&tsBasis, "lblPasswort", "Passwort der Apps:"};
  platform::TEdit edtPasswort{&tsBasis, "edtPasswort"};
  platform::TLabel lblPasswortHint{&tsBasis, "lblPasswortHint",
                                   "Höchstens 32 Zeichen; leer: die Apps fragen kein Passwort."};
  platform::TLabel lblFTP_Aendern{&tsBasis, "lblFTP_Aendern", "FTP-Verbindung für den Upload:"};
  platform::TButton btnFTP_Aendern{&tsBasis, "btnFTP_Aendern"};
  platform::TLabel lblUploadHint{
      &tsBasis, "lblUploadHint",
      "Jede App erhält ihre Datei als APP_<Nummer>/IOSDATA.EXP im Startordner der Verbindung."};

  platform::TTabSheet tsExperte{&pcMain, "tsExperte", "Experte"};
  platform::TLabel lblMandantenZuordnung{&tsExperte, "lblMandantenZuordnung",
                                         "Mandanten je App (Lizenznummer):"};
  platform::TTreeView vtLizenzNr_Mandant{&tsExperte, "vtLizenzNr_Mandant"};

  platform::TPanel pnlButtons{this, "pnlButtons"};
  platform::TPanel pnlBtnBG{&pnlButtons, "pnlBtnBG"};
  platform::TButton btnOk{&pnlBtnBG, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlBtnBG, "btnAbbrechen", "Abbrechen"};

  // Handlers and form operations (public so that the form can be driven as the user would).
  void FormShow();
  void LizNrMand_Load_Data();
  void LizNrMand_Liste_Aufbauen();
  void Daten_2_Maske();
  void Maske_2_Daten();
  void btnFTP_AendernClick();
  void btnOkClick();
  void btnAbbrechenClick();
  // The text of a tree line in a column: 0 the app number (group lines only), 1 the client's
  // name, 2 its key "client-partner".
  std::string vtLizenzNr_MandantGetText(int node, int column) const;

 private:
  // What a tree line stands for: a group line (an app) or a client line of an app.
  struct Zeile {
    int app = 0;
    bool gruppe = false;
    TIntPair mandant;
    std::string name;
  };
  void FormCreate();
  void FormDestroy();
  void vtLizMandTab_InitNode(int node);
  const Zeile* ZeileVon(int node) const;

  TORB_Mobile_App_DataGen* FMobile_App_Gen = nullptr;
  // The item store behind the tree: the clients of the suite (key, name), in list order.
  std::unique_ptr<std::vector<std::pair<TIntPair, std::string>>> FVR_GerNr_Mand;
};

class TORB_Mobile_App_DataGen_Edit : public framework::TVODOveeratorEdit {
 public:
  static const framework::TVODOveeratorEditClass& Class();
  // Shows the form modally; true when it closed with OK.
  bool Execute(framework::TVODOveerator& generator) override;
};

}  // namespace vela::generators
