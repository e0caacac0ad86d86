// TfrmMotoMDE: the settings form of the tagged terminal file and its variants. Setting the
// generator copies its settings into the controls (DatenZuMaske) as its mode needs them: the
// notebook stocktaking (mode 3) edits its delivery (directory or upload over a connection of the
// suite), the other modes the article settings. OK checks the delivery (Eingaben_Test, the codes
// of the run's pre-check) and only then copies the controls back and closes.
//
//   TfrmMotoMDE f;
//   f.SetMotoMDE(&generator);
//   f.ShowModal();
#pragma once

#include "generators/terminals/MotoMDE.h"
#include "generators/terminals/TerminalDialogs.h"
#include "generators/terminals/WGNSuchDialog.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

class TfrmMotoMDE : public platform::TForm {
 public:
  TfrmMotoMDE();

  TMotoMDE* MotoMDE() const { return FMotoMDE; }
  void SetMotoMDE(TMotoMDE* value);

  void DatenZuMaske();
  void DatenVonMaske();
  // Whether the delivery settings are usable; shows the message of the failure when not.
  bool Eingaben_Test();
  void SetAusgabeEinstellungen(bool ADoFTP);

  platform::TPanel pnlOuter{this, "pnlOuter"};
  platform::TPanel pnlNavi{&pnlOuter, "pnlNavi"};
  platform::TButtonBar bplNavi{&pnlNavi, "bplNavi"};
  platform::TPanel pnlMain{&pnlOuter, "pnlMain"};
  platform::TPageControl pcOptions{&pnlMain, "pcOptions"};

  platform::TTabSheet tsAllgemein{&pcOptions, "tsAllgemein", "Allgemein"};
  platform::TPanel pnlHeadAllg{&tsAllgemein, "pnlHeadAllg", "Allgemeine Einstellungen"};
  platform::TCheckBox cbEANExport{&tsAllgemein, "cbEANExport", "EAN-Etiketten übertragen"};
  platform::TCheckBox cbFretExport{&tsAllgemein, "cbFretExport",
                                   "Etiketten für Fremd-Barcodes übertragen"};
  platform::TCheckBox cbBildExport{&tsAllgemein, "cbBildExport", "Artikelbilder übertragen"};
  platform::TCheckBox cbKVKExport{&tsAllgemein, "cbKVKExport",
                                  "Kalkulierte Preise statt Verkaufspreisen übertragen"};

  platform::TTabSheet tsSelektion{&pcOptions, "tsSelektion", "Selektion"};
  platform::TPanel pnlHeadSel{&tsSelektion, "pnlHeadSel", "Auswahl der Artikel"};
  platform::TLabel lblWGTxt{&tsSelektion, "lblWGTxt",
                            "Warengruppen, deren Artikel nicht übertragen werden:"};
  platform::TPanel pnlWGNEingabe{&tsSelektion, "pnlWGNEingabe"};
  platform::TEdit edtWGN{&pnlWGNEingabe, "edtWGN"};
  platform::TButton btnWGNSuche{&pnlWGNEingabe, "btnWGNSuche", "Suchen"};
  platform::TButton btnPlus{&pnlWGNEingabe, "btnPlus", "+"};
  platform::TButton btnMinus{&pnlWGNEingabe, "btnMinus", "-"};
  platform::TPanel pnlWGNListe{&tsSelektion, "pnlWGNListe"};
  platform::TListBox lbWGN{&pnlWGNListe, "lbWGN"};
  platform::TLabel lblWGNHinweis{&pnlWGNListe, "lblWGNHinweis"};
  platform::TCheckBox cbNullbestand{&tsSelektion, "cbNullbestand",
                                    "Nur Artikel mit Bestand übertragen"};

  platform::TTabSheet tsFilialen{&pcOptions, "tsFilialen", "Filialen"};
  platform::TPanel pnlFilialenHead{&tsFilialen, "pnlFilialenHead", "Auswahl der Filialen"};
  platform::TLabel lblFilialenHilfeText{&tsFilialen, "lblFilialenHilfeText",
                                        "Filialen, deren Daten übertragen werden:"};
  TFilSelektFrame FilSelektFrm{&tsFilialen, "FilSelektFrm"};

  platform::TTabSheet tsAusgabe{&pcOptions, "tsAusgabe", "Ausgabe"};
  platform::TPanel pnlAusgabeHead{&tsAusgabe, "pnlAusgabeHead", "Ausgabe der Datei"};
  platform::TRadioButton rbVerzeichnisSpeichern{&tsAusgabe, "rbVerzeichnisSpeichern",
                                                "In Verzeichnis speichern"};
  platform::TLabel lblExportDir{&tsAusgabe, "lblExportDir", "Export-Verzeichnis:"};
  platform::TPanel pnlVerzeichnis{&tsAusgabe, "pnlVerzeichnis"};
  platform::TEdit edtExportVerzeichnis{&pnlVerzeichnis, "edtExportVerzeichnis"};
  platform::TButton btnExportVerzeichnis{&pnlVerzeichnis, "btnExportVerzeichnis", "..."};
  platform::TRadioButton rbFTPUpload{&tsAusgabe, "rbFTPUpload", "Per FTP übertragen"};
  platform::TButton btnFTPVerbindung{&tsAusgabe, "btnFTPVerbindung"};
  platform::TCheckBox cbFTPSecureUpload{&tsAusgabe, "cbFTPSecureUpload",
                                        "Sichere Übertragung (SFTP)"};

  platform::TPanel pnlButton{this, "pnlButton"};
  platform::TPanel pnlBtnBG{&pnlButton, "pnlBtnBG"};
  platform::TButton btnOk{&pnlBtnBG, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlBtnBG, "btnAbbrechen", "Abbrechen"};

  TdlgWGNSuch dlgWGNSuch;
  // The goods-group numbers of the suite, for the hint beside the list.
  std::vector<std::string> FWarengruppen;

  // Handlers (public so that the form's behaviour can be driven as the user would).
  void FormShow();
  void btnOkClick();
  void btnAbbrechenClick();
  void btnWGNSucheClick();
  void btnPlusClick();
  void btnMinusClick();
  void lbWGNClick();
  void tsAllgemeinEnter();
  void tsSelektionEnter();
  void rbVerzeichnisSpeichernClick();
  void btnExportVerzeichnisClick();
  void rbFTPUploadClick();
  void btnFTPVerbindungClick();

 private:
  void FormCreate();
  void pcOptionsChange();
  void bplNaviButtonClick(int index);
  int Modus() const;

  TMotoMDE* FMotoMDE = nullptr;
};

}  // namespace vela::generators
