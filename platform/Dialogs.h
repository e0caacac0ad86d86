// The suite's small standard dialogs as forms of the toolkit: message box, progress dialog,
// version dialog, name choice (the configuration store's load, save and delete dialogs), period
// dialog, the connection chooser, the folder chooser, the save-file dialog and the date dialog.
//
//   MessageDlg("Hinweis", "Die Datei fehlt.");
//   std::optional<std::string> name = ChooseName("Konfiguration laden", names, false, "");
#pragma once

#include <chrono>
#include <filesystem>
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

// The progress dialog of a run: labelled rows for the current file, the files, the records and
// the elapsed time, a bar of the files where their number is known, and a cancel button. The close
// box cancels too; a cancel stays recorded until the next Start.
//
//   dialog.Start();                          // a new run: values cleared, clock started
//   dialog.SetValue("FileCount", "6");       // the run control's named values
//   dialog.SetValue("CurFileCount", "2");    // "Dateien: 2 von 6", the bar at a third
class TProgressForm : public TForm {
 public:
  TProgressForm();
  void Start();
  // Sets a named value. "FileName", "FileCount", "CurFileCount", "FileSetCount" and "SetCount"
  // are shown under their labels; any other name gets a row of its own, labelled by the name.
  void SetValue(const std::string& name, const std::string& text);
  // The value last set under the name ("" when none since Start).
  std::string Value(const std::string& name) const;
  // The row that shows a label ("Datei", "Dateien", ...), "" when there is none.
  std::string Shown(const std::string& label) const;
  // Redraws the elapsed time.
  void UpdateElapsed();
  std::chrono::milliseconds Elapsed() const;
  bool Cancelled() const { return cancelled_; }
  void ResetCancel() { cancelled_ = false; }

  TPanel spnlHintergrund{this, "spnlHintergrund"};
  TStringGrid grdWerte{&spnlHintergrund, "grdWerte"};
  TProgressBar pbDateien{&spnlHintergrund, "pbDateien", "Fortschritt der Dateien"};
  TPanel pnlButtons{&spnlHintergrund, "pnlButtons"};
  TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  void Redraw();
  std::map<std::string, std::string> values_;
  std::vector<std::string> other_names_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  bool cancelled_ = false;
};

// An elapsed time as a person reads it: "0:07", "12:30", "1:02:03".
std::string FormatElapsed(std::chrono::milliseconds elapsed);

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

// The connection chooser: the names of the suite's connection store (no addresses, users or
// secrets), one preselected; OK hands back the name.
//
//   TdlgINETVerbindung dlg;
//   dlg.SetVerbindung(btnFTPVerbindung.Caption());
//   if (dlg.Execute()) btnFTPVerbindung.SetCaption(dlg.Verbindung());
class TfrmINETVerbindung : public TForm {
 public:
  TfrmINETVerbindung(std::vector<std::string> namen, const std::string& vorwahl);
  std::string Gewaehlt() const;

  TPanel pnlMain{this, "pnlMain"};
  TLabel lblVerbindungen{&pnlMain, "lblVerbindungen", "FTP-/SFTP-Verbindungen:"};
  TListBox lbVerbindungen{&pnlMain, "lbVerbindungen"};
  TPanel pnlButtons{this, "pnlButtons"};
  TButton btnOk{&pnlButtons, "btnOk", "OK"};
  TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};
};

class TdlgINETVerbindung {
 public:
  // The dialog's numeric option (the connection kinds it offers in the suite); kept for the
  // callers that set it, every stored connection is offered.
  void SetOption(int option) { option_ = option; }
  int Option() const { return option_; }
  const std::string& Verbindung() const { return verbindung_; }
  void SetVerbindung(std::string name) { verbindung_ = std::move(name); }
  // The program whose connections are offered ("WEBSHPEX"): with a key the dialog lists that
  // key's connections and the general ones (program key ""), without one every connection.
  const std::string& ProgrammKennung() const { return programm_kennung_; }
  void SetProgrammKennung(std::string key) { programm_kennung_ = std::move(key); }
  // Whether the connection store knows the name (for the program key: its own or a general one).
  static bool Bekannt(const std::string& name, const std::string& programm_kennung = {});
  // The names the dialog offers, in the store's order, each once.
  std::vector<std::string> Namen() const;
  // Shows the dialog; true when the user chose a connection with OK.
  bool Execute();

 private:
  int option_ = 0;
  std::string verbindung_;
  std::string programm_kennung_;
};

// The folder chooser: starts in a folder, walks into sub-folders and up, or takes a typed path;
// OK hands back an existing folder.
//
//   TdlgVerzeichnis dlg;
//   dlg.Start = edtVerzeichnis.Text();
//   if (dlg.Execute()) edtVerzeichnis.SetText(dlg.Verzeichnis().string());
class TfrmVerzeichnis : public TForm {
 public:
  TfrmVerzeichnis(const std::string& titel, const std::filesystem::path& start);
  // The folder shown in the edit.
  std::filesystem::path Gewaehlt() const { return edtPfad.Text(); }
  void Wechseln(const std::filesystem::path& folder);

