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
#include "platform/Forms.h"

namespace vela::generators {

class TfrmINETVerbindung : public platform::TForm {
 public:
  TfrmINETVerbindung(std::vector<std::string> namen, const std::string& vorwahl);
  std::string Gewaehlt() const;

  platform::TPanel pnlMain{this, "pnlMain"};
  platform::TLabel lblVerbindungen{&pnlMain, "lblVerbindungen", "FTP-/SFTP-Verbindungen:"};
  platform::TListBox lbVerbindungen{&pnlMain, "lbVerbindungen"};
  platform::TPanel pnlButtons{this, "pnlButtons"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};
};

class TdlgINETVerbindung {
 public:
  // The dialog's numeric option (the connection kinds it offers in the suite); kept for the
  // callers that set it, every stored connection is offered.
  void SetOption(int option) { option_ = option; }
  int Option() const { return option_; }
  const std::string& Verbindung() const { return verbindung_; }
  void SetVerbindung(std::string name) { verbindung_ = std::move(name); }
  // Whether the connection store knows the name.
  static bool Bekannt(const std::string& name);
  // Shows the dialog; true when the user chose a connection with OK.
  bool Execute();

 private:
  int option_ = 0;
  std::string verbindung_;
};

class TfrmVerzeichnis : public platform::TForm {
 public:
  TfrmVerzeichnis(const std::string& titel, const std::filesystem::path& start);
  // The folder shown in the edit.
  std::filesystem::path Gewaehlt() const { return edtPfad.Text(); }
  void Wechseln(const std::filesystem::path& folder);

  platform::TPanel pnlMain{this, "pnlMain"};
  platform::TEdit edtPfad{&pnlMain, "edtPfad", "Verzeichnis"};
  platform::TListBox lbOrdner{&pnlMain, "lbOrdner"};
  platform::TPanel pnlButtons{this, "pnlButtons"};
  platform::TButton btnOk{&pnlButtons, "btnOk", "OK"};
  platform::TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  void btnOkClick();
};

class TdlgVerzeichnis {
 public:
  std::string Titel = "Verzeichnis wählen";
  std::filesystem::path Start;
  // Shows the dialog; true when the user chose an existing folder with OK.
  bool Execute();
  const std::filesystem::path& Verzeichnis() const { return verzeichnis_; }

 private:
  std::filesystem::path verzeichnis_;
};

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
