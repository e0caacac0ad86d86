// The goods-group search dialog: lists the goods groups of the suite's default goods-group
// system (number and text), narrowed by a search text, and hands back the chosen number.
//
//   TdlgWGNSuch dlg;
//   if (dlg.Execute()) edtWGN.SetText(dlg.WGN());
#pragma once

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::generators {

// The dialog's window; Execute shows it modally.
class TfrmWGNSuch : public platform::TForm {
 public:
  struct Eintrag {
    std::string number, text;
  };
  explicit TfrmWGNSuch(std::vector<Eintrag> groups);

  // The goods-group number of the selected line; "" when none is selected.
  std::string Gewaehlt() const;

  platform::TPanel spnlHintergrund{this, "spnlHintergrund"};
  platform::TEdit edSuche{&spnlHintergrund, "edSuche", "Suche (Nummer oder Text)"};
  platform::TListBox lbWarengruppen{&spnlHintergrund, "lbWarengruppen"};
  platform::TPanel pnlButtons{&spnlHintergrund, "pnlButtons"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  void Filtern();
  void btnOkClick();

  std::vector<Eintrag> groups_;
  std::vector<size_t> shown_;  // indexes into groups_ of the listed lines
};

class TdlgWGNSuch {
 public:
  // Shows the dialog; true when the user chose a goods group with OK.
  bool Execute();
  const std::string& WGN() const { return wgn_; }

 private:
  std::string wgn_;
};

}  // namespace vela::generators
