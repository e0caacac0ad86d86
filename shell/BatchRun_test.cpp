/*
 * Tests the run control in two layers: pure helpers first (switch parsing, program mode,
 * interactive start, progress values, the throttled terminal line), then whole runs against a
 * temporary suite. The run tests share one fixture. Its suite registers the test generators once
 * for all tests, and its TearDown clears the program's stop request so that a stop set in one test
 * does not cancel the next. The daude address is where the tests save and check the generator's
 * configurations, and MenuTexts and ErrorLines read back what a run logged.
 */
#include "shell/BatchRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "framework/Registry.h"
#include "framework/testing/LogView.h"
#include "framework/testing/TestGenerators.h"
#include "host/OpenDefaultSuite.h"
#include "host/SuiteAdmin.h"
#include "host/testing/TempSuite.h"
#include "platform/Application.h"
#include "shell/TerminalProgress.h"
#include "shell/testing/RunLines.h"

namespace vela::shell {
namespace {

using framework::TProgrammModus;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vela::testing::ErrorLines;
using vela::testing::IsResultLine;
using vela::testing::MenuTexts;
using vela::testing::TTestGen;
using Params = std::vector<std::string>;

// The cases show the parsing rules. A later -N: or -L: wins, so eins is replaced by ZWEI. "-ZZ" is
// not -Z. -RZ skips one character (the colon here) and keeps the path's case. Switches led by a
// backslash, by no sign or by "--" are ignored, as is -IMPORT.
TEST(BatchSwitchesTest, SwitchTable) {
  struct Case {
    Params params;
    BatchSwitches expected;
  };
  const Case cases[] = {
      {{"-N:xyz"}, {.generator_name = "XYZ"}},
      {{"/n:MdeDaude", "-l:kasse1"}, {.generator_name = "MDEDAUDE", .user_name = "KASSE1"}},
      {{"-N:eins", "/N:zwei", "-L:a", "-L:b"}, {.generator_name = "ZWEI", .user_name = "B"}},
      {{"-ZZ", "-z"}, {.period_dialog = true}},
      {{"-ZZ"}, {}},
      {{"/Z"}, {.period_dialog = true}},
      {{"-RZ:/Export/Daten", "-L:Müller"},
       {.user_name = "MÜLLER", .export_path = "/Export/Daten", .relative_period = true}},
      {{"/rz"}, {.relative_period = true}},
      {{"-SI", "/si"}, {.minimize = true}},
      {{"-IMPORT", "\\N:x", "N:x", "--N:x"}, {}},
  };
  // The fields are compared one by one rather than with operator== so that a failure names the
  // field that differs.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    BatchSwitches s = ParseBatchSwitches(c.params);
    EXPECT_EQ(s.generator_name, c.expected.generator_name);
    EXPECT_EQ(s.user_name, c.expected.user_name);
    EXPECT_EQ(s.export_path, c.expected.export_path);
    EXPECT_EQ(s.period_dialog, c.expected.period_dialog);
    EXPECT_EQ(s.minimize, c.expected.minimize);
    EXPECT_EQ(s.relative_period, c.expected.relative_period);
  }
}

// "+IMPORTx" is an interactive start because its characters 2 to 7 read IMPORT, yet its mode stays
// export because '+' does not introduce the IMPORT switch. "-IMPORTE" is not that switch either.
TEST(BatchSwitchesTest, ModeAndInteractiveStart) {
  struct Case {
    Params params;
    TProgrammModus mode;
    bool interactive;
  };
  const Case cases[] = {
      {{}, TProgrammModus::pmExport, true},
      {{"/import"}, TProgrammModus::pmImport, true},
      {{"\\Import"}, TProgrammModus::pmImport, true},
      {{"-IMPORT", "-N:BILDIMPORT"}, TProgrammModus::pmImport, false},
      {{"-N:xyz"}, TProgrammModus::pmExport, false},
      {{"+IMPORTx"}, TProgrammModus::pmExport, true},  // characters 2 to 7 decide
      {{"-IMPORTE", "-N:x"}, TProgrammModus::pmExport, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.params));
    EXPECT_EQ(ProgrammModusOf(c.params), c.mode);
    EXPECT_EQ(IsInteractiveStart(c.params), c.interactive);
  }
}

// A set-count text that is empty or only blanks falls back to the number (17). Any other text is
// shown as given, and the terminal line shows only the file's name, not its folder.
TEST(ProgressValuesTest, BlankSetCountTextShowsTheNumber) {
  EXPECT_EQ(MakeProgressValues("a.mde", 3, 1, 17, 40, "   ").file_set_count, "17");
  EXPECT_EQ(MakeProgressValues("a.mde", 3, 1, 17, 40, "").file_set_count, "17");
  EXPECT_EQ(MakeProgressValues("a.mde", 3, 1, 17, 40, " 5 von 9").file_set_count, " 5 von 9");
  ProgressValues v = MakeProgressValues("/x/a.mde", 3, 1, 17, 40, "");
  EXPECT_EQ(TerminalProgress::Line("Verarbeitung X", v),
            "Verarbeitung X | a.mde | Datei 1/3 | Sätze 17 | gesamt 40");
}

