#include "platform/Dialogs.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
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

namespace {

// The rows of the known values, in their order.
constexpr const char* kRowDatei = "Datei";
constexpr const char* kRowDateien = "Dateien";
constexpr const char* kRowSaetzeDatei = "Sätze in der Datei";
constexpr const char* kRowSaetze = "Sätze gesamt";
constexpr const char* kRowLaufzeit = "Laufzeit";

bool IsKnownValue(const std::string& name) {
  return name == "FileName" || name == "FileCount" || name == "CurFileCount" ||
         name == "FileSetCount" || name == "SetCount";
}

int64_t NumberOr(const std::string& text, int64_t fallback) {
  int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && ptr == text.data() + text.size() ? n : fallback;
}

}  // namespace

std::string FormatElapsed(std::chrono::milliseconds elapsed) {
  const int64_t total = std::max<int64_t>(0, elapsed.count() / 1000);
  const int64_t h = total / 3600, m = total / 60 % 60, s = total % 60;
  char text[32];
  if (h > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(h),
                  static_cast<long long>(m), static_cast<long long>(s));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(m),
                  static_cast<long long>(s));
  }
  return text;
}

TProgressForm::TProgressForm() : TForm("ProgressDialog", "Verarbeitung") {
  grdWerte.SetFixedRows(0);
  pnlButtons.SetLayout(TLayout::Row);
  btnAbbrechen.SetCancel(true);
  btnAbbrechen.OnClick = [this] { cancelled_ = true; };
  // The close box of the dialog is its cancel button.
  OnCloseQuery = [this] {
    cancelled_ = true;
    return false;
  };
  Redraw();
}

void TProgressForm::Start() {
  values_.clear();
  other_names_.clear();
  cancelled_ = false;
  started_ = std::chrono::steady_clock::now();
  Redraw();
}

void TProgressForm::SetValue(const std::string& name, const std::string& text) {
  if (!IsKnownValue(name) && !values_.contains(name)) other_names_.push_back(name);
  values_[name] = text;
  Redraw();
}

std::string TProgressForm::Value(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : it->second;
}

std::string TProgressForm::Shown(const std::string& label) const {
  for (int row = 0; row < grdWerte.RowCount(); ++row) {
    if (grdWerte.Cell(0, row) == label) return grdWerte.Cell(1, row);
  }
  return {};
}

std::chrono::milliseconds TProgressForm::Elapsed() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               started_);
}

void TProgressForm::UpdateElapsed() {
  for (int row = 0; row < grdWerte.RowCount(); ++row) {
    if (grdWerte.Cell(0, row) == kRowLaufzeit) grdWerte.SetCell(1, row, FormatElapsed(Elapsed()));
  }
}

void TProgressForm::Redraw() {
  const std::string files = Value("FileCount");
  const std::string current = Value("CurFileCount");
  const int64_t total = NumberOr(files, 0);
  std::string dateien = current;
  if (total > 0) dateien = (current.empty() ? "0" : current) + " von " + files;

  std::vector<std::pair<std::string, std::string>> rows = {
      {kRowDatei, Value("FileName")},           {kRowDateien, dateien},
      {kRowSaetzeDatei, Value("FileSetCount")}, {kRowSaetze, Value("SetCount")},
      {kRowLaufzeit, FormatElapsed(Elapsed())},
  };
  for (const std::string& name : other_names_) rows.emplace_back(name, Value(name));
  grdWerte.SetSize(2, static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    grdWerte.SetCell(0, static_cast<int>(i), rows[i].first);
    grdWerte.SetCell(1, static_cast<int>(i), rows[i].second);
  }
  // The bar only where the number of files is known.
  pbDateien.SetProgress(NumberOr(current, 0), total);
  pbDateien.SetVisible(total > 0);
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
