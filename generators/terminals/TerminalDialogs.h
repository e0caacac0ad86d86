// The host dialogs the terminal settings form uses:
//
//   TdlgINETVerbindung  the connection chooser: the names of the suite's connection store (no
//                       addresses, users or secrets), one preselected; OK hands back the name.
//   TdlgVerzeichnis     the folder chooser: starts in a folder, walks into sub-folders and up,
//                       or takes a typed path; OK hands back an existing folder.
//   TFilSelektFrame     the branch-selection frame: a check list over the branch table.
//
//   TdlgINETVerbindung dlg;
//   dlg.SetVerbindung(btnFTPVerbindung.Caption());
//   if (dlg.Execute()) btnFTPVerbindung.SetCaption(dlg.Verbindung());
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"

namespace vela::generators {

// The connection and folder choosers are the suite's shared dialogs (platform/Dialogs.h).
using platform::TdlgINETVerbindung;
using platform::TdlgVerzeichnis;
using platform::TfrmINETVerbindung;
using platform::TfrmVerzeichnis;

// The branch-selection frame: one check-list line per branch ("0012 Filiale Freiburg").
class TFilSelektFrame : public platform::TPanel {
 public:
  TFilSelektFrame(platform::TControl* parent, std::string name);
  // Reads the branch table and checks the branches of the list (branch numbers as texts).
  void Laden(const std::vector<std::string>& ausgewaehlt);
  // The checked branches' numbers, in table order.
  std::vector<std::string> Ausgewaehlt() const;

  platform::TCheckListBox clbFilialen{this, "clbFilialen"};
};

}  // namespace vela::generators
