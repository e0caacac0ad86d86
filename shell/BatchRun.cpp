#include "shell/BatchRun.h"

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "framework/Guarded.h"
#include "framework/Registry.h"
#include "host/Host.h"
#include "platform/Application.h"
#include "shell/Help.h"
#include "shell/TerminalProgress.h"

namespace vela::shell {

using framework::Guarded;
using framework::TProgrammModus;
using framework::TVODOveerator;
using framework::TVODOveeratorClass;

namespace {

std::string AsciiUpper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return u;
}

bool IsBlank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

const char* BooleanText(bool b) {
  return b ? "True" : "False";
}

// Runs its function when the scope is left, however it is left.
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

// Numbers the run in the suite's history; 0 (with a warning of the run) when the suite cannot
// record it: the run goes on, its log entries are then not marked as its own.
int64_t BeginRunRecord() {
  try {
    return host::Current().History().BeginRun();
  } catch (const std::exception& e) {
    host::Current().Errors().Add(
        host::LogLevel::Warning, "TfrmMain.VODOveStart", "",
        std::string("Der Lauf wird nicht im Verlauf geführt: ") + e.what());
  }
  return 0;
}

void OnStopSignal(int) {
  host::ProgramContext::RequestStop();
}

}  // namespace

BatchSwitches ParseBatchSwitches(const std::vector<std::string>& params) {
  BatchSwitches s;
  for (const std::string& p : params) {
    const std::string prefix = AsciiUpper(std::string_view(p).substr(0, 3));
    if (prefix == "-N:" || prefix == "/N:") {
      s.generator_name = host::ConfigName(p.substr(3));
    } else if (prefix == "-L:" || prefix == "/L:") {
      s.user_name = host::ConfigName(p.substr(3));
    } else if (prefix == "-SI" || prefix == "/SI") {
      s.minimize = true;
    } else if (prefix == "-Z" || prefix == "/Z") {
      // Only the exact two characters: "-ZZ" is no switch.
      s.period_dialog = true;
    } else if (prefix == "-RZ" || prefix == "/RZ") {
      s.export_path = p.size() > 4 ? p.substr(4) : std::string();
      s.relative_period = true;
    }
  }
  return s;
}

TProgrammModus ProgrammModusOf(const std::vector<std::string>& params) {
  for (const std::string& p : params) {
    if (p.size() == 7 && (p[0] == '-' || p[0] == '/' || p[0] == '\\') &&
        AsciiUpper(p.substr(1)) == "IMPORT") {
      return TProgrammModus::pmImport;
    }
  }
  return TProgrammModus::pmExport;
}

bool IsInteractiveStart(const std::vector<std::string>& params) {
  if (params.empty()) return true;
  return params.size() == 1 && params[0].size() >= 7 &&
         AsciiUpper(params[0].substr(1, 6)) == "IMPORT";
}

std::string MenuLogText_StarteVerarbeitung(std::string_view text, bool batch_mode) {
  std::string line(text);
  line += " (Batchbetrieb: ";
  line += BooleanText(batch_mode);
  int export_kind = 0, export_type = 0;
  if (batch_mode && framework::TExporterMani::ExportMode(export_kind, export_type)) {
    host::ExporterManifestServices& mani = host::Current().Manifest();
    if (export_kind != 0) line += ", Art des Datenexports: " + mani.ExportKindName(export_kind);
    if (export_type != 0) line += ", Typ des Datenexports: " + mani.ExportTypeName(export_type);
  }
  line += ")";
  return line;
}

ProgressValues MakeProgressValues(const std::filesystem::path& current_file, int32_t file_count,
                                  int32_t cur_file_count, int32_t file_set_count, int32_t set_count,
                                  const std::string& set_count_str) {
  return {
      .file_name = current_file.string(),
      .file_count = std::to_string(file_count),
      .cur_file_count = std::to_string(cur_file_count),
      .set_count = std::to_string(set_count),
      .file_set_count = IsBlank(set_count_str) ? std::to_string(file_set_count) : set_count_str};
}

TRunControl::TRunControl(TProgrammModus mode, size_t parameter_count)
    : FNoForm(parameter_count > 1), mode_(mode) {}

