/*
 * Implements the run history dialog: a paged grid of runs and, for the selected run, its error and
 * message log entries plus its run-log text. Every filter change, refresh and page button goes
 * through ShowPage. ShowPage asks view_ for one page, records where it started in page_starts_ and
 * clears the details. Selecting a row fills the detail tabs, and LoadEntries fetches further
 * entries from the per-run cursors errors_after_ and messages_after_. Each handler runs inside
 * Guarded under its own name.
 */
#include "shell/HistoryForm.h"

#include "framework/Guarded.h"
#include "framework/Registry.h"
#include "host/Host.h"
#include "shell/RunResult.h"

namespace vela::shell {

using framework::Guarded;

namespace {

// Index 0 means no status filter. Every other index is sent as the status text itself, so Filter
// reads this list by the same index the combo box shows.
const std::vector<std::string> kStatusItems = {"Alle",
                                               RunStatusText(RunStatus::kDone),
                                               RunStatusText(RunStatus::kDoneWithWarnings),
                                               RunStatusText(RunStatus::kCancelled),
                                               RunStatusText(RunStatus::kFailed),
                                               kRunStatusRunning};

// A grid with a header row and the given rows.
void Fill(platform::TStringGrid& grid, const std::vector<std::string>& header,
          const std::vector<std::vector<std::string>>& rows) {
  // The header is always the fixed row 0, and data row r lands in grid row r + 1, which is why the
  // selection handler subtracts one.
  grid.SetFixedRows(1);
  grid.SetSize(static_cast<int>(header.size()), static_cast<int>(rows.size()) + 1);
  for (size_t c = 0; c < header.size(); ++c) grid.SetCell(static_cast<int>(c), 0, header[c]);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      grid.SetCell(static_cast<int>(c), static_cast<int>(r) + 1, rows[r][c]);
    }
  }
}

// Grows the grid by one row and fills it, keeping the column count that Fill set.
void Append(platform::TStringGrid& grid, const std::vector<std::string>& row) {
  const int at = grid.RowCount();
  grid.SetSize(grid.ColCount(), at + 1);
  for (size_t c = 0; c < row.size(); ++c) grid.SetCell(static_cast<int>(c), at, row[c]);
}

std::string Shown(const std::string& stamp) {
  // "YYYY-MM-DDTHH:MM:SS": the time is what tells entries of one run apart.
  return stamp.size() == 19 ? stamp.substr(11) : stamp;
}

// The stored level integer is cast back to host::LogLevel to get its display text.
std::string LevelName(int level) {
  return LevelText(static_cast<host::LogLevel>(level));
}

}  // namespace

TfrmVerlauf::TfrmVerlauf(bool importer)
    : TForm("frmVerlauf", importer ? "Verlauf der Importe" : "Verlauf der Exporte"),
      view_(host::Current()) {
  platform::ApplyFormSetup(*this, Name());
  SetClientSize(1000, 0);
  pnlFilter.SetLayout(platform::TLayout::Row);
  pnlSeiten.SetLayout(platform::TLayout::Row);
  pnlButtons.SetLayout(platform::TLayout::Row);
  memProtokoll.SetReadOnly(true);
  btnSchliessen.SetDefault(true);
  btnSchliessen.SetCancel(true);
  // kinds_ is filled in step with the combo items, so item g > 0 corresponds to kinds_[g - 1].
  Guarded("TfrmVerlauf.FormCreate", [&] {
    std::vector<std::string> generators = {"Alle"};
    for (const framework::RegisteredGenerator& g : framework::RegisteredGenerators()) {
      if (g.importer != importer) continue;
      generators.push_back(g.caption + " (" + g.scheduler_name + ")");
      kinds_.push_back(g.kind);
    }
    cmbGenerator.SetItems(std::move(generators));
    cmbGenerator.SetItemIndex(0);
    cmbStatus.SetItems(kStatusItems);
    cmbStatus.SetItemIndex(0);
  });

  cmbGenerator.OnClick = [this] { FilterChange(); };
  cmbStatus.OnClick = [this] { FilterChange(); };
  btnAktualisieren.OnClick = [this] { FilterChange(); };
  btnNeuere.OnClick = [this] { btnNeuereClick(); };
  btnAeltere.OnClick = [this] { btnAeltereClick(); };
  grdLaeufe.OnSelectCell = [this] { grdLaeufeSelect(); };
  btnWeitere.OnClick = [this] { btnWeitereClick(); };
  btnSchliessen.OnClick = [this] { SetModalResult(platform::TModalResult::mrOk); };
  // Shows the newest page at once, with both filters on "Alle".
  FilterChange();
}

HistoryFilter TfrmVerlauf::Filter() const {
  HistoryFilter f;
  const int g = cmbGenerator.ItemIndex();
  // Index 0, or an index beyond kinds_, leaves the kind unset, so all generators are shown.
  if (g > 0 && static_cast<size_t>(g) <= kinds_.size()) f.kind = kinds_[static_cast<size_t>(g - 1)];
  const int s = cmbStatus.ItemIndex();
  if (s > 0 && static_cast<size_t>(s) < kStatusItems.size()) {
    f.status = kStatusItems[static_cast<size_t>(s)];
  }
  return f;
}

void TfrmVerlauf::FilterChange() {
  Guarded("TfrmVerlauf.FilterChange", [&] {
    // A new filter invalidates the recorded page starts, so paging restarts at 0, the newest runs.
    page_starts_.clear();
    ShowPage(0);
  });
}