// With a throttle of one hour, neither update is drawn while it runs. Start draws the caption, and
// Finish draws the last values (Sätze 2, not 1) and ends the line with a newline. Each draw
// returns to the line start and erases it first.
TEST(TerminalProgressTest, ThrottlesAndDrawsTheLastValuesAtTheEnd) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  TerminalProgress line(out, std::chrono::hours(1));
  line.Start("Lauf");
  line.Update(MakeProgressValues("f", 1, 1, 1, 1, ""));
  line.Update(MakeProgressValues("f", 1, 1, 2, 2, ""));
  line.Finish();
  std::rewind(out);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  EXPECT_EQ(text, "\r\033[KLauf\r\033[KLauf | f | Datei 1/1 | Sätze 2 | gesamt 2\n");
}

class RunControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vela::testing::RegisterTestGenerators(); }
  void TearDown() override { host::ProgramContext::ClearStopRequest(); }
  vela::testing::TempSuite suite;
  host::Host& h = suite.host();
  const host::StoreAddress daude{"VELA", "MDEDAUDE", "VODOVE"};
};

// Records what the run control sets, so a test can inspect it afterwards. Setting cancel in
// advance stands for a user who already pressed the button.
class FakeProgressDialog : public TProgressDialog {
 public:
  void SetCaption(const std::string& c) override { caption = c; }
  void Show() override { shown = true; }
  void Close() override { closed = true; }
  void SetValue(std::string_view name, const std::string& v) override {
    values[std::string(name)] = v;
  }
  bool Cancelled() const override { return cancel; }
  std::string caption;
  bool shown = false, closed = false, cancel = false;
  std::map<std::string, std::string> values;
};

// Parameter count 0 makes this an interactive run. The main window is disabled for the run and
// enabled after it, in that order. The result line follows the end line, and false means the
// generator's cancel flag was not set.
TEST_F(RunControlTest, InteractiveRunShowsDialogLogsAndSavesTheDefault) {
  TRunControl rc(TProgrammModus::pmExport, 0);
  FakeProgressDialog dialog;
  rc.progress_dialog = &dialog;
  std::vector<bool> window;
  rc.enable_main_window = [&](bool on) { window.push_back(on); };
  EXPECT_FALSE(rc.VODOveStart(TTestGen::Class(), false, "", 0, 0, ""));
  EXPECT_EQ(dialog.caption, "Verarbeitung Daude-MDE-Stammdaten");
  EXPECT_TRUE(dialog.shown);
  EXPECT_TRUE(dialog.closed);
  EXPECT_EQ(dialog.values["SetCount"], "3");
  EXPECT_EQ(dialog.values["FileSetCount"], "3");
  EXPECT_THAT(window, ElementsAre(false, true));
  EXPECT_THAT(MenuTexts(h), ElementsAre("Start der Verarbeitung (Batchbetrieb: False)",
                                        "Ende der Verarbeitung (Batchbetrieb: False)",
                                        IsResultLine("fertig", 0, 3)));
  EXPECT_TRUE(h.Configs().Exists(daude, ""));  // an interactive run saves the default
  EXPECT_THAT(ErrorLines(h), IsEmpty());
}

// ANZAHL=100 makes the run long enough that the already-cancelled dialog stops it at the first
// progress report. Cancellation yields status kCancelled, the Abbruch line instead of the end
// line, and a return of true.
TEST_F(RunControlTest, DialogCancelEndsTheRunAndRemovesItsOutput) {
  h.Configs().Save(daude, "", {"ANZAHL=100"});
  TRunControl rc(TProgrammModus::pmExport, 1);
  FakeProgressDialog dialog;
  dialog.cancel = true;
  rc.progress_dialog = &dialog;
  EXPECT_TRUE(rc.VODOveStart(TTestGen::Class(), false, "", 0, 0, ""));
  EXPECT_EQ(dialog.values["SetCount"], "1");  // stopped at its first record
  EXPECT_FALSE(std::filesystem::exists(h.FileSys().Folder("MDEData") / "testgen.txt"));
  EXPECT_THAT(MenuTexts(h), ElementsAre("Start der Verarbeitung (Batchbetrieb: False)",
                                        "Abbruch der Verarbeitung (Batchbetrieb: False)",
                                        IsResultLine("abgebrochen", 0, 1)));
  EXPECT_EQ(rc.LastResult()->status, RunStatus::kCancelled);
}

