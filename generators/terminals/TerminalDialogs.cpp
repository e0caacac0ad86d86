#include "generators/terminals/TerminalDialogs.h"

#include <algorithm>

#include "framework/Guarded.h"
#include "generators/terminals/TerminalRules.h"
#include "host/Host.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
using platform::TModalResult;
namespace fs = std::filesystem;

// ---- connection chooser ----

TfrmINETVerbindung::TfrmINETVerbindung(std::vector<std::string> namen, const std::string& vorwahl)
    : TForm("frmINETVerbindung", "Verbindung wählen") {
  lbVerbindungen.SetGrow(true);
  pnlMain.SetGrow(true);
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  auto it = std::find(namen.begin(), namen.end(), vorwahl);
  const int index = it == namen.end() ? (namen.empty() ? -1 : 0) : int(it - namen.begin());
  lbVerbindungen.SetItems(std::move(namen));
  lbVerbindungen.SetItemIndex(index);
  btnOk.OnClick = [this] {
    Guarded("TfrmINETVerbindung.btnOkClick", [&] {
      if (!Gewaehlt().empty()) SetModalResult(TModalResult::mrOk);
    });
  };
  lbVerbindungen.OnDblClick = [this] { btnOk.Click(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::string TfrmINETVerbindung::Gewaehlt() const {
  const int i = lbVerbindungen.ItemIndex();
  return i >= 0 ? lbVerbindungen.Items()[static_cast<size_t>(i)] : std::string();
}

bool TdlgINETVerbindung::Bekannt(const std::string& name) {
  return Guarded(
      "TdlgINETVerbindung.Bekannt",
      [&] { return !name.empty() && host::Current().Connections().Find(name).has_value(); }, false);
}

bool TdlgINETVerbindung::Execute() {
  return Guarded(
      "TdlgINETVerbindung.Execute",
      [&] {
        std::vector<std::string> namen;
        for (const host::Connection& c : host::Current().Connections().List()) {
          if (std::find(namen.begin(), namen.end(), c.name) == namen.end()) {
            namen.push_back(c.name);
          }
        }
        TfrmINETVerbindung form(std::move(namen), verbindung_);
        if (form.ShowModal() != TModalResult::mrOk) return false;
        verbindung_ = form.Gewaehlt();
        return !verbindung_.empty();
      },
      false);
}

// ---- folder chooser ----

TfrmVerzeichnis::TfrmVerzeichnis(const std::string& titel, const fs::path& start)
    : TForm("frmVerzeichnis", titel) {
  pnlMain.SetGrow(true);
  lbOrdner.SetGrow(true);
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  Wechseln(start);
  lbOrdner.OnDblClick = [this] {
    Guarded("TfrmVerzeichnis.lbOrdnerDblClick", [&] {
      const int i = lbOrdner.ItemIndex();
      if (i < 0) return;
      const std::string& eintrag = lbOrdner.Items()[static_cast<size_t>(i)];
      const fs::path aktuell = edtPfad.Text();
      Wechseln(eintrag == ".." ? aktuell.parent_path() : aktuell / eintrag);
    });
  };
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

void TfrmVerzeichnis::Wechseln(const fs::path& folder) {
  Guarded("TfrmVerzeichnis.Wechseln", [&] {
    const fs::path p = folder.lexically_normal();
    edtPfad.SetText(p.string());
    std::vector<std::string> namen;
    std::error_code ec;
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_directory(ec)) namen.push_back(it->path().filename().string());
    }
    std::sort(namen.begin(), namen.end());
    if (p.has_relative_path()) namen.insert(namen.begin(), "..");
    lbOrdner.SetItems(std::move(namen));
  });
}

void TfrmVerzeichnis::btnOkClick() {
  Guarded("TfrmVerzeichnis.btnOkClick", [&] {
    std::error_code ec;
    if (fs::is_directory(Gewaehlt(), ec)) SetModalResult(TModalResult::mrOk);
  });
}

bool TdlgVerzeichnis::Execute() {
  return Guarded(
      "TdlgVerzeichnis.Execute",
      [&] {
        TfrmVerzeichnis form(Titel, Start);
        if (form.ShowModal() != TModalResult::mrOk) return false;
        verzeichnis_ = form.Gewaehlt();
        return true;
      },
      false);
}

// ---- branch selection ----

TFilSelektFrame::TFilSelektFrame(platform::TControl* parent, std::string name)
    : TPanel(parent, std::move(name)) {
  clbFilialen.SetGrow(true);
}

void TFilSelektFrame::Laden(const std::vector<std::string>& ausgewaehlt) {
  Guarded("TFilSelektFrame.Laden", [&] {
    clbFilialen.ClearItems();
    auto filialen = host::Current().Data().Branches();
    filialen->Open();
    for (bool ok = filialen->First(); ok; ok = filialen->Next()) {
      const host::Branch& b = filialen->Current();
      const std::string nr = std::to_string(b.branch_no);
      clbFilialen.AddItem(platform::FormatInt(b.branch_no, 4) + " " + b.name, nr);
      const bool an =
          std::any_of(ausgewaehlt.begin(), ausgewaehlt.end(), [&](const std::string& s) {
            return platform::TryParseInt(platform::Trim(s)) == int64_t{b.branch_no};
          });
      clbFilialen.SetChecked(clbFilialen.Count() - 1, an);
    }
    filialen->Close();
  });
}

std::vector<std::string> TFilSelektFrame::Ausgewaehlt() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < clbFilialen.Count(); ++i) {
    if (clbFilialen.Checked(i)) out.push_back(std::any_cast<std::string>(clbFilialen.Object(i)));
  }
  return out;
}

}  // namespace vela::generators
