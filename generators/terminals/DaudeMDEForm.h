// TfrmDaudeMDE: the settings form of the Daude export. Setting the generator copies its settings
// into the controls (DatenZuMaske); OK copies them back (DatenVonMaske) and closes the form,
// Abbrechen closes it and changes nothing.
//
//   TfrmDaudeMDE f;
//   f.SetDaudeMDE(&generator);
//   f.ShowModal();
#pragma once

#include <string>
#include <vector>

#include "generators/terminals/DaudeMDE.h"
#include "generators/terminals/WGNSuchDialog.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

class TfrmDaudeMDE : public platform::TForm {
 public:
  TfrmDaudeMDE();

  TDaudeMDE* DaudeMDE() const { return FDaudeMDE; }
  void SetDaudeMDE(TDaudeMDE* value);

  // The memory sizes offered in lbMem, smallest first.
  static const std::vector<std::string>& Speichergroessen();

  void DatenZuMaske();
  void DatenVonMaske();

  platform::TPanel pnlOuter{this, "pnlOuter"};
  platform::TPanel pnlNavi{&pnlOuter, "pnlNavi"};
  platform::TButtonBar bplNavi{&pnlNavi, "bplNavi"};
  platform::TPanel pnlMain{&pnlOuter, "pnlMain"};
  platform::TPageControl pcOptions{&pnlMain, "pcOptions"};

  platform::TTabSheet tsAllgemein{&pcOptions, "tsAllgemein", "Allgemein"};
  platform::TPanel pnlHeadAllg{&tsAllgemein, "pnlHeadAllg", "Allgemeine Einstellungen"};
  platform::TPanel KWAStdGroupBox1{&tsAllgemein, "KWAStdGroupBox1", "Inhalt des Feldes Merkmal"};
  platform::TRadioButton rbLiefArt{&KWAStdGroupBox1, "rbLiefArt",
                                   "Lieferant und Lieferanten-Artikelnummer"};
  platform::TRadioButton rbBestellNr{&KWAStdGroupBox1, "rbBestellNr", "Bestellnummer"};
  platform::TRadioButton rbMerkmal{&KWAStdGroupBox1, "rbMerkmal", "Artikelmerkmal"};
  platform::TLabel lblMerkmalNr{&KWAStdGroupBox1, "lblMerkmalNr", "Merkmal Nr."};
  platform::TComboBox cmbMerkmalNr{&KWAStdGroupBox1, "cmbMerkmalNr"};
  platform::TCheckBox cbKVKsSVK{&tsAllgemein, "cbKVKsSVK",
                                "Kalkulierten Preis statt Verkaufspreis übertragen"};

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
  platform::TPanel KWAStdBevel1{&tsSelektion, "KWAStdBevel1"};
  platform::TCheckBox cbNullbestand{&tsSelektion, "cbNullbestand",
                                    "Nur Artikel mit Bestand übertragen"};

  platform::TTabSheet tsSpeicher{&pcOptions, "tsSpeicher", "Speicher"};
  platform::TPanel pnlHeadStore{&tsSpeicher, "pnlHeadStore", "Speicher des MDE-Geräts"};
  platform::TLabel lblMemTxt{&tsSpeicher, "lblMemTxt", "Speichergröße:"};
  platform::TListBox lbMem{&tsSpeicher, "lbMem"};
  platform::TPanel KWAStdBevel2{&tsSpeicher, "KWAStdBevel2"};
  platform::TCheckBox cbMemInfo{&tsSpeicher, "cbMemInfo",
                                "Warnen, wenn die Dateien den Speicher überschreiten"};
  platform::TCheckBox cbEANExport{&tsSpeicher, "cbEANExport", "EAN-Datei erzeugen"};

  platform::TPanel pnlButton{this, "pnlButton"};
  platform::TPanel pnlBtnBG{&pnlButton, "pnlBtnBG"};
  platform::TButton btnOk{&pnlBtnBG, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlBtnBG, "btnAbbrechen", "Abbrechen"};

  TdlgWGNSuch dlgWGNSuch;
  // The goods-group numbers of the suite, for the hint beside the list.
  std::vector<std::string> FWarengruppen;

  // Handlers (public so that the form's behaviour can be driven as the user would).
  void FormShow();
  void rbClick();
  void btnOkClick();
  void btnAbbrechenClick();
  void btnWGNSucheClick();
  void btnPlusClick();
  void btnMinusClick();
  void lbWGNClick();
  void tsAllgemeinEnter();
  void tsSelektionEnter();
  void tsSpeicherShow();

 private:
  void FormCreate();
  void pcOptionsChange();
  void bplNaviButtonClick(int index);
  // Focuses the control when it can take the focus.

  TDaudeMDE* FDaudeMDE = nullptr;
};

}  // namespace vela::generators
