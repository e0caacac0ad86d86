/*
 * Builds the lists the web-shop settings form takes from the suite's stores, and the form's three
 * modal pickers. AusDemHost returns lambdas that read their store each time they are called. Each
 * picker fills its list in the constructor and keeps a vector in step with the list's rows. After
 * ShowModal, Gewaehlt maps the checked or selected rows back through that vector. Only the mail
 * chooser checks the choice before OK closes it.
 */
#include "generators/webshop/WebShopDialogs.h"

#include <algorithm>

#include "framework/Guarded.h"
#include "generators/webshop/WebShopSettings.h"
#include "host/Documents.h"
#include "host/Host.h"
#include "host/Mail.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;

namespace {

// Shown when OK meets an account without a user name or stored secret; the \r\n pairs break it
// into three lines.
const char* const kMailkontoUnvollstaendig =
    "Bei der eingestellten Verbindung müssen\r\nBenutzername und Passwort vollständig\r\n"
    "eingegeben werden.";

template <class T>
int IndexOf(const std::vector<T>& werte, const T& wert) {
  const auto it = std::find(werte.begin(), werte.end(), wert);
  // Gives the index of the first equal element, or -1 when there is none; callers only test for >=
  // 0.
  return it == werte.end() ? -1 : static_cast<int>(it - werte.begin());
}

bool Leer(const std::string& text) {
  // A user name counts as missing once Trim leaves nothing of it.
  return platform::Trim(text).empty();
}

}  // namespace

// ---- the host's sources ----

TWebShopFormQuellen TWebShopFormQuellen::AusDemHost() {
  TWebShopFormQuellen q;
  // The lambdas capture nothing and call host::Current() when they run, so they read the host that
  // is current at that moment, not the one current during AusDemHost.
  q.ExtKundIDArten = [] {
    std::vector<TWebShopExtKundIDArt> out;
    Guarded("TWebShopFormQuellen.ExtKundIDArten", [&] {
      for (const host::ExternalCustomerIdKind& k :
           host::Current().Documents().ExternalCustomerIdKinds()) {
        out.push_back({TIntPair{k.kind_a, k.kind_b}, k.name});
      }
    });
    return out;
  };
  q.Mailkonten = [] {
    std::vector<TWebShopMailkonto> out;
    Guarded("TWebShopFormQuellen.Mailkonten", [&] {
      for (const host::MailAccountEntry& e : host::Current().Mail().Accounts("WEBSHPEX")) {
        out.push_back({e.account.name, e.account.user, e.secret_stored});
      }
    });
    return out;
  };
  q.Kataloge = [] {
    std::vector<TWebShopKatalog> out;
    Guarded("TWebShopFormQuellen.Kataloge", [&] {
      // The reader is opened, walked with First/Next until either returns false, then closed; the
      // other store reads follow the same pattern.
      auto rd = host::Current().Data().Catalogues();
      rd->Open();
      for (bool ok = rd->First(); ok; ok = rd->Next()) {
        const host::Catalogue& c = rd->Current();
        // catalogue_no is cast to int32_t so that (client_no, catalogue_no) fits a TIntPair key.
        out.push_back({TIntPair{c.client_no, static_cast<int32_t>(c.catalogue_no)}, c.name});
      }
      rd->Close();
    });
    return out;
  };
  return q;
}

// ---- article-group selection ----

