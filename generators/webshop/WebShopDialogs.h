// The web-shop settings form's host dialogs and the sources of its lists that come from stores of
// the suite: the article-group selection (groups and how they combine), the catalogue selection
// and the mail-account chooser, which takes only accounts that can log in.
//
//   TfrmArtikelgruppenWahl dlg(gruppen, kAuswahlAlle);
//   if (dlg.ShowModal() == platform::TModalResult::mrOk) gruppen = dlg.Gewaehlt();
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "collections/IntKeys.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

// A mail account as the chooser sees it: whether a secret is stored, never the secret.
struct TWebShopMailkonto {
  std::string name;
  std::string user;
  bool secret_stored = false;
};

// A catalogue of the suite (client, catalogue) with its name.
struct TWebShopKatalog {
  TIntPair key;
  std::string name;
};

// A kind of external customer id with its name, in key order.
struct TWebShopExtKundIDArt {
  TIntPair key;
  std::string name;
};

// Where the form takes the lists that come from stores of the suite. An empty source offers
// nothing.
struct TWebShopFormQuellen {
  // The mail accounts of the program key "WEBSHPEX" and the general ones.
  std::function<std::vector<TWebShopMailkonto>()> Mailkonten;
  std::function<std::vector<TWebShopKatalog>()> Kataloge;
  std::function<std::vector<TWebShopExtKundIDArt>()> ExtKundIDArten;
  // The sources the suite offers.
  static TWebShopFormQuellen AusDemHost();
};

// The article-group selection: the suite's article groups as a check list and how they combine
// ("O" any, "A" all, "N" none of them).
class TfrmArtikelgruppenWahl : public platform::TForm {
 public:
  TfrmArtikelgruppenWahl(const std::vector<std::string>& gewaehlt, int kind);
  std::vector<std::string> Gewaehlt() const;
  int Verknuepfung() const;

  platform::TPanel pnlMain{this, "pnlMain"};
  platform::TRadioGroup rgrpVerknuepfung{&pnlMain, "rgrpVerknuepfung", "Verknüpfung"};
  platform::TCheckListBox clbGruppen{&pnlMain, "clbGruppen"};
  platform::TPanel pnlButtons{this, "pnlButtons"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  std::vector<std::string> ids_;
};

// The catalogue selection: the suite's catalogues as a check list.
class TfrmKatalogWahl : public platform::TForm {
 public:
  TfrmKatalogWahl(const std::vector<TWebShopKatalog>& kataloge,
                  const std::vector<TIntPair>& gewaehlt);
  std::vector<TIntPair> Gewaehlt() const;

  platform::TPanel pnlMain{this, "pnlMain"};
  platform::TCheckListBox clbKataloge{&pnlMain, "clbKataloge"};
  platform::TPanel pnlButtons{this, "pnlButtons"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  std::vector<TIntPair> keys_;
};

// The mail-account chooser: OK takes an account only when its user name and secret are stored.
class TfrmMailkontoWahl : public platform::TForm {
 public:
  TfrmMailkontoWahl(std::vector<TWebShopMailkonto> konten, const std::string& vorwahl);
  std::string Gewaehlt() const;

  platform::TPanel pnlMain{this, "pnlMain"};
  platform::TLabel lblKonten{&pnlMain, "lblKonten", "Mail-Konten:"};
  platform::TListBox lbKonten{&pnlMain, "lbKonten"};
  platform::TPanel pnlButtons{this, "pnlButtons"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  void btnOkClick();
  std::vector<TWebShopMailkonto> konten_;
};

}  // namespace vela::generators
