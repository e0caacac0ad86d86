// The run history window: the runs of the suite page by page (newest first), filtered by
// generator and status; the selected run's entries of the error and message logs (page by page)
// and its block of the run log.
//
//   TfrmVerlauf dialog(false);   // the exporters' runs
//   dialog.ShowModal();
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Controls.h"
#include "platform/Forms.h"
#include "shell/RunHistoryView.h"

namespace vela::shell {

class TfrmVerlauf : public platform::TForm {
 public:
  static constexpr size_t kPageSize = 20;
  static constexpr size_t kEntriesPage = 100;

  // importer: the generators of the filter are the importers, else the exporters.
  explicit TfrmVerlauf(bool importer);

  // The rows shown now.
  const std::vector<HistoryRow>& Rows() const { return rows_; }

  platform::TPanel spnlHintergrund{this, "spnlHintergrund"};
  platform::TPanel pnlFilter{&spnlHintergrund, "pnlFilter"};
  platform::TComboBox cmbGenerator{&pnlFilter, "cmbGenerator", "Generator"};
  platform::TComboBox cmbStatus{&pnlFilter, "cmbStatus", "Status"};
  platform::TButton btnAktualisieren{&pnlFilter, "btnAktualisieren", "Aktualisieren"};
  platform::TStringGrid grdLaeufe{&spnlHintergrund, "grdLaeufe"};
  platform::TLabel lblKeineLaeufe{&spnlHintergrund, "lblKeineLaeufe",
                                  "Keine Läufe zu dieser Auswahl."};
  platform::TPanel pnlSeiten{&spnlHintergrund, "pnlSeiten"};
  platform::TButton btnNeuere{&pnlSeiten, "btnNeuere", "« Neuere"};
  platform::TButton btnAeltere{&pnlSeiten, "btnAeltere", "Ältere »"};
  platform::TLabel lblAuswahl{&spnlHintergrund, "lblAuswahl"};
  platform::TPageControl pcDetails{&spnlHintergrund, "pcDetails"};
  platform::TTabSheet tsFehler{&pcDetails, "tsFehler", "Fehlerprotokoll"};
  platform::TStringGrid grdFehler{&tsFehler, "grdFehler"};
  platform::TTabSheet tsMeldungen{&pcDetails, "tsMeldungen", "Meldungen"};
  platform::TStringGrid grdMeldungen{&tsMeldungen, "grdMeldungen"};
  platform::TTabSheet tsProtokoll{&pcDetails, "tsProtokoll", "Laufprotokoll"};
  platform::TMemo memProtokoll{&tsProtokoll, "memProtokoll"};
  platform::TButton btnWeitere{&spnlHintergrund, "btnWeitere", "Weitere Einträge"};
  platform::TPanel pnlButtons{&spnlHintergrund, "pnlButtons"};
  platform::TButton btnSchliessen{&pnlButtons, "btnSchliessen", "Schließen"};

  // Handlers.
  void FilterChange();
  void btnNeuereClick();
  void btnAeltereClick();
  void grdLaeufeSelect();
  void btnWeitereClick();

 private:
  HistoryFilter Filter() const;
  void ShowPage(int64_t before_run);
  void ClearDetails();
  void LoadEntries();

  RunHistoryView view_;
  std::vector<int> kinds_;            // the kind of each generator entry after "Alle"
  std::vector<int64_t> page_starts_;  // the start (before_run) of every page up to this one
  std::vector<HistoryRow> rows_;
  int64_t next_before_ = 0;
  std::optional<int64_t> selected_run_;
  int64_t errors_after_ = 0, messages_after_ = 0;
};

}  // namespace vela::shell
