// The result of a run in the window, shown when the run has ended: its status in words, the
// duration, the files written with full path and size, and the run's warnings and errors with
// their text. OK (or Enter, Escape, the close box) closes it.
//
//   TfrmErgebnis dialog("MDE Daude", result);
//   dialog.ShowModal();
#pragma once

#include <string>

#include "platform/Controls.h"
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
