/*
 * Starts the interactive mode. It opens the suite for work, makes it the current host, then sets
 * up the application, message boxes, main window and browser display, prints the display address
 * and runs the message loop. Each failure before the loop prints to stderr and returns
 * kExitRunErrors.
 */
#include "shell/Interactive.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "host/OpenDefaultSuite.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "shell/BatchRun.h"
#include "shell/DisplayModule.h"
#include "shell/MainForm.h"
#include "shell/Program.h"

namespace vela::shell {

namespace {

platform::TMsgDlgType DialogTypeOf(const std::string& level) {
  if (level == "error") return platform::TMsgDlgType::mtError;
  if (level == "warning") return platform::TMsgDlgType::mtWarning;
  return platform::TMsgDlgType::mtInformation;
}

}  // namespace

MessageBoxDisplay::MessageBoxDisplay(host::Messages& msgs) : msgs_(msgs) {
  // While this object lives, each message the suite shows becomes a dialog whose type follows the
  // message level. The destructor removes the display again.
  msgs_.SetDisplay([](const host::ShownMessage& m) {
    platform::MessageDlg(m.caption, m.text, DialogTypeOf(m.level));
  });
}

MessageBoxDisplay::~MessageBoxDisplay() {
  msgs_.SetDisplay(nullptr);
}

int RunInteractive(const std::vector<std::string>& params) {
  std::string why;
  std::unique_ptr<host::Host> suite =
      OpenRunnerSuite(host::SuiteHome(), host::SuiteUse::kWork, why);
  if (!suite) {
    std::fprintf(stderr, "datenexport: %s\n", why.c_str());
    return kExitRunErrors;
  }
  host::HostScope scope(*suite);
  suite->Context().SetBatchMode(false);
  InstallStopSignals();

  platform::TApplication app;
  MessageBoxDisplay messages(suite->Msgs());
  // Built after app, because the main window's constructor installs the application's idle
  // handler.
  TfrmMain main(params);

  std::unique_ptr<DisplayModule> loaded;
  try {
    loaded = std::make_unique<DisplayModule>(app);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "datenexport: %s\n", e.what());
    return kExitRunErrors;
  }
  DisplayModule& display = *loaded;
  std::string error;
  if (!display.Start(error)) {
    std::fprintf(stderr, "datenexport: die Anzeige startet nicht: %s\n", error.c_str());
    return kExitRunErrors;
  }
  // A stop request of the suite cancels a run (through the progress handler) and ends the
  // program once no run is going.
  app.OnTick = [&app, &main] {
    // Terminates only while the main window is enabled, which is when no run is going; during a
    // run the stop request first cancels the run.
    if (host::ProgramContext::StopRequested() && main.Enabled()) app.Terminate();
  };
  main.Show();
  std::printf("%s: %s\n", suite->Context().ProgramName().c_str(), display.Url().c_str());
  // Flushed at once so that a reader of the pipe gets the address before the loop blocks.
  std::fflush(stdout);
  app.Run();
  // The page learns that the program has ended and disables itself.
  display.Finish();
  return kExitOk;
}

}  // namespace vela::shell