bool TRunControl::VODOveStart(const TVODOveeratorClass& cls, bool batch_mode,
                              std::string_view user_name, framework::TDateTime von_datum,
                              framework::TDateTime bis_datum, const std::string& export_pfad) {
  bool aborted = false;
  last_result_.reset();
  // What the suite's administration changed since the last run (folders, say) applies now.
  Guarded("TfrmMain.VODOveStart.Auffrischen", [&] { host::Current().Refresh(); });
  // The run reaches the suite through the recorder, which keeps its warnings, errors and files.
  RunRecorder recorder(host::Current());
  std::string generator_caption = cls.name;
  int64_t run = 0;
  refused_ = false;
  // The generator and configuration are this run's until it ends; a run of the same pair that
  // is under way elsewhere (another process, another workstation) makes this one not start.
  std::unique_ptr<host::RunClaim> claim;
  {
    host::HostScope scope(recorder);
    Guarded("TfrmMain.VODOveStart.Belegen", [&] {
      claim = host::Current().ClaimRun(cls.name, user_name);
      if (!claim) {
        refused_ = true;
        host::Current().Errors().Add(
            host::LogLevel::Error, "TfrmMain.VODOveStart", "",
            "Der Generator " + cls.KindInfo().display_caption + " läuft mit der Konfiguration " +
                host::Quoted(std::string(user_name)) +
                " bereits (anderer Prozess oder Arbeitsplatz); dieser Lauf beginnt nicht.");
      }
    });
  }
  if (claim) {
    host::HostScope scope(recorder);
    run = BeginRunRecord();
    Guarded("TfrmMain.VODOveStart", [&] {
      generator_caption = cls.KindInfo().display_caption;
      std::unique_ptr<TVODOveerator> generator = cls.create();
      if (!generator) {
        throw std::runtime_error("Der Generator " + cls.name + " wurde nicht erzeugt.");
      }
      if (enable_main_window) enable_main_window(false);
      ScopeExit release([&] {
        Guarded("TfrmMain.VODOveStart.Freigeben", [&] {
          if (!FNoForm && progress_dialog) progress_dialog->Close();
          if (terminal_progress) terminal_progress->Finish();
          generator.reset();
          if (enable_main_window) enable_main_window(true);
        });
      });
      generator->Init(user_name);
      ScopeExit finish([&] {
        Guarded("TfrmMain.VODOveStart.Beenden", [&] {
          aborted = generator->Abort();
          generator->MenuLog_Append_VODOVE(MenuLogText_StarteVerarbeitung(
              aborted ? "Abbruch der Verarbeitung" : "Ende der Verarbeitung", batch_mode));
        });
        // Where the run's lines stand in its run log, taken before Done frees the log and noted
        // after it, when the run holds no table open any more.
        std::optional<host::RunLogBlock> block;
        if (const host::RunLogFile* log = generator->LogFile(); run > 0 && log) {
          block = host::RunLogBlock{log->Path(), log->StartOffset(), log->Offset()};
        }
        Guarded("TfrmMain.VODOveStart.Done", [&] { generator->Done(user_name); });
        if (block) host::Current().History().NoteRunLog(run, *block);
        // The result, after everything the run logged, as one more line of the menu log.
        Guarded("TfrmMain.VODOveStart.Ergebnis", [&] {
          last_result_ = recorder.Result(aborted, generator->SetCount());
          last_result_->downloads = OfferedFiles(*last_result_, generator->Downloads());
          generator->MenuLog_Append_VODOVE(ResultLine(*last_result_));
        });
      });
      // Logged here, before the end of the run, so that its result counts the error.
      Guarded("TfrmMain.VODOveStart", [&] {
        generator->SetBatchMode(batch_mode);
        generator->NutzerZeitraum(von_datum, bis_datum, export_pfad);
        generator->MenuLog_Append_VODOVE(
            MenuLogText_StarteVerarbeitung("Start der Verarbeitung", batch_mode));
        generator->Verarbeiten_Start();
        generator->SetOnProgress(
            [this](TVODOveerator& sender, const std::filesystem::path& file, int32_t fc,
                   int32_t cfc, int32_t fsc, int32_t sc, const std::string& scs,
                   bool& abort) { MDEProgress(sender, file, fc, cfc, fsc, sc, scs, abort); });
        const std::string caption = "Verarbeitung " + cls.KindInfo().processing_caption;
        if (progress_dialog) {
          progress_dialog->SetCaption(caption);
          if (!FNoForm) progress_dialog->Show();
        }
        if (terminal_progress) terminal_progress->Start(caption);
        generator->Verarbeiten();
        generator->Verarbeiten_Ende();
      });
    });
  }
  if (run > 0) host::Current().History().EndRun();
  claim.reset();  // not held while the result is shown
  // A run that failed before it began (Init) has no lines in the menu log, but a result.
  if (!last_result_) last_result_ = recorder.Result(aborted, 0);
  if (summary_out) {
    std::fputs(TerminalSummary(generator_caption, *last_result_).c_str(), summary_out);
    std::fflush(summary_out);
  } else if (errors_out) {
    for (const RunNote& note : last_result_->notes) {
      if (note.level != host::LogLevel::Error) continue;
      std::fprintf(errors_out, "%s: Fehler: %s [%s]\n", generator_caption.c_str(),
                   note.text.c_str(), note.operation.c_str());
    }
    std::fflush(errors_out);
  }
  if (show_result) {
    Guarded("TfrmMain.VODOveStart.ZeigeErgebnis",
            [&] { show_result(generator_caption, *last_result_); });
  }
  return aborted;
}