TfrmArtikelgruppenWahl::TfrmArtikelgruppenWahl(const std::vector<std::string>& gewaehlt, int kind)
    : TForm("frmArtikelgruppenWahl", "Artikelgruppen wählen") {
  pnlMain.SetGrow(true);
  clbGruppen.SetGrow(true);
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  rgrpVerknuepfung.SetItems(
      {"O: in einer der Gruppen", "A: in allen Gruppen", "N: in keiner der Gruppen"});
  // The radio items must keep the order of the constants from kAuswahlOder on: item i stands for
  // kAuswahlOder + i, the reverse of Verknuepfung.
  rgrpVerknuepfung.SetItemIndex(kind - kAuswahlOder);
  Guarded("TfrmArtikelgruppenWahl.Create", [&] {
    auto rd = host::Current().Data().ArticleGroups();
    rd->Open();
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      const host::ArticleGroup& g = rd->Current();
      // ids_ grows in step with clbGruppen, so row i of the list is ids_[i]; Gewaehlt relies on
      // this.
      ids_.push_back(g.id);
      clbGruppen.AddItem(g.description.empty() ? g.id : g.id + " " + g.description);
      // A preselected id that the store no longer has gets no row, so Gewaehlt drops it.
      clbGruppen.SetChecked(clbGruppen.Count() - 1, IndexOf(gewaehlt, g.id) >= 0);
    }
    rd->Close();
  });
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::vector<std::string> TfrmArtikelgruppenWahl::Gewaehlt() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (clbGruppen.Checked(i)) out.push_back(ids_[i]);
  }
  return out;
}

int TfrmArtikelgruppenWahl::Verknuepfung() const {
  const int i = rgrpVerknuepfung.ItemIndex();
  // Item 2 ("N") gives kAuswahlOder + 2; with no item selected the result is kAuswahlAlle.
  return i < 0 ? kAuswahlAlle : kAuswahlOder + i;
}

// ---- catalogue selection ----

TfrmKatalogWahl::TfrmKatalogWahl(const std::vector<TWebShopKatalog>& kataloge,
                                 const std::vector<TIntPair>& gewaehlt)
    : TForm("frmKatalogWahl", "Kataloge wählen") {
  pnlMain.SetGrow(true);
  clbKataloge.SetGrow(true);
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  for (const TWebShopKatalog& k : kataloge) {
    // keys_ is kept index for index with the rows of clbKataloge, as ids_ is in the group picker.
    keys_.push_back(k.key);
    clbKataloge.AddItem(k.name);
    clbKataloge.SetChecked(clbKataloge.Count() - 1, IndexOf(gewaehlt, k.key) >= 0);
  }
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::vector<TIntPair> TfrmKatalogWahl::Gewaehlt() const {
  std::vector<TIntPair> out;
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (clbKataloge.Checked(i)) out.push_back(keys_[i]);
  }
  return out;
}

// ---- mail-account chooser ----

TfrmMailkontoWahl::TfrmMailkontoWahl(std::vector<TWebShopMailkonto> konten,
                                     const std::string& vorwahl)
    : TForm("frmMailkontoWahl", "Mail-Konto wählen"), konten_(std::move(konten)) {
  pnlMain.SetGrow(true);
  lbKonten.SetGrow(true);
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  // If no account is named vorwahl, the first one is preselected. An empty list selects nothing.
  int index = konten_.empty() ? -1 : 0;
  for (size_t i = 0; i < konten_.size(); ++i) {
    lbKonten.AddItem(konten_[i].name);
    // When several accounts share the name, the last one wins.
    if (konten_[i].name == vorwahl) index = static_cast<int>(i);
  }
  lbKonten.SetItemIndex(index);
  btnOk.OnClick = [this] { btnOkClick(); };
  // A double click goes through the same check as OK.
  lbKonten.OnDblClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::string TfrmMailkontoWahl::Gewaehlt() const {
  const int i = lbKonten.ItemIndex();
  // An empty string means nothing is selected.
  return i >= 0 ? konten_[static_cast<size_t>(i)].name : std::string();
}

void TfrmMailkontoWahl::btnOkClick() {
  Guarded("TfrmMailkontoWahl.btnOkClick", [&] {
    const int i = lbKonten.ItemIndex();
    // With nothing selected OK does nothing and the dialog stays open.
    if (i < 0) return;
    const TWebShopMailkonto& k = konten_[static_cast<size_t>(i)];
    // Only an account that can log in is of use for sending.
    if (Leer(k.user) || !k.secret_stored) {
      host::Current().Msgs().Show("STANDARD", 994, kMailkontoUnvollstaendig,
                                  "TfrmMailkontoWahl.btnOkClick");
      return;
    }
    // The dialog closes with mrOk only after the account passes the check; otherwise it stays open
    // after the message.
    SetModalResult(TModalResult::mrOk);
  });
}

}  // namespace vela::generators
