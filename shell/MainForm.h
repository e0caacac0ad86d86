// TfrmMain: the runner's main window. It offers one button per generator the user chose in the
// selection dialog (sorted by caption between the bar's fixed entries), runs a generator when its
// button is pressed (through the run control's VODOveStart, with the progress dialog), opens the
// selection dialog and the version dialog, and ends the program on ESC.
//
//   TApplication app;
//   TfrmMain main({});        // exporter; {"-IMPORT"} for the importer
//   main.Show();
//   app.Run();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/Registry.h"
#include "framework/Types.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "shell/BatchRun.h"
#include "shell/EinstellEing.h"

namespace vela::shell {

// The program name the version dialog shows.
inline constexpr const char* kVersionProgramName = "DUR-Udadovida";

class TfrmMain : public platform::TForm {
 public:
  explicit TfrmMain(const std::vector<std::string>& params);  // FormCreate
  ~TfrmMain() override;                                       // FormDestroy

  framework::TProgrammModus ProgrammModus() const { return FProgrammModus; }
  const framework::TVODOveRegInfoArr& VODOvesListe() const { return FVODOvesListe; }
  TfrmEinstEingabe& EinstEingabe() { return *frmEinstEingabe; }
  TRunControl& RunControl() { return run_; }
  bool NoForm() const { return run_.FNoForm; }
  // The button bar of the current mode.
  platform::TButtonBar& MenuBar();

  // Handlers and operations.
  void FormShow();
  void FormResize();
  void sbtnMenuVODOveClick(platform::TButtonBar& sender, int button_index,
                           const std::string& button_name);
  void btnESCClick();
  void itmEinstellungenClick();
  void itmVersionClick();
  // The run history of the current mode.
  void itmVerlaufClick();
  void Minimize_On_Off();
  void Idle();
  void Konfigurieren();
  void VODOves_Lesen();
  void MenueForm_Refresh();
  bool ErmittleZeitraum(const std::string& caption, TZeitraum& zeitraum);

  // Components.
  platform::TMainMenu mnuHaupt{this, "mnuHaupt"};
  platform::TMenuItem itmFunktionen{&mnuHaupt, "itmFunktionen", "Funktionen"};
  platform::TMenuItem itmEinstellungen{&itmFunktionen, "itmEinstellungen", "Einstellungen …"};
  platform::TMenuItem itmVerlauf{&itmFunktionen, "itmVerlauf", "Verlauf …"};
  platform::TMenuItem N1{&itmFunktionen, "N1", "-"};
  platform::TMenuItem itmESC{&itmFunktionen, "itmESC", "Beenden"};
  platform::TMenuItem itmHilfe{&mnuHaupt, "itmHilfe", "Hilfe"};
  platform::TMenuItem N2{&itmHilfe, "N2", "-"};
  platform::TMenuItem itmVersion{&itmHilfe, "itmVersion", "Version …"};
  platform::TPanel spnlHintergrund{this, "spnlHintergrund"};
  platform::TLabel pnlHeader{&spnlHintergrund, "pnlHeader"};
  platform::TPanel spnlDatengrund{&spnlHintergrund, "spnlDatengrund"};
  platform::TButtonBar btnsMenuExp{&spnlDatengrund, "btnsMenuExp"};
  platform::TButtonBar btnsMenuImp{&spnlDatengrund, "btnsMenuImp"};
  platform::TPanel spnlButtons{&spnlHintergrund, "spnlButtons"};
  platform::TPanel pnlBtnBG{&spnlButtons, "pnlBtnBG"};
  platform::TButton btnESC{&pnlBtnBG, "btnESC", "Beenden (Esc)"};
  platform::TButton btnTrickBatchVerarbeitung{this, "btnTrickBatchVerarbeitung"};
  platform::TTrayIcon TBNArea{this, "TBNArea", "VELA-Daten-Export"};
  platform::TProgressForm ProgressDialog;

 private:
  // The progress dialog as the run control sees it.
  class ProgressAdapter : public TProgressDialog {
   public:
    explicit ProgressAdapter(platform::TProgressForm& form) : form_(form) {}
    void SetCaption(const std::string& caption) override { form_.SetCaption(caption); }
    void Show() override {
      // A new run starts from empty values and a fresh clock.
      form_.Start();
      form_.Show();
    }
    void Close() override { form_.Hide(); }
    void SetValue(std::string_view name, const std::string& value) override {
      form_.SetValue(std::string(name), value);
    }
    bool Cancelled() const override { return form_.Cancelled(); }

   private:
    platform::TProgressForm& form_;
  };

  void Form_Init();
  void Form_Destroy();
  void VerarbeiteVODOve(const framework::TVODOveeratorClass& cls,
                        const framework::TVODOveeratorEditClass* edit_cls);

  framework::TProgrammModus FProgrammModus;
  std::unique_ptr<TfrmEinstEingabe> frmEinstEingabe;
  framework::TVODOveRegInfoArr FVODOvesListe;
  bool FIdle_VODOvesLesen = false;
  bool running_ = false;
  ProgressAdapter progress_{ProgressDialog};
  TRunControl run_;
};

}  // namespace vela::shell
