// The result of a run in the window, shown when the run has ended: its status in words, the
// duration, the files written with full path and size, a download link for each file the run
// hands to the user (the planning workbook, say), and the run's warnings and errors with their
// text. OK (or Enter, Escape, the close box) closes it.
//
//   TfrmErgebnis dialog("MDE Daude", result);
//   dialog.ShowModal();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Downloads.h"
#include "platform/Forms.h"
#include "shell/RunResult.h"

namespace vela::shell {

class TfrmErgebnis : public platform::TForm {
 public:
  TfrmErgebnis(const std::string& generator, const RunResult& result);

  platform::TPanel spnlHintergrund{this, "spnlHintergrund"};
  platform::TLabel lblStatus{&spnlHintergrund, "lblStatus"};
  platform::TLabel lblDauer{&spnlHintergrund, "lblDauer"};
  platform::TPanel pnlDateien{&spnlHintergrund, "pnlDateien", "Geschriebene Dateien"};
  platform::TStringGrid grdDateien{&pnlDateien, "grdDateien"};
  platform::TLabel lblKeineDateien{&pnlDateien, "lblKeineDateien", "Keine Dateien geschrieben."};
  platform::TPanel pnlHerunterladen{&spnlHintergrund, "pnlHerunterladen", "Herunterladen"};
  // One link per offered file, named lnkDatei1, lnkDatei2, ...
  std::vector<std::unique_ptr<platform::TDownloadLink>> lnkDateien;
  platform::TPanel pnlMeldungen{&spnlHintergrund, "pnlMeldungen", "Warnungen und Fehler"};
  platform::TStringGrid grdMeldungen{&pnlMeldungen, "grdMeldungen"};
  platform::TLabel lblKeineMeldungen{&pnlMeldungen, "lblKeineMeldungen",
                                     "Keine Warnungen und keine Fehler."};
  platform::TPanel pnlButtons{&spnlHintergrund, "pnlButtons"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};

 protected:
  void WriteState(platform::Json& out) const override;

 private:
  RunStatus status_;
};

}  // namespace vela::shell
