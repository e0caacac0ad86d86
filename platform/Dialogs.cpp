#include "platform/Dialogs.h"

#include <algorithm>
#include <exception>

#include "host/Host.h"

namespace vela::platform {

namespace {

const char* TypeName(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return "warning";
    case TMsgDlgType::mtError:
      return "error";
    case TMsgDlgType::mtConfirmation:
      return "confirmation";
    case TMsgDlgType::mtInformation:
      break;
  }
  return "information";
}

// The failure convention of every operation: a failure goes to the suite's error log under the
// operation's name, and the operation gives its neutral result.
void LogFailure(std::string_view operation) noexcept {
  if (!host::HasCurrent()) return;
  try {
    throw;
  } catch (const std::exception& e) {
    host::Current().Errors().Add(host::LogLevel::Error, operation, "", e.what());
  } catch (...) {
    host::Current().Errors().Add(host::LogLevel::Error, operation, "", "unknown error");
  }
}

template <class F>
void Guarded(std::string_view operation, F&& body) noexcept {
  try {
    body();
  } catch (...) {
    LogFailure(operation);
  }
}

template <class F, class R>
R Guarded(std::string_view operation, F&& body, R neutral) noexcept {
  try {
    return body();
  } catch (...) {
    LogFailure(operation);
    return neutral;
  }
}

}  // namespace

// ---- message box ----

TMessageForm::TMessageForm(const std::string& caption, const std::string& text, TMsgDlgType type)
    : TForm("frmMessage", caption), type_(type) {
  lblText.SetCaption(text);
  pnlButtons.SetLayout(TLayout::Row);
  const bool confirm = type == TMsgDlgType::mtConfirmation;
  btnOk.SetVisible(!confirm);
  btnJa.SetVisible(confirm);
  btnNein.SetVisible(confirm);
  btnOk.SetDefault(true);
  btnOk.SetCancel(true);
  btnJa.SetDefault(true);
  btnNein.SetCancel(true);
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnJa.OnClick = [this] { SetModalResult(TModalResult::mrYes); };
  btnNein.OnClick = [this] { SetModalResult(TModalResult::mrNo); };
}

void TMessageForm::WriteState(Json& out) const {
  TForm::WriteState(out);
  out["dialogType"] = TypeName(type_);
}

TModalResult MessageDlg(const std::string& caption, const std::string& text, TMsgDlgType type) {
  TMessageForm form(caption, text, type);
  return form.ShowModal();
}

// ---- progress dialog ----

TProgressForm::TProgressForm() : TForm("ProgressDialog", "Verarbeitung") {
  grdWerte.SetSize(2, 0);
  grdWerte.SetFixedRows(0);
  pnlButtons.SetLayout(TLayout::Row);
  btnAbbrechen.SetCancel(true);
  btnAbbrechen.OnClick = [this] { cancelled_ = true; };
}

int TProgressForm::RowOf(const std::string& name) {
  auto it = rows_.find(name);
  if (it != rows_.end()) return it->second;
  const int row = grdWerte.RowCount();
  grdWerte.SetSize(2, row + 1);
  grdWerte.SetCell(0, row, name);
  rows_.emplace(name, row);
  return row;
}

void TProgressForm::SetValue(const std::string& name, const std::string& text) {
  grdWerte.SetCell(1, RowOf(name), text);
}

std::string TProgressForm::Value(const std::string& name) const {
  auto it = rows_.find(name);
  return it == rows_.end() ? std::string() : grdWerte.Cell(1, it->second);
}

// ---- version dialog ----

TVersionForm::TVersionForm(const std::string& program_name, const std::string& version)
    : TForm("frmVersion", "Version") {
  lblProgramm.SetCaption(program_name);
  lblVersion.SetCaption("Version " + version);
  btnOk.SetDefault(true);
  btnOk.SetCancel(true);
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
}

void ShowVersionDialog(const std::string& program_name, const std::string& version) {
  TVersionForm form(program_name, version);
  form.ShowModal();
}

// ---- name choice ----

TChooseNameForm::TChooseNameForm(const std::string& caption, const std::vector<std::string>& names,
                                 bool editable, const std::string& current)
    : TForm("frmNamensauswahl", caption), names_(names), editable_(editable) {
  std::vector<std::string> shown;
  for (const std::string& n : names_) shown.push_back(n.empty() ? "(Standard)" : n);
  lbNamen.SetItems(std::move(shown));
  lbNamen.SetGrow(true);
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == current) lbNamen.SetItemIndex(static_cast<int>(i));
  }
  edName.SetVisible(editable_);
  edName.SetCaption("Name");
  edName.SetText(current);
  lbNamen.OnClick = [this] {
    if (editable_ && lbNamen.ItemIndex() >= 0) edName.SetText(names_[lbNamen.ItemIndex()]);
  };
  lbNamen.OnDblClick = [this] { SetModalResult(TModalResult::mrOk); };
  pnlButtons.SetLayout(TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::optional<std::string> TChooseNameForm::Chosen() const {
  if (editable_) return edName.Text();
  const int i = lbNamen.ItemIndex();
  if (i < 0 || i >= static_cast<int>(names_.size())) return std::nullopt;
  return names_[i];
}

std::optional<std::string> ChooseName(const std::string& caption,
                                      const std::vector<std::string>& names, bool editable,
                                      const std::string& current) {
  TChooseNameForm form(caption, names, editable, current);
  if (form.ShowModal() != TModalResult::mrOk) return std::nullopt;
  return form.Chosen();
}

// ---- period dialog ----

TPeriodForm::TPeriodForm() : TForm("frmZeitraum", "Zeitraum") {
  pnlButtons.SetLayout(TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

void TPeriodForm::btnOkClick() {
  const std::string& von = edVon.Text();
  const std::string& bis = edBis.Text();
  if (require_both_ && (von.empty() || bis.empty())) {
    lblHinweis.SetCaption("Bitte Anfangs- und Enddatum angeben.");
    return;
  }
  // Both are YYYY-MM-DD, so the text order is the date order.
  if (!von.empty() && !bis.empty() && bis < von) {
    lblHinweis.SetCaption("Das Enddatum liegt vor dem Anfangsdatum.");
    return;
  }
  lblHinweis.SetCaption("");
  SetModalResult(TModalResult::mrOk);
}

namespace fs = std::filesystem;

// ---- connection chooser ----

TfrmINETVerbindung::TfrmINETVerbindung(std::vector<std::string> namen, const std::string& vorwahl)
    : TForm("frmINETVerbindung", "Verbindung wählen") {
  lbVerbindungen.SetGrow(true);
  pnlMain.SetGrow(true);
  pnlButtons.SetLayout(TLayout::Row);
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
  pnlButtons.SetLayout(TLayout::Row);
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

}  // namespace vela::platform
