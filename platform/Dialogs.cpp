/*
 * Builds the suite's standard dialogs on the toolkit's forms. Each form wires its buttons and list
 * events in its constructor, and its OK handler checks the input before it sets the modal result
 * that ends ShowModal. The free functions and the TdlgX wrappers create a form on the stack and
 * show it modally; those that hand back a value copy it out only on mrOk, so a cancel leaves the
 * caller's value unchanged. Many handlers and every Execute body run inside Guarded, which turns
 * an exception into an error-log entry and a neutral result. TProgressForm keeps its values in a
 * map, and each change rebuilds its grid.
 */
#include "platform/Dialogs.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>

#include <fnmatch.h>

#include "host/Host.h"
#include "platform/Text.h"

namespace vela::platform {

namespace {

// Maps the dialog type to the name written into the form state, for example mtConfirmation gives
// "confirmation"; mtInformation falls through to the same text as the end of the function.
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
  // Without a current host there is no error log, so the failure is dropped silently and the
  // caller still returns its neutral result.
  if (!host::HasCurrent()) return;
  // The bare rethrow recovers the exception that is being handled, so this must only be called
  // from inside a catch block. With no active exception, the rethrow would call std::terminate,
  // and the noexcept on this function would not help.
  try {
    throw;
  } catch (const std::exception& e) {
    host::Current().Errors().Add(host::LogLevel::Error, operation, "", e.what());
  } catch (...) {
    host::Current().Errors().Add(host::LogLevel::Error, operation, "", "unknown error");
  }
}

// Runs an event handler so that no exception leaves it: anything thrown is logged under the
// operation's name and the handler simply ends.
template <class F>
void Guarded(std::string_view operation, F&& body) noexcept {
  try {
    body();
  } catch (...) {
    LogFailure(operation);
  }
}

// The value-returning form: body's result on success, otherwise the failure is logged and neutral
// is returned, for example false from Execute.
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
  // A confirmation shows only Ja and Nein; every other type shows only OK, so exactly one set of
  // buttons is visible.
  lblText.SetCaption(text);
  pnlButtons.SetLayout(TLayout::Row);
  const bool confirm = type == TMsgDlgType::mtConfirmation;
  btnOk.SetVisible(!confirm);
  btnJa.SetVisible(confirm);
  btnNein.SetVisible(confirm);
  // OK is both default and cancel, so Enter and Escape both close the plain message box with mrOk.
  // In the confirmation set, Ja takes Enter and Nein takes Escape.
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
  // The base state is written first and then extended with the dialog type, so a test can tell a
  // warning from an error.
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
// Labels of the fixed grid rows; Redraw lists them in this order before any extra named values.
constexpr const char* kRowDateien = "Dateien";
constexpr const char* kRowSaetzeDatei = "Sätze in der Datei";
constexpr const char* kRowSaetze = "Sätze gesamt";
constexpr const char* kRowLaufzeit = "Laufzeit";

// These five names are shown under the fixed labels, so they never get a row of their own.
bool IsKnownValue(const std::string& name) {
  return name == "FileName" || name == "FileCount" || name == "CurFileCount" ||
         name == "FileSetCount" || name == "SetCount";
}

// Accepts only text that is a whole integer. "6" gives 6, while "", "6 " or "6a" give the
// fallback, because from_chars must consume every character.
int64_t NumberOr(const std::string& text, int64_t fallback) {
  int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && ptr == text.data() + text.size() ? n : fallback;
}

}  // namespace

std::string FormatElapsed(std::chrono::milliseconds elapsed) {
  // Whole seconds, clamped at zero. For 3723500 ms: total 3723, h 1, m 2, s 3, giving "1:02:03".
  // For 7500 ms, h is 0 and the short form gives "0:07".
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

// The grid has no fixed header row; the labels live in column 0.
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
  // Builds the five fixed rows at once, so Shown finds its labels even before the first Start.
  Redraw();
}

void TProgressForm::Start() {
  // A new run forgets all values and extra rows and clears a pending cancel. It also restarts the
  // clock that Laufzeit shows.
  values_.clear();
  other_names_.clear();
  cancelled_ = false;
  started_ = std::chrono::steady_clock::now();
  Redraw();
}