// A cancel that is already set is never cleared. An unset one stays unset until the dialog or the
// stop request sets it.
TEST_F(RunControlTest, ProgressKeepsACancelAndReadsTheStopRequest) {
  TRunControl rc(TProgrammModus::pmExport, 1);  // dialog shown and read
  FakeProgressDialog dialog;
  rc.progress_dialog = &dialog;
  TTestGen g;
  bool abort = true;  // set by the generator itself
  rc.MDEProgress(g, "", 0, 0, 0, 0, "", abort);
  EXPECT_TRUE(abort);
  abort = false;
  rc.MDEProgress(g, "", 0, 0, 0, 0, "", abort);
  EXPECT_FALSE(abort);
  host::ProgramContext::RequestStop();
  rc.MDEProgress(g, "", 0, 0, 0, 0, "", abort);
  EXPECT_TRUE(abort);

  // The stop request from above is still pending here, because only TearDown clears it. That is
  // why abort comes back true even though no dialog is read.
  TRunControl batch(TProgrammModus::pmExport, 2);  // no dialog in an unattended run
  batch.progress_dialog = &dialog;
  dialog.values.clear();
  abort = false;
  batch.MDEProgress(g, "x", 1, 1, 1, 1, "", abort);
  EXPECT_TRUE(dialog.values.empty());
  EXPECT_TRUE(abort);
}

// Three outcomes of -Z. A cancelled question gives status 3 and logs nothing; the caption it gets
// is the generator's display name. Without an ask_period function there is no way to ask, which
// counts as unusable switches (status 2). A given period runs with the dialog allowed and status
// 0.
TEST_F(RunControlTest, PeriodQuestionDecidesWhetherAndHowTheRunHappens) {
  h.Configs().Save(daude, "KASSE", {"ANZAHL=2"});
  TRunControl cancelled(TProgrammModus::pmExport, 2);
  std::string asked_caption;
  cancelled.ask_period = [&](const std::string& caption, TZeitraum&) {
    asked_caption = caption;
    return false;
  };
  EXPECT_EQ(cancelled.BatchVerarbeitung({"-N:mdedaude", "-Z"}), kExitCancelled);
  EXPECT_EQ(asked_caption, "MDE Daude");
  EXPECT_THAT(MenuTexts(h), IsEmpty());
  EXPECT_THAT(ErrorLines(h), IsEmpty());

  TRunControl no_terminal(TProgrammModus::pmExport, 2);
  EXPECT_EQ(no_terminal.BatchVerarbeitung({"-N:mdedaude", "-Z"}), kExitUsage);
  EXPECT_THAT(MenuTexts(h), IsEmpty());

  TRunControl given(TProgrammModus::pmExport, 3);
  given.ask_period = [](const std::string&, TZeitraum& z) {
    z = *ParsePeriod("01.01.2025-31.01.2025");
    return true;
  };
  EXPECT_EQ(given.BatchVerarbeitung({"-N:mdedaude", "-Z", "-L:kasse"}), kExitOk);
  EXPECT_FALSE(given.FNoForm);
  // Run as not unattended: the user's configuration is written back.
  EXPECT_EQ(h.Configs().Load(daude, "KASSE")->size(), 4u);
  EXPECT_THAT(MenuTexts(h), ElementsAre("Start der Verarbeitung (Batchbetrieb: False)",
                                        "Ende der Verarbeitung (Batchbetrieb: False)",
                                        IsResultLine("fertig", 0, 2)));
}

// The error entry logged before the run does not count. Only an Error-level entry added during the
// run turns the status into 1, and Trace, Info and Warning leave it at 0.
TEST_F(RunControlTest, ExitStatusCountsOnlyErrorEntriesOfTheRun) {
  h.Errors().Add(host::LogLevel::Error, "Vorher", "", "an error before the run");
  struct Case {
    host::LogLevel level;
    int status;
  };
  for (const Case c :
       {Case{host::LogLevel::Trace, kExitOk}, Case{host::LogLevel::Info, kExitOk},
        Case{host::LogLevel::Warning, kExitOk}, Case{host::LogLevel::Error, kExitRunErrors}}) {
    SCOPED_TRACE(static_cast<int>(c.level));
    // The run's message processing logs an entry of the level, as a generator's step would.
    platform::MessageHook previous =
        platform::SetMessageHook([&] { h.Errors().Add(c.level, "Lauf", "", "entry of the run"); });
    TRunControl control(TProgrammModus::pmExport, 1);
    EXPECT_EQ(control.BatchVerarbeitung({"-N:mdedaude"}), c.status);
    // The previous hook is restored after each case so that the next case does not log through
    // this one's level.
    platform::SetMessageHook(std::move(previous));
  }
}

