// The suite's small standard dialogs as forms of the toolkit: message box, progress dialog,
// version dialog, name choice (the configuration store's load, save and delete dialogs) and
// period dialog.
//
//   MessageDlg("Hinweis", "Die Datei fehlt.");
//   std::optional<std::string> name = ChooseName("Konfiguration laden", names, false, "");
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::platform {

enum class TMsgDlgType { mtInformation, mtWarning, mtError, mtConfirmation };

// A modal message box with an OK button (confirmation: Ja and Nein). Returns the modal result.
TModalResult MessageDlg(const std::string& caption, const std::string& text,
                        TMsgDlgType type = TMsgDlgType::mtInformation);

// The message box form (shown by MessageDlg; a test finds it as the top form).
class TMessageForm : public TForm {
 public:
  TMessageForm(const std::string& caption, const std::string& text, TMsgDlgType type);
  TPanel spnlHintergrund{this, "spnlHintergrund"};
  TLabel lblText{&spnlHintergrund, "lblText"};
  TPanel pnlButtons{&spnlHintergrund, "pnlButtons"};
  TButton btnOk{&pnlButtons, "btnOk", "OK"};
  TButton btnJa{&pnlButtons, "btnJa", "Ja"};
  TButton btnNein{&pnlButtons, "btnNein", "Nein"};

 protected:
  void WriteState(Json& out) const override;

 private:
  TMsgDlgType type_;
};

// The progress dialog of a run: a caption, named values ("FileName", "FileCount", ...) and a
// cancel button whose press stays recorded until ResetCancel.
class TProgressForm : public TForm {
 public:
  TProgressForm();
  // Sets a named value; names the dialog does not know yet get a row of their own.
  void SetValue(const std::string& name, const std::string& text);
  std::string Value(const std::string& name) const;
  bool Cancelled() const { return cancelled_; }
  void ResetCancel() { cancelled_ = false; }

  TPanel spnlHintergrund{this, "spnlHintergrund"};
  TStringGrid grdWerte{&spnlHintergrund, "grdWerte"};
  TPanel pnlButtons{&spnlHintergrund, "pnlButtons"};
  TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  int RowOf(const std::string& name);
  std::map<std::string, int> rows_;
  bool cancelled_ = false;
};

// The version dialog of a program.
void ShowVersionDialog(const std::string& program_name, const std::string& version);

class TVersionForm : public TForm {
 public:
  TVersionForm(const std::string& program_name, const std::string& version);
  TPanel spnlHintergrund{this, "spnlHintergrund"};
  TLabel lblProgramm{&spnlHintergrund, "lblProgramm"};
  TLabel lblVersion{&spnlHintergrund, "lblVersion"};
  TButton btnOk{&spnlHintergrund, "btnOk", "OK"};
};

// Lets the user pick one of names (shown as given; "" is shown as "(Standard)"), or, when
// editable, type a new one. Nothing when cancelled or when nothing was chosen.
std::optional<std::string> ChooseName(const std::string& caption,
                                      const std::vector<std::string>& names, bool editable,
                                      const std::string& current);

class TChooseNameForm : public TForm {
 public:
  TChooseNameForm(const std::string& caption, const std::vector<std::string>& names, bool editable,
                  const std::string& current);
  // The chosen or typed name; nothing when neither.
  std::optional<std::string> Chosen() const;

  TPanel spnlHintergrund{this, "spnlHintergrund"};
  TListBox lbNamen{&spnlHintergrund, "lbNamen"};
  TEdit edName{&spnlHintergrund, "edName"};
  TPanel pnlButtons{&spnlHintergrund, "pnlButtons"};
  TButton btnOk{&pnlButtons, "btnOk", "OK"};
  TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  std::vector<std::string> names_;
  bool editable_;
};

// The period dialog: start and end date ("YYYY-MM-DD"). With the option RequireBoth, OK is
// refused until both dates are given and the end is not before the start.
class TPeriodForm : public TForm {
 public:
  TPeriodForm();
  bool RequireBoth() const { return require_both_; }
  void SetRequireBoth(bool on) { require_both_ = on; }

  TPanel spnlHintergrund{this, "spnlHintergrund"};
  TDateEdit edVon{&spnlHintergrund, "edVon", "Von"};
  TDateEdit edBis{&spnlHintergrund, "edBis", "Bis"};
  TLabel lblHinweis{&spnlHintergrund, "lblHinweis"};
  TPanel pnlButtons{&spnlHintergrund, "pnlButtons"};
  TButton btnOk{&pnlButtons, "btnOk", "OK"};
  TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  void btnOkClick();
  bool require_both_ = true;
};

}  // namespace vela::platform