void TRunControl::MDEProgress(TVODOveerator&, const std::filesystem::path& current_file,
                              int32_t file_count, int32_t cur_file_count, int32_t file_set_count,
                              int32_t set_count, const std::string& set_count_str, bool& abort) {
  Guarded("TfrmMain.MDEProgress", [&] {
    const ProgressValues v = MakeProgressValues(current_file, file_count, cur_file_count,
                                                file_set_count, set_count, set_count_str);
    if (!FNoForm && progress_dialog) {
      // A cancel the generator set itself stays set.
      abort = abort || progress_dialog->Cancelled();
      progress_dialog->SetValue("FileName", v.file_name);
      progress_dialog->SetValue("FileCount", v.file_count);
      progress_dialog->SetValue("CurFileCount", v.cur_file_count);
      progress_dialog->SetValue("SetCount", v.set_count);
      progress_dialog->SetValue("FileSetCount", v.file_set_count);
    }
    if (terminal_progress) terminal_progress->Update(v);
    if (!abort) abort = host::ProgramContext::StopRequested();
    platform::ProcessMessages(333);
  });
}

bool TRunControl::ErmittleZeitraum(const std::string& caption, TZeitraum& zeitraum) {
  return Guarded(
      "TfrmMain.ErmittleZeitraum",
      [&] {
        zeitraum = {};
        TZeitraum answer;
        if (!ask_period || !ask_period(caption, answer)) return false;
        zeitraum = answer;
        return zeitraum.von > 0 && zeitraum.bis > 0;
      },
      false);
}

int TRunControl::BatchVerarbeitung(const std::vector<std::string>& params) {
  int status = kExitRunErrors;
  Guarded("TfrmMain.BatchVerarbeitung", [&] {
    const BatchSwitches sw = ParseBatchSwitches(params);
    if (sw.minimize) terminal_progress = nullptr;
    TZeitraum zeitraum;
    if (sw.relative_period) zeitraum = PreviousMonth(today());
    // The run's outcome is the process's own error state, not what the log could take.
    const int64_t errors_before = host::ErrorState::Count();

    const TVODOveeratorClass* cls = framework::VODOveeratorClass_4_PlanerName(
        sw.generator_name, mode_ == TProgrammModus::pmImport);
    if (!cls) {
      status = kExitUsage;
      const bool import = mode_ == TProgrammModus::pmImport;
      const std::string known = GeneratorList(import);
      std::fprintf(stderr,
                   "Unbekannter Generator: %s\n%s:\n%s(datenexport --help erklärt die Schalter.)\n",
                   sw.generator_name.c_str(),
                   import ? "Bekannte Importer (mit -IMPORT)" : "Bekannte Exporter",
                   known.empty() ? "  (keine)\n" : known.c_str());
      throw std::runtime_error("Unbekannter Generator: " + sw.generator_name);
    }
    if (!host::IsValidConfigName(sw.user_name)) {
      status = kExitUsage;
      const std::string text = "Ungültiger Konfigurationsname (-L:) " + host::Quoted(sw.user_name) +
                               ": erlaubt sind 1 bis 64 Buchstaben, Ziffern, Leerzeichen, _ - .";
      std::fprintf(stderr, "%s\n", text.c_str());
      throw std::runtime_error(text);
    }
    if (sw.period_dialog) {
      if (!ask_period) {
        status = kExitUsage;
        std::fprintf(stderr, "-Z: der Zeitraum kann nur an einem Terminal erfragt werden.\n");
        return;
      }
      if (!ErmittleZeitraum(cls->KindInfo().display_caption, zeitraum)) {
        status = kExitCancelled;
        return;
      }
      FNoForm = false;
    }
    // A stop request that came before the run (a signal in the program's first moments) cancels
    // it before it starts.
    if (host::ProgramContext::StopRequested()) {
      status = kExitCancelled;
      return;
    }
    const bool aborted = VODOveStart(*cls, !sw.period_dialog, sw.user_name, zeitraum.von,
                                     zeitraum.bis, sw.export_path);
    // Entries the suite could not take during the run (locked by another process) get their
    // last chance; what stays unwritten waits for the next start and makes the run a failed one.
    const bool logged = host::Current().FlushLogs(log_wait);
    // The run's own record and the process's count of errors decide, not what the log holds.
    const bool failed = last_result_ && last_result_->status == RunStatus::kFailed;
    if (aborted) {
      status = kExitCancelled;
    } else if (refused_) {
      status = kExitUsage;
    } else {
      status =
          failed || host::ErrorState::Count() > errors_before || !logged ? kExitRunErrors : kExitOk;
    }
  });
  return status;
}

void InstallStopSignals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a pending terminal read ends; one-shot: a second signal ends the program.
  sa.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // A starter that left them blocked would otherwise keep the stop request from the program; a
  // signal that came while they were blocked arrives now, as a stop request.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
}

}  // namespace vela::shell