TEST_F(RunControlTest, AFolderChangedMeanwhileTakesEffectAtTheNextRun) {
  TRunControl rc(TProgrammModus::pmExport, 2);
  rc.VODOveStart(TTestGen::Class(), true, "", 0, 0, "");
  EXPECT_TRUE(std::filesystem::exists(suite.home() / "MDEData" / "testgen.txt"));
  // The administration (another program on the same suite) moves the folder.
  const std::filesystem::path moved = suite.dir() / "woanders";
  {
    // A separate handle to the same suite writes the new folder row and commits it. The run
    // control's own host learns of the change only at its next run.
    auto admin = host::OpenDefaultSuite(suite.home());
    auto w = admin->Admin().BeginWrite();
    w->Family("folders", {"name", "kind", "path"}).Write({"MDEData", 17, moved.string()});
    w->Commit();
  }
  rc.VODOveStart(TTestGen::Class(), true, "", 0, 0, "");
  EXPECT_TRUE(std::filesystem::exists(moved / "testgen.txt"));
  EXPECT_EQ(h.FileSys().Folder("MDEData"), moved);
}

// A -L: name outside the rule of names runs nothing: status 2 and one error entry that shows the
// name escaped. Names of the rule, upper-cased as the store keeps them, run.
TEST_F(RunControlTest, ConfigurationNameOutsideTheRuleRunsNothing) {
  // Each refused name must add exactly one error entry, so the count grows by one per case. The
  // names cover a slash, a terminal escape, a line break, a byte that is not valid text, an
  // asterisk and a 65-character name.
  size_t entries = 0;
  for (const char* name : {"a/b", "x\x1b[2Jy", "zeile\r\nzwei", "\xff", "A*",
                           "12345678901234567890123456789012345678901234567890123456789012345"}) {
    SCOPED_TRACE(name);
    TRunControl control(TProgrammModus::pmExport, 2);
    EXPECT_EQ(control.BatchVerarbeitung({"-N:mdedaude", std::string("-L:") + name}), kExitUsage);
    EXPECT_THAT(MenuTexts(h), IsEmpty());
    const auto lines = ErrorLines(h);
    ASSERT_EQ(lines.size(), ++entries);
    EXPECT_THAT(lines.back(),
                HasSubstr("TfrmMain.BatchVerarbeitung: Ungültiger Konfigurationsname (-L:)"));
    // The escape, carriage return and line feed of the refused names must not appear raw in the
    // logged line.
    EXPECT_EQ(lines.back().find_first_of("\x1b\r\n"), std::string::npos);
  }
  // The lower-case -L: name, umlauts included, is upper-cased to match this saved configuration,
  // so the run proceeds and logs no error entry.
  h.Configs().Save(daude, "MÜLLER 01.X_Y-Z", {"ANZAHL=2"});
  TRunControl control(TProgrammModus::pmExport, 2);
  EXPECT_EQ(control.BatchVerarbeitung({"-N:mdedaude", "-L:müller 01.x_y-z"}), kExitOk);
  EXPECT_EQ(ErrorLines(h).size(), entries);
  EXPECT_EQ(MenuTexts(h).size(), 3u);  // start, end and result
}

// The export kind and type come from the program context, and a value of 0 leaves that part out of
// the line. Kind 2 reads Differenzexport and 1 Vollexport, type 2 Belege and 1 Artikel, and when
// both are set the kind comes first.
TEST_F(RunControlTest, StartLineNamesTheExportKindAndTypeOfAScheduledRun) {
  struct Case {
    int kind, type;
    const char* line;
  };
  for (const Case& c :
       {Case{2, 0,
             "Start der Verarbeitung (Batchbetrieb: True, Art des Datenexports: "
             "Differenzexport)"},
        Case{0, 2, "Start der Verarbeitung (Batchbetrieb: True, Typ des Datenexports: Belege)"},
        Case{1, 1,
             "Start der Verarbeitung (Batchbetrieb: True, Art des Datenexports: Vollexport, "
             "Typ des Datenexports: Artikel)"},
        Case{0, 0, "Start der Verarbeitung (Batchbetrieb: True)"}}) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.type));
    host::ProgramContextData data = h.Context().Data();
    data.batch_export_kind = c.kind;
    data.batch_export_type = c.type;
    // The context is replaced as a whole with the changed data, because the line is built from
    // what the context holds at that moment.
    h.Context() = host::ProgramContext(data);
    EXPECT_EQ(MenuLogText_StarteVerarbeitung("Start der Verarbeitung", true), c.line);
    // Not scheduled: neither.
    EXPECT_EQ(MenuLogText_StarteVerarbeitung("Ende der Verarbeitung", false),
              "Ende der Verarbeitung (Batchbetrieb: False)");
  }
}

}  // namespace
}  // namespace vela::shell