void TProgressForm::SetValue(const std::string& name, const std::string& text) {
  // The name is checked against values_ before the assignment below. Only a name's first
  // appearance adds an extra row, and the rows keep the order of first appearance.
  if (!IsKnownValue(name) && !values_.contains(name)) other_names_.push_back(name);
  values_[name] = text;
  Redraw();
}

std::string TProgressForm::Value(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : it->second;
}

// Reads what the grid shows rather than the stored value, so "Dateien" gives the combined text,
// for example "2 von 6".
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

// Rewrites only the Laufzeit cell, without rebuilding the other rows, so it can be called often by
// a timer.
void TProgressForm::UpdateElapsed() {
  for (int row = 0; row < grdWerte.RowCount(); ++row) {
    if (grdWerte.Cell(0, row) == kRowLaufzeit) grdWerte.SetCell(1, row, FormatElapsed(Elapsed()));
  }
}

void TProgressForm::Redraw() {
  const std::string files = Value("FileCount");
  const std::string current = Value("CurFileCount");
  // A file count that is missing or not a number counts as 0: the Dateien row then shows
  // CurFileCount as it stands and the bar is hidden.
  const int64_t total = NumberOr(files, 0);
  std::string dateien = current;
  // With FileCount "6" and CurFileCount "2" the row reads "2 von 6". A missing current count is
  // shown as "0 von 6".
  if (total > 0) dateien = (current.empty() ? "0" : current) + " von " + files;

  std::vector<std::pair<std::string, std::string>> rows = {
      {kRowDatei, Value("FileName")},           {kRowDateien, dateien},
      {kRowSaetzeDatei, Value("FileSetCount")}, {kRowSaetze, Value("SetCount")},
      {kRowLaufzeit, FormatElapsed(Elapsed())},
  };
  for (const std::string& name : other_names_) rows.emplace_back(name, Value(name));
  // The grid is resized to the row count each time: five fixed rows plus one per extra name.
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
  // Nothing to check here: OK, Enter and Escape all close the dialog with mrOk.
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
  // "" is displayed as "(Standard)". The list keeps the order of names_, so index i of the list
  // box is always names_[i].
  for (const std::string& n : names_) shown.push_back(n.empty() ? "(Standard)" : n);
  lbNamen.SetItems(std::move(shown));
  lbNamen.SetGrow(true);
  // Preselects the entry equal to current; if the name occurs twice, the later one wins, and with
  // no match nothing is selected.
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == current) lbNamen.SetItemIndex(static_cast<int>(i));
  }
  edName.SetVisible(editable_);
  edName.SetCaption("Name");
  edName.SetText(current);
  // A click copies the real name, "" rather than "(Standard)", into the edit, and only when the
  // edit is in use.
  lbNamen.OnClick = [this] {
    if (editable_ && lbNamen.ItemIndex() >= 0) edName.SetText(names_[lbNamen.ItemIndex()]);
  };
  // A double click accepts at once, with whatever Chosen gives at that moment.
  lbNamen.OnDblClick = [this] { SetModalResult(TModalResult::mrOk); };
  pnlButtons.SetLayout(TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  btnOk.OnClick = [this] { SetModalResult(TModalResult::mrOk); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::optional<std::string> TChooseNameForm::Chosen() const {
  // When editable, the edit text is the answer, even when it is empty. Only the list mode can give
  // nothing.
  if (editable_) return edName.Text();
  const int i = lbNamen.ItemIndex();
  // Guards against no selection (-1) and against any index outside names_.
  if (i < 0 || i >= static_cast<int>(names_.size())) return std::nullopt;
  return names_[i];
}

std::optional<std::string> ChooseName(const std::string& caption,
                                      const std::vector<std::string>& names, bool editable,
                                      const std::string& current) {
  TChooseNameForm form(caption, names, editable, current);
  // Any result other than mrOk, including closing the window, gives nothing.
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
  // Under RequireBoth, a missing date refuses OK and shows a hint; without it, one or both dates
  // may stay empty.
  if (require_both_ && (von.empty() || bis.empty())) {
    lblHinweis.SetCaption("Bitte Anfangs- und Enddatum angeben.");
    return;
  }
  // Both are YYYY-MM-DD, so the text order is the date order.
  if (!von.empty() && !bis.empty() && bis < von) {
    lblHinweis.SetCaption("Das Enddatum liegt vor dem Anfangsdatum.");
    return;
  }
  // The hint is cleared so no stale message stays on a form that closes with mrOk.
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
  // The preselection is looked up before namen is moved into the list box. The stored name is
  // chosen when present; otherwise the first entry is chosen, or none (-1) for an empty list.
  auto it = std::find(namen.begin(), namen.end(), vorwahl);
  const int index = it == namen.end() ? (namen.empty() ? -1 : 0) : int(it - namen.begin());
  lbVerbindungen.SetItems(std::move(namen));
  lbVerbindungen.SetItemIndex(index);
  btnOk.OnClick = [this] {
    Guarded("TfrmINETVerbindung.btnOkClick", [&] {
      // OK closes only while an entry is selected; otherwise the dialog stays open.
      if (!Gewaehlt().empty()) SetModalResult(TModalResult::mrOk);
    });
  };
  // The double click goes through the OK button, so it is bound by the same check.
  lbVerbindungen.OnDblClick = [this] { btnOk.Click(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

std::string TfrmINETVerbindung::Gewaehlt() const {
  const int i = lbVerbindungen.ItemIndex();
  // "" when nothing is selected, which Execute treats as no choice.
  return i >= 0 ? lbVerbindungen.Items()[static_cast<size_t>(i)] : std::string();
}

bool TdlgINETVerbindung::Bekannt(const std::string& name, const std::string& programm_kennung) {
  return Guarded(
      "TdlgINETVerbindung.Bekannt",
      [&] {
        // An empty name is never known, and the store is not asked. Any exception from the store
        // is logged and also gives false.
        return !name.empty() &&
               host::Current().Connections().Find(name, programm_kennung).has_value();
      },
      false);
}

std::vector<std::string> TdlgINETVerbindung::Namen() const {
  std::vector<std::string> namen;
  for (const host::Connection& c : host::Current().Connections().List()) {
    // With a program key set, a connection with a different non-empty key is skipped. Connections
    // with an empty key, the general ones, are always kept.
    if (!programm_kennung_.empty() && !c.program_key.empty() &&
        c.program_key != programm_kennung_) {
      continue;
    }
    // A name is kept only at its first appearance, so it appears once, in the store's order.
    if (std::find(namen.begin(), namen.end(), c.name) == namen.end()) namen.push_back(c.name);
  }
  return namen;
}

bool TdlgINETVerbindung::Execute() {
  return Guarded(
      "TdlgINETVerbindung.Execute",
      [&] {
        // The current connection is preselected. verbindung_ changes only after OK, and the result
        // is false if that leaves it empty.
        TfrmINETVerbindung form(Namen(), verbindung_);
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
  // The start folder is listed before the handlers are set; an unreadable start gives an empty
  // list with the path still shown.
  Wechseln(start);
  lbOrdner.OnDblClick = [this] {
    Guarded("TfrmVerzeichnis.lbOrdnerDblClick", [&] {
      const int i = lbOrdner.ItemIndex();
      if (i < 0) return;
      const std::string& eintrag = lbOrdner.Items()[static_cast<size_t>(i)];
      // The current folder is taken from the edit, so a typed path is where ".." and sub-folders
      // are resolved.
      const fs::path aktuell = edtPfad.Text();
      // ".." goes to the parent; any other entry is a sub-folder name appended to the current
      // path.
      Wechseln(eintrag == ".." ? aktuell.parent_path() : aktuell / eintrag);
    });
  };
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

void TfrmVerzeichnis::Wechseln(const fs::path& folder) {
  Guarded("TfrmVerzeichnis.Wechseln", [&] {
    // Normalized so "/a/b/../c" shows as "/a/c" and repeated ".." steps do not pile up in the
    // edit.
    const fs::path p = folder.lexically_normal();
    edtPfad.SetText(p.string());
    std::vector<std::string> namen;
    std::error_code ec;
    // The error_code forms never throw: an unreadable folder ends the listing early, and an entry
    // whose type can't be read is left out.
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_directory(ec)) namen.push_back(it->path().filename().string());
    }
    std::sort(namen.begin(), namen.end());
    // ".." is offered only below the root: "/" has no relative part, "/home" has one.
    if (p.has_relative_path()) namen.insert(namen.begin(), "..");
    lbOrdner.SetItems(std::move(namen));
  });
}

void TfrmVerzeichnis::btnOkClick() {
  Guarded("TfrmVerzeichnis.btnOkClick", [&] {
    std::error_code ec;
    // OK is taken only when the edit names an existing folder; otherwise the dialog stays open
    // without a hint.
    if (fs::is_directory(Gewaehlt(), ec)) SetModalResult(TModalResult::mrOk);
  });
}

bool TdlgVerzeichnis::Execute() {
  return Guarded(
      "TdlgVerzeichnis.Execute",
      [&] {
        TfrmVerzeichnis form(Titel, Start);
        if (form.ShowModal() != TModalResult::mrOk) return false;
        // The folder is copied out only on OK, as the edit text stood at that moment.
        verzeichnis_ = form.Gewaehlt();
        return true;
      },
      false);
}

// ---- save-file dialog ----

namespace {

// "Beschreibung|*.a;*.b|Andere|*.*" as pairs of description and patterns; a text without "|" is
// one pattern list that describes itself.
std::vector<std::pair<std::string, std::vector<std::string>>> FilterParts(const std::string& f) {
  // Splits at each "|". "XML (*.xml)|*.xml|Alle|*.*" gives four parts, and an empty text gives one
  // empty part, so at least one pair always follows.
  std::vector<std::string> teile;
  size_t start = 0;
  while (start <= f.size()) {
    const size_t bar = f.find('|', start);
    teile.push_back(f.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> paare;
  for (size_t i = 0; i < teile.size(); i += 2) {
    // Parts are taken two at a time; a lone last part serves as its own patterns. "*.txt" gives
    // the pair ("*.txt", ["*.txt"]).
    const std::string& muster = i + 1 < teile.size() ? teile[i + 1] : teile[i];
    std::vector<std::string> liste;
    size_t s = 0;
    while (s <= muster.size()) {
      const size_t semi = muster.find(';', s);
      // Each ";"-separated pattern is passed through Trim, and empty ones are dropped, so "*.a;
      // *.b;" gives ["*.a", "*.b"].
      std::string m(
          Trim(muster.substr(s, semi == std::string::npos ? std::string::npos : semi - s)));
      if (!m.empty()) liste.push_back(std::move(m));
      if (semi == std::string::npos) break;
      s = semi + 1;
    }
    // A list left with no patterns, such as after a trailing "|", matches everything.
    if (liste.empty()) liste.push_back("*");
    paare.emplace_back(teile[i], std::move(liste));
  }
  if (paare.empty()) paare.emplace_back("Alle Dateien (*.*)", std::vector<std::string>{"*"});
  return paare;
}

// Whether a file name matches one of the patterns; "*.*" stands for every file, as users expect
// from such filters, with or without a dot in the name.
bool Passt(const std::string& name, const std::vector<std::string>& muster) {
  for (const std::string& m : muster) {
    // Both "*" and "*.*" match any name, including "README", which has no dot.
    if (m == "*.*" || m == "*") return true;
    // FNM_CASEFOLD makes the match ignore case, so "*.xml" takes "Bericht.XML"; fnmatch gives 0 on
    // a match.
    if (fnmatch(m.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

}  // namespace

TfrmSpeichern::TfrmSpeichern(const std::string& titel, const std::string& filter,
                             std::string default_ext, const fs::path& start)
    : TForm("frmSpeichern", titel), default_ext_(std::move(default_ext)) {
  pnlMain.SetGrow(true);
  lbEintraege.SetGrow(true);
  pnlButtons.SetLayout(TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  std::vector<std::string> beschreibungen;
  // muster_ is filled in the same order as the combo items, so the combo index selects the
  // patterns in Auflisten.
  for (auto& [beschreibung, muster] : FilterParts(filter)) {
    beschreibungen.push_back(beschreibung);
    muster_.push_back(std::move(muster));
  }
  cmbFilter.SetItems(std::move(beschreibungen));
  // The first filter entry is active from the start; FilterParts always yields at least one.
  cmbFilter.SetItemIndex(0);
  // Start in the folder of the current file when it exists, else in the working folder.
  std::error_code ec;
  // For a start such as "out/x.xml", "out" is used when it is a folder. A bare "x.xml", or a
  // parent that does not exist, falls back to the working folder.
  fs::path ordner = start.has_parent_path() ? start.parent_path() : fs::path();
  if (ordner.empty() || !fs::is_directory(ordner, ec)) ordner = fs::current_path(ec);
  // The file name part of the start is prefilled, so OK can save under the same name at once.
  edtDateiname.SetText(start.filename().string());
  // The folder is made absolute, because btnOkClick accepts only an absolute parent folder.
  Wechseln(fs::absolute(ordner, ec));

  lbEintraege.OnClick = [this] {
    Guarded("TfrmSpeichern.lbEintraegeClick", [&] {
      const int i = lbEintraege.ItemIndex();
      if (i < 0) return;
      const std::string& e = lbEintraege.Items()[static_cast<size_t>(i)];
      // Only file entries fill the name field: folders end in "/" and ".." is the way up.
      if (!e.empty() && e.back() != '/' && e != "..") edtDateiname.SetText(e);
    });
  };
  lbEintraege.OnDblClick = [this] {
    Guarded("TfrmSpeichern.lbEintraegeDblClick", [&] {
      const int i = lbEintraege.ItemIndex();
      if (i < 0) return;
      // Three cases: ".." goes up, "name/" enters that folder without its slash, and a file name
      // is taken and OK is tried at once.
      const std::string e = lbEintraege.Items()[static_cast<size_t>(i)];
      if (e == "..") {
        Wechseln(ordner_.parent_path());
      } else if (!e.empty() && e.back() == '/') {
        Wechseln(ordner_ / e.substr(0, e.size() - 1));
      } else {
        edtDateiname.SetText(e);
        btnOkClick();
      }
    });
  };
  // A typed folder is listed as soon as it exists; the text stays as typed.
  edtOrdner.OnChange = [this] {
    Guarded("TfrmSpeichern.edtOrdnerChange", [&] {
      std::error_code ec;
      const fs::path p = fs::path(edtOrdner.Text()).lexically_normal();
      // Relative or incomplete text leaves the list alone. The edit is not rewritten here, unlike
      // in Wechseln, so typing is not disturbed.
      if (p.is_absolute() && fs::is_directory(p, ec)) {
        ordner_ = p;
        Auflisten();
      }
    });
  };
  // Choosing another filter relists the same folder with the new patterns.
  cmbFilter.OnClick = [this] { Guarded("TfrmSpeichern.cmbFilterClick", [&] { Auflisten(); }); };
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

void TfrmSpeichern::Wechseln(const fs::path& folder) {
  Guarded("TfrmSpeichern.Wechseln", [&] {
    // The folder is normalized and then shown in the edit, so the edit and ordner_ agree after
    // each change of folder.
    ordner_ = folder.lexically_normal();
    edtOrdner.SetText(ordner_.string());
    Auflisten();
  });
}

void TfrmSpeichern::Auflisten() {
  const int filter = cmbFilter.ItemIndex();
  static const std::vector<std::string> alle{"*"};
  // An index outside the filters, such as -1 with no selection, falls back to listing every file.
  const std::vector<std::string>& muster = filter >= 0 && filter < static_cast<int>(muster_.size())
                                               ? muster_[static_cast<size_t>(filter)]
                                               : alle;
  std::vector<std::string> ordner;
  std::vector<std::string> dateien;
  std::error_code ec;
  for (fs::directory_iterator it(ordner_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code ec2;
    // Folders are listed whatever the filter, marked with a trailing "/". An entry whose type
    // check fails counts as a file and goes through the filter.
    if (it->is_directory(ec2)) {
      ordner.push_back(name + "/");
    } else if (Passt(name, muster)) {
      dateien.push_back(name);
    }
  }
  // Folders come first and then files, each sorted by byte order, so "B" sorts before "a". ".."
  // leads the list except at the root.
  std::sort(ordner.begin(), ordner.end());
  std::sort(dateien.begin(), dateien.end());
  std::vector<std::string> eintraege;
  if (ordner_.has_relative_path()) eintraege.push_back("..");
  eintraege.insert(eintraege.end(), ordner.begin(), ordner.end());
  eintraege.insert(eintraege.end(), dateien.begin(), dateien.end());
  lbEintraege.SetItems(std::move(eintraege));
}

void TfrmSpeichern::btnOkClick() {
  Guarded("TfrmSpeichern.btnOkClick", [&] {
    // The name is trimmed first; a blank name refuses OK with a hint.
    const std::string name(Trim(edtDateiname.Text()));
    if (name.empty()) {
      lblHinweis.SetCaption("Bitte geben Sie einen Dateinamen an.");
      return;
    }
    // The folder comes from the edit text, not from ordner_, so a typed folder counts even before
    // it has been listed.
    const fs::path ordner = fs::path(edtOrdner.Text()).lexically_normal();
    // An absolute name is taken as given; any other name is joined to the folder. With folder
    // "/tmp", the name "../x" normalizes to "/x".
    fs::path datei = fs::path(name).is_absolute() ? fs::path(name) : ordner / name;
    datei = datei.lexically_normal();
    std::error_code ec;
    // A name ending in a separator, such as "sub/", has no file name after normalizing; an
    // existing folder is refused the same way.
    if (!datei.has_filename() || fs::is_directory(datei, ec)) {
      lblHinweis.SetCaption("\"" + datei.string() + "\" ist ein Ordner, kein Dateiname.");
      return;
    }
    // The parent must be absolute and exist, so a relative folder text or a missing folder refuses
    // OK.
    if (!datei.parent_path().is_absolute() || !fs::is_directory(datei.parent_path(), ec)) {
      lblHinweis.SetCaption("Der Ordner \"" + datei.parent_path().string() + "\" existiert nicht.");
      return;
    }
    // The extension is added after the checks: "bericht" with "xml" gives "bericht.xml", while
    // "bericht.txt" stays as it is.
    if (!datei.has_extension() && !default_ext_.empty()) datei += "." + default_ext_;
    lblHinweis.SetCaption("");
    gewaehlt_ = datei;
    SetModalResult(TModalResult::mrOk);
  });
}

bool TdlgSpeichern::Execute() {
  return Guarded(
      "TdlgSpeichern.Execute",
      [&] {
        TfrmSpeichern form(Titel, Filter, DefaultExt, Dateiname);
        if (form.ShowModal() != TModalResult::mrOk) return false;
        // Dateiname is overwritten only on OK; a cancel leaves the caller's text as it was.
        Dateiname = form.Gewaehlt().string();
        return true;
      },
      false);
}

// ---- date dialog ----

namespace {

// Month names indexed by month number minus one, used in the header of the month page.
constexpr const char* kMonate[] = {"Januar",    "Februar", "März",     "April",
                                   "Mai",       "Juni",    "Juli",     "August",
                                   "September", "Oktober", "November", "Dezember"};

}  // namespace

TfrmDatum::TfrmDatum(const std::string& titel, std::chrono::year_month_day start)
    : TForm("frmDatum", titel) {
  pnlKopf.SetLayout(TLayout::Row);
  pnlDatum.SetLayout(TLayout::Row);
  pnlButtons.SetLayout(TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  // The header row of weekday labels, starting on Monday to match the columns that MonatZeigen
  // fills.
  for (const char* tag : {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}) {
    barWochentage.Add({tag, tag, true, false});
  }
  edDatum.SetText(FormatDate(start, "yyyy-mm-dd"));
  MonatZeigen(start.year() / start.month());

  // One handler serves all six week rows: the string it receives is put into the edit and OK is
  // tried, so a click on a day closes the dialog.
  const auto tag_gewaehlt = [this](TButtonBar&, int, const std::string& datum) {
    edDatum.SetText(datum);
    btnOkClick();
  };
  for (TButtonBar* woche :
       {&barWoche1, &barWoche2, &barWoche3, &barWoche4, &barWoche5, &barWoche6}) {
    woche->OnButtonClick = tag_gewaehlt;
  }
  // year_month arithmetic carries over into the year, so going back from January shows December of
  // the year before.
  btnMonatZurueck.OnClick = [this] { MonatZeigen(monat_ - std::chrono::months(1)); };
  btnMonatVor.OnClick = [this] { MonatZeigen(monat_ + std::chrono::months(1)); };
  btnHeute.OnClick = [this] {
    const std::chrono::year_month_day heute = LocalDate(Now());
    edDatum.SetText(FormatDate(heute, "yyyy-mm-dd"));
    MonatZeigen(heute.year() / heute.month());
  };
  // A typed date brings its month into view.
  edDatum.OnChange = [this] {
    // Only a readable date moves the page; half-typed text leaves the month shown.
    if (auto d = ParseDate(edDatum.Text(), "yyyy-mm-dd")) MonatZeigen(d->year() / d->month());
  };
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(TModalResult::mrCancel); };
}

void TfrmDatum::MonatZeigen(std::chrono::year_month monat) {
  using namespace std::chrono;
  // A month that is invalid or outside years 1 to 9999 is ignored, and the page and monat_ keep
  // the previous month.
  if (!monat.ok() || monat.year() < year(1) || monat.year() > year(9999)) return;
  monat_ = monat;
  lblMonat.SetCaption(std::string(kMonate[static_cast<unsigned>(monat.month()) - 1]) + " " +
                      std::to_string(static_cast<int>(monat.year())));
  const sys_days erster{monat / 1};
  // Monday is the first column: step back to the Monday on or before the first of the month.
  const sys_days beginn = erster - (weekday(erster) - Monday);
  // n runs on across the rows. Six rows of seven are 42 days, always enough, since a month plus
  // its lead-in is at most 37 days.
  int n = 0;
  for (TButtonBar* woche :
       {&barWoche1, &barWoche2, &barWoche3, &barWoche4, &barWoche5, &barWoche6}) {
    // Each row is cleared and refilled between BeginUpdate and EndUpdate; days outside the month
    // are flagged false.
    woche->BeginUpdate();
    while (woche->Count() > 0) woche->Delete(0);
    for (int t = 0; t < 7; ++t, ++n) {
      const year_month_day tag{beginn + days(n)};
      const bool im_monat = tag.year() / tag.month() == monat;
      woche->Add({FormatDate(tag, "yyyy-mm-dd"), std::to_string(static_cast<unsigned>(tag.day())),
                  true, im_monat});
    }
    woche->EndUpdate();
  }
}

void TfrmDatum::btnOkClick() {
  // OK needs a date that ParseDate reads in "yyyy-mm-dd"; otherwise a hint is shown and the dialog
  // stays open.
  if (!ParseDate(edDatum.Text(), "yyyy-mm-dd")) {
    lblHinweis.SetCaption("Bitte geben Sie ein gültiges Datum an.");
    return;
  }
  lblHinweis.SetCaption("");
  SetModalResult(TModalResult::mrOk);
}

bool TdlgDatum::Execute() {
  return Guarded(
      "TdlgDatum.Execute",
      [&] {
        // A Datum that is empty or unreadable starts the page on today's date.
        const auto start = ParseDate(Datum, "yyyy-mm-dd");
        TfrmDatum form(Titel, start ? *start : LocalDate(Now()));
        if (form.ShowModal() != TModalResult::mrOk) return false;
        // The edit text is copied out only on OK; a cancel leaves Datum unchanged.
        Datum = form.Gewaehlt();
        return true;
      },
      false);
}

}  // namespace vela::platform