  TPanel pnlMain{this, "pnlMain"};
  TEdit edtPfad{&pnlMain, "edtPfad", "Verzeichnis"};
  TListBox lbOrdner{&pnlMain, "lbOrdner"};
  TPanel pnlButtons{this, "pnlButtons"};
  TButton btnOk{&pnlButtons, "btnOk", "OK"};
  TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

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

// The save-file dialog: walks folders as the folder chooser does, lists the files of the folder
// that match the chosen filter, and takes a file name (a plain name, or a path that is then
// taken as it stands). OK hands back the file; a name without an extension gets the default
// extension. The folder must exist, and an existing folder is not a file name.
//
//   TdlgSpeichern dlg;
//   dlg.Titel = "Exportdateinamen wählen...";
//   dlg.Filter = "XML-Dateien (*.xml)|*.xml|Alle Dateien (*.*)|*.*";
//   dlg.DefaultExt = "xml";
//   dlg.Dateiname = edtDatei.Text();
//   if (dlg.Execute()) edtDatei.SetText(dlg.Dateiname);
class TfrmSpeichern : public TForm {
 public:
  TfrmSpeichern(const std::string& titel, const std::string& filter, std::string default_ext,
                const std::filesystem::path& start);
  // The file OK took (empty before).
  const std::filesystem::path& Gewaehlt() const { return gewaehlt_; }
  void Wechseln(const std::filesystem::path& folder);

  TPanel pnlMain{this, "pnlMain"};
  TEdit edtOrdner{&pnlMain, "edtOrdner", "Ordner"};
  TListBox lbEintraege{&pnlMain, "lbEintraege"};
  TLabel lblDateiname{&pnlMain, "lblDateiname", "Dateiname:"};
  TEdit edtDateiname{&pnlMain, "edtDateiname"};
  TLabel lblFilter{&pnlMain, "lblFilter", "Dateityp:"};
  TComboBox cmbFilter{&pnlMain, "cmbFilter"};
  TLabel lblHinweis{&pnlMain, "lblHinweis"};
  TPanel pnlButtons{this, "pnlButtons"};
  TButton btnOk{&pnlButtons, "btnOk", "Speichern"};
  TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  void Auflisten();
  void btnOkClick();
  // Per filter entry its patterns ("*.xml"), in the order of cmbFilter.
  std::vector<std::vector<std::string>> muster_;
  std::string default_ext_;
  // The folder the list shows; folder entries end in "/", so files and folders differ.
  std::filesystem::path ordner_;
  std::filesystem::path gewaehlt_;
};

class TdlgSpeichern {
 public:
  std::string Titel = "Speichern unter";
  // Pairs of description and patterns separated by "|"; patterns separated by ";".
  std::string Filter = "Alle Dateien (*.*)|*.*";
  // Without the dot; empty adds nothing.
  std::string DefaultExt;
  // In: the current file (its folder is where the dialog starts). Out: the chosen file.
  std::string Dateiname;
  // Shows the dialog; true when the user chose a file with OK.
  bool Execute();
};

// The date dialog: a month page of days with arrows to the month before and after and a button
// for today; a click on a day takes it, as does OK on a date typed into the edit.
//
//   TdlgDatum dlg;
//   dlg.Datum = edtDatumVon.Text();  // "YYYY-MM-DD"; empty or unreadable: today
//   if (dlg.Execute()) edtDatumVon.SetText(dlg.Datum);
class TfrmDatum : public TForm {
 public:
  TfrmDatum(const std::string& titel, std::chrono::year_month_day start);
  // The date OK or a day took, "YYYY-MM-DD".
  std::string Gewaehlt() const { return edDatum.Text(); }
  // Shows the days of a month; the first row starts on the Monday on or before the first day.
  void MonatZeigen(std::chrono::year_month monat);
  std::chrono::year_month Monat() const { return monat_; }

  TPanel pnlKopf{this, "pnlKopf"};
  TButton btnMonatZurueck{&pnlKopf, "btnMonatZurueck", "<"};
  TLabel lblMonat{&pnlKopf, "lblMonat"};
  TButton btnMonatVor{&pnlKopf, "btnMonatVor", ">"};
  TPanel pnlTage{this, "pnlTage"};
  TButtonBar barWochentage{&pnlTage, "barWochentage"};
  TButtonBar barWoche1{&pnlTage, "barWoche1"};
  TButtonBar barWoche2{&pnlTage, "barWoche2"};
  TButtonBar barWoche3{&pnlTage, "barWoche3"};
  TButtonBar barWoche4{&pnlTage, "barWoche4"};
  TButtonBar barWoche5{&pnlTage, "barWoche5"};
  TButtonBar barWoche6{&pnlTage, "barWoche6"};
  TPanel pnlDatum{this, "pnlDatum"};
  TDateEdit edDatum{&pnlDatum, "edDatum", "Datum"};
  TButton btnHeute{&pnlDatum, "btnHeute", "Heute"};
  TLabel lblHinweis{this, "lblHinweis"};
  TPanel pnlButtons{this, "pnlButtons"};
  TButton btnOk{&pnlButtons, "btnOk", "OK"};
  TButton btnAbbrechen{&pnlButtons, "btnAbbrechen", "Abbrechen"};

 private:
  void btnOkClick();
  std::chrono::year_month monat_{};
};

class TdlgDatum {
 public:
  std::string Titel = "Datum wählen";
  // In: the date to start on ("YYYY-MM-DD"; empty or unreadable: today). Out: the chosen date.
  std::string Datum;
  // Shows the dialog; true when the user chose a date.
  bool Execute();
};

}  // namespace vela::platform