void TfrmVerlauf::btnNeuereClick() {
  Guarded("TfrmVerlauf.btnNeuereClick", [&] {
    // page_starts_ holds the current page's start last. From [0, 57] both entries are popped, and
    // ShowPage(0) pushes 0 again, leaving [0]. With fewer than two entries there is no newer page.
    if (page_starts_.size() < 2) return;
    page_starts_.pop_back();
    const int64_t start = page_starts_.back();
    page_starts_.pop_back();
    ShowPage(start);
  });
}

void TfrmVerlauf::btnAeltereClick() {
  Guarded("TfrmVerlauf.btnAeltereClick", [&] {
    if (next_before_ > 0) ShowPage(next_before_);
  });
}

void TfrmVerlauf::ShowPage(int64_t before_run) {
  const HistoryPage page = view_.Page(Filter(), before_run, kPageSize);
  page_starts_.push_back(before_run);
  rows_ = page.rows;
  // 0 doubles as the marker for no older page, and it also disables the Ältere button and makes
  // btnAeltereClick do nothing.
  next_before_ = page.older ? page.next_before : 0;
  std::vector<std::vector<std::string>> cells;
  for (const HistoryRow& r : rows_) {
    cells.push_back({r.generator, r.configuration, r.started, r.duration, r.status, r.files,
                     r.records, r.warnings, r.errors});
  }
  Fill(grdLaeufe,
       {"Generator", "Konfiguration", "Beginn", "Dauer", "Status", "Dateien", "Sätze", "Warnungen",
        "Fehler"},
       cells);
  // The grid is rebuilt without a selection, so the detail panes are cleared to match.
  grdLaeufe.SetRow(-1);
  grdLaeufe.SetVisible(!rows_.empty());
  lblKeineLaeufe.SetVisible(rows_.empty());
  btnNeuere.SetEnabled(page_starts_.size() > 1);
  btnAeltere.SetEnabled(next_before_ > 0);
  ClearDetails();
}

void TfrmVerlauf::ClearDetails() {
  selected_run_.reset();
  lblAuswahl.SetCaption("Einen Lauf wählen, um seine Einträge zu sehen.");
  Fill(grdFehler, {"Zeit", "Art", "Stelle", "Meldung"}, {});
  Fill(grdMeldungen, {"Zeit", "Art", "Meldung", "Stelle"}, {});
  memProtokoll.SetText({});
  pcDetails.SetVisible(false);
  btnWeitere.SetVisible(false);
}

void TfrmVerlauf::grdLaeufeSelect() {
  Guarded("TfrmVerlauf.grdLaeufeSelect", [&] {
    const int row = grdLaeufe.Row();
    // Row 0 is the header, and a row beyond rows_ has no run behind it; both are ignored.
    if (row < 1 || static_cast<size_t>(row) > rows_.size()) return;
    const HistoryRow& r = rows_[static_cast<size_t>(row - 1)];
    ClearDetails();
    selected_run_ = r.run;
    // Both entry cursors restart at 0 for the newly selected run, so LoadEntries begins with its
    // first entries.
    errors_after_ = messages_after_ = 0;
    lblAuswahl.SetCaption(r.generator + ", " + r.configuration + ", " + r.started + ": " +
                          r.status);
    pcDetails.SetVisible(true);
    LoadEntries();
    const std::string log = view_.RunLogText(r.run);
    memProtokoll.SetText(log.empty() ? "Kein Laufprotokoll zu diesem Lauf." : log);
  });
}

void TfrmVerlauf::btnWeitereClick() {
  Guarded("TfrmVerlauf.btnWeitereClick", [&] { LoadEntries(); });
}

void TfrmVerlauf::LoadEntries() {
  if (!selected_run_) return;
  host::RunHistory& history = host::Current().History();
  // One more than a page tells whether a further page follows.
  std::vector<host::ErrorLogEntry> errors =
      history.Errors(*selected_run_, errors_after_, kEntriesPage + 1);
  std::vector<host::MessageLogEntry> messages =
      history.Messages(*selected_run_, messages_after_, kEntriesPage + 1);
  // kEntriesPage + 1 entries were requested, so a surplus entry in either log means another page
  // exists. The surplus is dropped here and fetched again by the next call, which starts from the
  // updated cursor.
  const bool more = errors.size() > kEntriesPage || messages.size() > kEntriesPage;
  if (errors.size() > kEntriesPage) errors.resize(kEntriesPage);
  if (messages.size() > kEntriesPage) messages.resize(kEntriesPage);
  for (const host::ErrorLogEntry& e : errors) {
    Append(grdFehler, {Shown(e.logged_at), LevelName(e.level), e.operation, e.message});
    // The cursor moves to the last appended entry, so the next call continues right after it.
    errors_after_ = e.seq;
  }
  for (const host::MessageLogEntry& m : messages) {
    std::string text;
    // The catalogue text is filled with the stored parameters. If looking up or formatting throws,
    // the raw group, number and text are shown instead: group "X", number 12 and text "a" give "X
    // 12: a".
    try {
      text = host::FormatCatalogueText(host::Current().Msgs().Text(m.group, m.number), m.text);
    } catch (const std::exception&) {
      text = m.group + " " + std::to_string(m.number) + (m.text.empty() ? "" : ": " + m.text);
    }
    // Any level other than "error" and "warning" is shown as Info.
    const std::string level = m.level == "error"     ? "Fehler"
                              : m.level == "warning" ? "Warnung"
                                                     : "Info";
    Append(grdMeldungen, {Shown(m.logged_at), level, text, m.operation});
    messages_after_ = m.seq;
  }
  btnWeitere.SetVisible(more);
}

}  // namespace vela::shell
