/*
 * Implements the main window of the export or the import mode. The constructor picks the mode from
 * the parameters, names the program, and wires the run control run_ with callbacks for enabling
 * the window, asking for a period and showing the result. Form_Init adds the fixed buttons and
 * loads the settings form, whose EnumVODOve fills FVODOvesListe; MenueForm_Refresh then rebuilds
 * the generator buttons between the fixed ones. A generator button maps back to an index in
 * FVODOvesListe and starts one run. After the settings are confirmed, the list is re-read on the
 * next idle call.
 */
#include "shell/MainForm.h"

#include "framework/Guarded.h"
#include "framework/VODOveerator.h"
#include "host/Host.h"
#include "platform/Text.h"
#include "shell/HistoryForm.h"
#include "shell/Period.h"
#include "shell/RunResultForm.h"

namespace vela::shell {

using framework::Guarded;
using framework::TProgrammModus;

namespace {

// The fixed entries of the button bars: one before the generator buttons, two after them.
constexpr const char* kBtnInfo = "btnVODOveInfo";
constexpr const char* kBtnConf = "btnVODOveConf";
constexpr const char* kBtnEnde = "btnVODOveEnde";

// Both bars get the same fixed entries; only the one matching the mode is made visible.
void AddFixedEntries(platform::TButtonBar& bar) {
  bar.Add({kBtnInfo, "Version …"});
  bar.Add({kBtnConf, "Auswahl …"});
  bar.Add({kBtnEnde, "Beenden"});
}

std::string Upper(std::string_view s) {
  return host::ConfigName(s);
}

// "YYYY-MM-DD" as a calendar date.
std::optional<std::chrono::year_month_day> IsoDate(const std::string& text) {
  return platform::ParseDate(text, "yyyy-mm-dd");
}

}  // namespace

TfrmMain::TfrmMain(const std::vector<std::string>& params)
    : TForm("frmMain", "Daten-Export"),
      FProgrammModus(ProgrammModusOf(params)),
      run_(FProgrammModus, params.size()) {
  Guarded("TfrmMain.FormCreate", [&] {
    const bool import = FProgrammModus == TProgrammModus::pmImport;
    platform::ApplyFormSetup(*this, Name());
    host::ProgramContext& context = host::Current().Context();
    context.SetProgramName(import ? "Daten-Import" : "Daten-Export");
    SetCaption((import ? "Daten-Import - " : "Daten-Export - ") + context.Title());
    pnlHeader.SetCaption(import ? "Daten - Import" : "Daten - Export");
    TBNArea.SetCaption(import ? "VELA-Daten-Import" : "VELA-Daten-Export");
    Form_Init();
  });
  run_.FNoForm = params.size() > 1;
  FIdle_VODOvesLesen = false;
  run_.progress_dialog = &progress_;
  // running_ mirrors the disabled window. sbtnMenuVODOveClick checks it so that no second run
  // starts, and Minimize_On_Off checks it to decide whether to show the progress dialog again.
  run_.enable_main_window = [this](bool on) {
    SetEnabled(on);
    running_ = !on;
  };
  run_.ask_period = [this](const std::string& caption, TZeitraum& period) {
    return ErmittleZeitraum(caption, period);
  };
  // Every run ends with its result in the window.
  run_.show_result = [](const std::string& generator, const RunResult& result) {
    TfrmErgebnis dialog(generator, result);
    dialog.ShowModal();
  };

  spnlHintergrund.SetGrow(true);
  spnlDatengrund.SetGrow(true);
  spnlButtons.SetLayout(platform::TLayout::Row);
  pnlBtnBG.SetLayout(platform::TLayout::Row);
  btnTrickBatchVerarbeitung.SetVisible(false);
  btnsMenuExp.OnButtonClick = [this](platform::TButtonBar& s, int i, const std::string& n) {
    sbtnMenuVODOveClick(s, i, n);
  };
  btnsMenuImp.OnButtonClick = btnsMenuExp.OnButtonClick;
  btnESC.OnClick = [this] { btnESCClick(); };
  itmESC.OnClick = [this] { btnESCClick(); };
  itmEinstellungen.OnClick = [this] { itmEinstellungenClick(); };
  itmVersion.OnClick = [this] { itmVersionClick(); };
  itmVerlauf.OnClick = [this] { itmVerlaufClick(); };
  TBNArea.OnClick = [this] { Minimize_On_Off(); };
  OnShow = [this] { FormShow(); };
  OnResize = [this] { FormResize(); };
  OnKeyDown = [this](std::string_view key) {
    if (key == "Escape") btnESCClick();
  };
  // Closing the window is refused and turned into the ESC path, which ends the application
  // instead.
  OnCloseQuery = [this] {
    btnESCClick();
    return false;
  };
  // The destructor clears this hook again while the application exists, so the idle handler never
  // calls into a destroyed form.
  platform::TApplication::Current().OnIdle = [this] { Idle(); };
}

TfrmMain::~TfrmMain() {
  if (platform::TApplication::HasCurrent()) platform::TApplication::Current().OnIdle = nullptr;
  Form_Destroy();
}

void TfrmMain::Form_Init() {
  Guarded("TfrmMain.Form_Init", [&] {
    const bool import = FProgrammModus == TProgrammModus::pmImport;
    AddFixedEntries(btnsMenuExp);
    AddFixedEntries(btnsMenuImp);
    btnsMenuExp.SetVisible(!import);
    btnsMenuImp.SetVisible(import);
    frmEinstEingabe = std::make_unique<TfrmEinstEingabe>();
    frmEinstEingabe->FProgrammModus = FProgrammModus;
    frmEinstEingabe->Einstellungen_Laden();
    VODOves_Lesen();
  });
}

void TfrmMain::Form_Destroy() {
  Guarded("TfrmMain.Form_Destroy", [&] { frmEinstEingabe.reset(); });
}

platform::TButtonBar& TfrmMain::MenuBar() {
  return FProgrammModus == TProgrammModus::pmExport ? btnsMenuExp : btnsMenuImp;
}

void TfrmMain::FormShow() {
  MenueForm_Refresh();
}

void TfrmMain::FormResize() {
  // The page lays the background panel out with its margin of 4 on every side.
}

void TfrmMain::VerarbeiteVODOve(const framework::TVODOveeratorClass& cls,
                                const framework::TVODOveeratorEditClass*) {
  FVODOvesListe.push_back({&cls, nullptr});
}

void TfrmMain::VODOves_Lesen() {
  Guarded("TfrmMain.VODOves_Lesen", [&] {
    // The list is rebuilt from scratch on every read, so generators from an earlier read do not
    // remain.
    FVODOvesListe.clear();
    if (frmEinstEingabe) {
      frmEinstEingabe->EnumVODOve([this](const framework::TVODOveeratorClass& cls,
                                         const framework::TVODOveeratorEditClass* edit_cls) {
        VerarbeiteVODOve(cls, edit_cls);
      });
    }
    MenueForm_Refresh();
  });
}

void TfrmMain::MenueForm_Refresh() {
  Guarded("TfrmMain.MenueForm_Refresh", [&] {
    platform::TButtonBar& bar = MenuBar();
    bar.BeginUpdate();
    struct Resume {
      platform::TButtonBar& bar;
      ~Resume() { bar.EndUpdate(); }
    } resume{bar};
    while (bar.Count() > 1 && bar.At(1).name.compare(0, 6, "btnMDE") == 0) bar.Delete(1);
    for (size_t i = 0; i < FVODOvesListe.size(); ++i) {
      const std::string caption = FVODOvesListe[i].TypKlasse->KindInfo().display_caption;
      const std::string key = Upper(caption);
      // By default a button goes before the last two entries (Auswahl, Beenden). The scan covers
      // only generator buttons, indexes 1 to Count - 3, and stops at the first whose key is not
      // smaller. With Info, A, C, Auswahl, Beenden, a caption B stops at j = 2 and is inserted
      // between A and C, which keeps the buttons sorted.
      size_t pos = bar.Count() >= 2 ? bar.Count() - 2 : bar.Count();
      for (size_t j = 1; j + 3 <= bar.Count(); ++j) {
        if (Upper(bar.At(j).caption) >= key) {
          pos = j;
          break;
        }
      }
      // The name carries the index into FVODOvesListe, which sbtnMenuVODOveClick parses back.
      bar.Insert(pos, {"btnMDE" + std::to_string(i), caption, true, true});
    }
  });
}

void TfrmMain::sbtnMenuVODOveClick(platform::TButtonBar&, int, const std::string& button_name) {
  Guarded("TfrmMain.sbtnMenuVODOveClick", [&] {
    // Names are compared after Upper, so the fixed names are matched in capitals.
    const std::string n = Upper(button_name);
    if (n == "BTNVODOVECONF") {
      itmEinstellungenClick();
    } else if (n == "BTNVODOVEINFO") {
      itmVersionClick();
    } else if (n == "BTNVODOVEENDE") {
      btnESCClick();
    } else if (n.compare(0, 6, "BTNMDE") == 0) {
      // The digits after the six-character prefix give the list index: "btnMDE3" becomes 3. A
      // non-number, or an index outside FVODOvesListe, throws.
      const std::optional<int64_t> i = platform::TryParseInt(std::string_view(n).substr(6));
      if (!i || *i < 0 || static_cast<uint64_t>(*i) >= FVODOvesListe.size()) {
        throw std::runtime_error("Kein Generator zur Schaltfläche " + button_name);
      }
      // A button starts one run at a time; the window is disabled until it ends.
      if (running_) return;
      run_.VODOveStart(*FVODOvesListe[static_cast<size_t>(*i)].TypKlasse, false, "", 0, 0, "");
    }
  });
}

void TfrmMain::itmEinstellungenClick() {
  Konfigurieren();
}

void TfrmMain::Konfigurieren() {
  Guarded("TfrmMain.Konfigurieren", [&] {
    if (frmEinstEingabe && frmEinstEingabe->ShowModal() == platform::TModalResult::mrOk) {
      // The list is re-read by Idle, not inside this modal handler.
      FIdle_VODOvesLesen = true;
    }
  });
}

void TfrmMain::Idle() {
  Guarded("TfrmMain.Idle", [&] {
    if (!FIdle_VODOvesLesen) return;
    // The flag is cleared before reading, so one confirmation leads to one re-read.
    FIdle_VODOvesLesen = false;
    VODOves_Lesen();
  });
}

void TfrmMain::itmVersionClick() {
  Guarded("TfrmMain.itmVersionClick",
          [&] { platform::ShowVersionDialog(kVersionProgramName, VELA_VERSION); });
}

void TfrmMain::itmVerlaufClick() {
  Guarded("TfrmMain.itmVerlaufClick", [&] {
    TfrmVerlauf dialog(FProgrammModus == TProgrammModus::pmImport);
    dialog.ShowModal();
  });
}

void TfrmMain::btnESCClick() {
  Guarded("TfrmMain.btnESCClick", [&] { platform::TApplication::Current().Terminate(); });
}

void TfrmMain::Minimize_On_Off() {
  Guarded("TfrmMain.Minimize_On_Off", [&] {
    run_.FNoForm = !run_.FNoForm;
    // Hidden as soon as FNoForm turns true; shown again only if a run is going.
    if (run_.FNoForm) {
      ProgressDialog.Hide();
    } else if (running_) {
      // Shown again only while a run lasts; the values come with its next progress report.
      ProgressDialog.Show();
    }
  });
}

bool TfrmMain::ErmittleZeitraum(const std::string& caption, TZeitraum& zeitraum) {
  return Guarded(
      "TfrmMain.ErmittleZeitraum",
      [&] {
        // The period is reset first, so a cancelled dialog or an unparsable date leaves no old
        // values behind.
        zeitraum = {};
        platform::TPeriodForm dialog;
        dialog.SetRequireBoth(true);
        dialog.SetCaption(caption);
        if (dialog.ShowModal() != platform::TModalResult::mrOk) return false;
        const auto von = IsoDate(dialog.edVon.Text());
        const auto bis = IsoDate(dialog.edBis.Text());
        if (von) zeitraum.von = StartOfDay(*von);
        if (bis) zeitraum.bis = EndOfDay(*bis);
        // True only if both dates parsed to positive times; cancelling or a missing date gives
        // false, and false is also the fallback passed to Guarded.
        return zeitraum.von > 0 && zeitraum.bis > 0;
      },
      false);
}

}  // namespace vela::shell
