/*
 * Exercises the toolkit through a probe form with controls under a panel and a tray icon attached
 * straight to the form. Most tests script the user with FormDriver: a Then step runs when the loop
 * is out of messages and its idle event has run, as the idle test's trace shows. The clicks, keys
 * and changes a step sends are queued as display messages and pass the same lookups and input
 * checks as real ones. A step that opens a modal form makes the next step run inside that nested
 * loop. Other tests deliver what Send queued by calling ProcessPending, without a loop.
 */
#include "platform/Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/testing/FormDriver.h"

namespace vela::platform {
namespace {

using testing::FormDriver;

// The tray icon's parent is the form, not the panel, so hiding the panel leaves it visible.
class TfrmProbe : public TForm {
 public:
  TfrmProbe() : TForm("frmProbe", "Probe") {
    btnZaehlen.OnClick = [this] { ++clicks; };
    // MessageDlg runs a nested modal loop inside this click handler, so dialog_result is set only
    // after the dialog closes.
    btnDialog.OnClick = [this] {
      dialog_result = MessageDlg("Frage", "Weiter?", TMsgDlgType::mtConfirmation);
    };
    tray.OnClick = [this] { ++tray_clicks; };
  }
  TPanel spnlHintergrund{this, "spnlHintergrund"};
  TButton btnZaehlen{&spnlHintergrund, "btnZaehlen", "Zählen"};
  TButton btnDialog{&spnlHintergrund, "btnDialog", "Dialog"};
  TCheckListBox clb{&spnlHintergrund, "clb"};
  TMemo memo{&spnlHintergrund, "memo"};
  TEdit edt{&spnlHintergrund, "edt"};
  TCheckRowList rows{&spnlHintergrund, "rows"};
  TTrayIcon tray{this, "tray"};
  int clicks = 0;
  int tray_clicks = 0;
  TModalResult dialog_result = TModalResult::mrNone;
};

TEST(FormsTest, ModalDialogBlocksTheFormsBelowUntilItCloses) {
  TApplication app;
  TfrmProbe f;
  f.Show();
  FormDriver d(app);
  d.Then([&] { d.Click(f, "btnDialog"); })
      .Then([&] {
        // This step already runs inside the dialog's loop.
        ASSERT_EQ(app.ModalDepth(), 1);
        TForm* box = app.TopForm();
        ASSERT_NE(box, &f);
        d.Click(f, "btnZaehlen");  // below the modal dialog: ignored
        // The three clicks are queued together. The first is refused by Accepts; after the
        // "btnNein" click sets the result, the dialog's loop ends before taking the next message,
        // so the last click is left for the form's own loop and counts.
        d.Click(*box, "btnNein");
        d.Click(f, "btnZaehlen");  // the dialog is gone by now
      })
      .Run();
  EXPECT_EQ(f.dialog_result, TModalResult::mrNo);
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(app.TopForm(), &f);
}

TEST(FormsTest, DisabledControlsAndFormsTakeNoInputButTheTrayIconDoes) {
  TApplication app;
  TfrmProbe f;
  f.Show();
  FormDriver d(app);
  // Each step blocks one path in turn: the disabled button, an invisible parent panel, and the
  // disabled form, where only the tray icon passes because an outside control only needs to be
  // visible. In the last step the click counts and an unknown control name is dropped.
  d.Then([&] {
     f.btnZaehlen.SetEnabled(false);
     d.Click(f, "btnZaehlen");
   })
      .Then([&] {
        f.btnZaehlen.SetEnabled(true);
        f.spnlHintergrund.SetVisible(false);
        d.Click(f, "btnZaehlen");
      })
      .Then([&] {
        f.spnlHintergrund.SetVisible(true);
        f.SetEnabled(false);
        d.Click(f, "btnZaehlen");
        d.Click(f, "tray");
      })
      .Then([&] {
        f.SetEnabled(true);
        d.Click(f, "btnZaehlen");
        d.Click(f, "gibtsnicht");
      })
      .Run();
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(f.tray_clicks, 1);
}

TEST(FormsTest, IdleRunsOnceEachTimeTheQueueEmpties) {
  TApplication app;
  TfrmProbe f;
  f.Show();
  std::vector<std::string> seen;
  app.OnIdle = [&] { seen.push_back("idle"); };
  f.btnZaehlen.OnClick = [&] { seen.push_back("click"); };
  FormDriver d(app);
  d.Then([&] {
     d.Click(f, "btnZaehlen");
     d.Click(f, "btnZaehlen");
   })
      .Then([&] { app.PostTask([&] { seen.push_back("task"); }); })
      .Run();
  // Idle runs before the first step; the two clicks are delivered back to back with no idle
  // between them, then idle runs after them and again after the task.
  EXPECT_EQ(seen, (std::vector<std::string>{"idle", "click", "click", "idle", "task", "idle"}));
}

TEST(FormsTest, LongWorkHandlesPendingMessagesThroughTheHook) {
  TApplication app;
  TfrmProbe f;
  f.Show();
  FormDriver d(app);
  d.Click(f, "btnZaehlen");
  // ProcessMessages reaches ProcessPending through the hook that TApplication's constructor
  // installed; neither Run nor a modal loop is involved.
  ProcessMessages(0);
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(app.ModalDepth(), 0);
}

TEST(FormsTest, TerminateEndsANestedModalLoopWithCancel) {
  TApplication app;
  TfrmProbe f;
  f.Show();
  FormDriver d(app);
  // Terminate makes the dialog's HandleMessage return false; its loop ends with mrNone, which
  // ShowModal turns into mrCancel. The flag stays set, so later calls return false too.
  d.Then([&] { d.Click(f, "btnDialog"); }).Then([&] { app.Terminate(); }).Run();
  EXPECT_EQ(f.dialog_result, TModalResult::mrCancel);
  EXPECT_FALSE(app.HandleMessage());
}

TEST(FormsTest, EscapeClicksTheCancelButtonOrCancelsAModalForm) {
  TApplication app;
  TModalResult plain = TModalResult::mrNone, with_cancel = TModalResult::mrNone;
  TForm bare("frmBare", "Ohne Knöpfe");
  TMessageForm box("Hinweis", "Text", TMsgDlgType::mtConfirmation);
  FormDriver d(app);
  // ShowModal is started from a posted task so it runs inside the driver's loop, and the next step
  // runs inside the modal loop.
  d.Then([&] { app.PostTask([&] { plain = bare.ShowModal(); }); })
      .Then([&] { d.Key(bare, "Escape"); })
      .Then([&] { app.PostTask([&] { with_cancel = box.ShowModal(); }); })
      .Then([&] { d.Key(box, "Escape"); })
      .Run();
  // The bare form has no buttons, so Escape falls through to the modal cancel; the message box has
  // a cancel button, whose click yields mrNo.
  EXPECT_EQ(plain, TModalResult::mrCancel);
  EXPECT_EQ(with_cancel, TModalResult::mrNo);  // the cancel button of a question is "Nein"
}

TEST(FormsTest, DisplayValuesOfTheWrongShapeChangeNothing) {
  TApplication app;
  TfrmProbe f;
  f.clb.AddItem("eins");
  f.clb.AddItem("zwei");
  f.Show();
  int checks = 0;
  f.clb.OnClickCheck = [&] { ++checks; };
  struct Case {
    const char* event;
    Json value;
  };
  // Each value misses the shape the list accepts: an index past the two items, below zero or given
  // as a string, a non-bool checked flag, a non-object value, a selection out of range or not an
  // integer, and a double click with no value.
  const Case bad[] = {
      {"check", Json{{"index", 2}, {"checked", true}}},
      {"check", Json{{"index", -1}, {"checked", true}}},
      {"check", Json{{"index", "0"}, {"checked", true}}},
      {"check", Json{{"index", 0}, {"checked", 1}}},
      {"check", true},
      {"select", 7},
      {"select", 1.5},
      {"dblclick", Json()},
  };
  FormDriver d(app);
  for (const Case& c : bad) {
    SCOPED_TRACE(std::string(c.event) + " " + c.value.dump());
    d.Send(f, "clb", c.event, c.value);
    app.ProcessPending();
    EXPECT_FALSE(f.clb.Checked(0));
    EXPECT_FALSE(f.clb.Checked(1));
    EXPECT_EQ(f.clb.ItemIndex(), -1);
  }
  EXPECT_EQ(checks, 0);
  // A valid check both ticks the item and selects it, raising OnClickCheck once.
  d.Send(f, "clb", "check", Json{{"index", 1}, {"checked", true}});
  app.ProcessPending();
  EXPECT_TRUE(f.clb.Checked(1));
  EXPECT_EQ(f.clb.ItemIndex(), 1);
  EXPECT_EQ(checks, 1);
}

TEST(FormsTest, EditReportsLeavingWithItsLastTextOnlyWhenAsked) {
  TApplication app;
  TfrmProbe f;
  f.Show();
  Json state;
  f.edt.Serialize(state);
  // Without an OnExit handler the edit's state has no "exit" key.
  EXPECT_FALSE(state.contains("exit"));
  std::vector<std::string> seen;
  f.edt.OnChange = [&] { seen.push_back("change " + f.edt.Text()); };
  f.edt.OnExit = [&] { seen.push_back("exit " + f.edt.Text()); };
  f.edt.Serialize(state);
  EXPECT_EQ(state["exit"], true);
  FormDriver d(app);
  d.Change(f, "edt", "15");
  d.Send(f, "edt", "exit", "15");   // the text the display already sent: no second change
  d.Send(f, "edt", "exit", "150");  // a text typed after the last change arrives with the exit
  d.Send(f, "edt", "exit", 7);      // a value of the wrong shape only reports the exit
  app.ProcessPending();
  // The last exit still reports "150" because the value 7 does not change the text.
  EXPECT_EQ(seen, (std::vector<std::string>{"change 15", "exit 15", "change 150", "exit 150",
                                            "exit 150"}));
}

TEST(FormsTest, RowListTakesChecksAndChoicesOfItsRows) {
  TApplication app;
  TfrmProbe f;
  f.rows.SetChoices({"Text", "RTF", "HTML"});
  f.rows.AddRow("Artikelbemerkung", true, 0);
  f.rows.AddRow("Kennung", false);
  f.Show();
  std::vector<std::string> seen;
  f.rows.OnCheck = [&](size_t r) { seen.push_back("check " + std::to_string(r)); };
  f.rows.OnChoose = [&](size_t r) { seen.push_back("choose " + std::to_string(r)); };
  struct Case {
    const char* event;
    Json value;
  };
  // The invalid cases: a row index past the two rows, a non-bool check, choices 3 and -1 outside
  // the three choices, a choice for the row added without one, and a non-object value.
  const Case bad[] = {
      {"check", Json{{"index", 2}, {"checked", true}}},
      {"check", Json{{"index", 0}, {"checked", "J"}}},
      {"choose", Json{{"index", 0}, {"choice", 3}}},
      {"choose", Json{{"index", 0}, {"choice", -1}}},
      {"choose", Json{{"index", 1}, {"choice", 0}}},  // a row without a choice
      {"choose", 1},
  };
  FormDriver d(app);
  for (const Case& c : bad) d.Send(f, "rows", c.event, c.value);
  app.ProcessPending();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(f.rows.At(0).choice, 0);
  // A row added without a choice holds -1, and its serialised state omits "choice".
  EXPECT_EQ(f.rows.At(1).choice, -1);
  d.Send(f, "rows", "check", Json{{"index", 1}, {"checked", true}});
  d.Send(f, "rows", "choose", Json{{"index", 0}, {"choice", 2}});
  app.ProcessPending();
  EXPECT_EQ(seen, (std::vector<std::string>{"check 1", "choose 0"}));
  EXPECT_TRUE(f.rows.At(1).checked);
  EXPECT_EQ(f.rows.At(0).choice, 2);
  Json state;
  f.rows.Serialize(state);
  EXPECT_EQ(state["kind"], "rowlist");
  EXPECT_EQ(state["rows"][0]["choice"], 2);
  EXPECT_FALSE(state["rows"][1].contains("choice"));
  EXPECT_EQ(state["choices"][2], "HTML");
  // A disabled list takes nothing.
  f.rows.SetEnabled(false);
  // Refused by Accepts, since the disabled list is not EffectivelyEnabled.
  d.Send(f, "rows", "check", Json{{"index", 0}, {"checked", true}});
  app.ProcessPending();
  EXPECT_FALSE(f.rows.At(0).checked);
}

TEST(FormsTest, MemoLinesRoundTrip) {
  TApplication app;
  TfrmProbe f;
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // Lines split on CRLF and LF; a final line break adds no empty line, while an empty line between
  // two others and an empty value after "=" are kept. SetLines must give the same list back.
  const Case cases[] = {
      {"", {}},
      {"A=1", {"A=1"}},
      {"A=1\r\nB=2\n", {"A=1", "B=2"}},
      {"A=1\n\nB=", {"A=1", "", "B="}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    f.memo.SetText(c.text);
    EXPECT_EQ(f.memo.Lines(), c.lines);
    f.memo.SetLines(c.lines);
    EXPECT_EQ(f.memo.Lines(), c.lines);
  }
}

TEST(FormsTest, ScreenStateCarriesTheOpenFormsAndMovesOnlyOnChange) {
  TApplication app;
  TfrmProbe f;
  // The first publication, with no form shown, gives the baseline; showing the form changes the
  // JSON and so the version, while a repeat Publish with nothing changed keeps it.
  app.Publish();
  const int64_t empty = app.Screen().Version();
  f.Show();
  app.Publish();
  const int64_t shown = app.Screen().Version();
  EXPECT_GT(shown, empty);
  app.Publish();
  EXPECT_EQ(app.Screen().Version(), shown);

  // With since 0 and a zero timeout, WaitNewer returns at once because the version is already
  // above 0.
  const auto [version, text] = app.Screen().WaitNewer(0, std::chrono::milliseconds(0));
  EXPECT_EQ(version, shown);
  const Json state = Json::parse(text);
  ASSERT_EQ(state["forms"].size(), 1u);
  EXPECT_EQ(state["forms"][0]["id"], f.Id());
  EXPECT_EQ(state["forms"][0]["caption"], "Probe");
  // The form's first child is the panel, whose first child is btnZaehlen; the tray icon comes
  // after the panel.
  EXPECT_EQ(state["forms"][0]["children"][0]["children"][0]["name"], "btnZaehlen");
}

TEST(FormsTest, MessagesPostedFromAnotherThreadWakeTheLoop) {
  TApplication app;
  TfrmProbe f;
  f.Show();
  // The handler ends the loop itself; without Terminate, Run would keep waiting.
  f.btnZaehlen.OnClick = [&] {
    ++f.clicks;
    app.Terminate();
  };
  std::thread poster([&, id = f.Id()] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Post takes the queue lock and notifies, so this thread may call it and it wakes the loop
    // waiting in Run.
    app.Post({id, "btnZaehlen", "click", {}});
  });
  app.Run();
  poster.join();
  EXPECT_EQ(f.clicks, 1);
}

TEST(FormsTest, ProgressFormShowsLabelledValuesAndABarOfTheFiles) {
  TApplication app;
  TProgressForm p;
  p.Show();
  // The run's value names map to labelled rows: FileName to "Datei", FileCount with CurFileCount
  // to "Dateien" as "2 von 6", FileSetCount to "Sätze in der Datei", and SetCount to "Sätze
  // gesamt", keeping its last value. A name without a fixed row, such as "Gruppe", gets a row
  // labelled with the name itself.
  p.SetValue("FileName", "/suite/MDEData/artstamm.mde");
  p.SetValue("FileCount", "6");
  p.SetValue("CurFileCount", "2");
  p.SetValue("FileSetCount", "40");
  p.SetValue("SetCount", "1");
  p.SetValue("SetCount", "140");
  p.SetValue("Gruppe", "Schuhe");
  EXPECT_EQ(p.Value("SetCount"), "140");
  // Labels, not the run control's names; one row per label.
  std::vector<std::string> labels;
  for (int row = 0; row < p.grdWerte.RowCount(); ++row) labels.push_back(p.grdWerte.Cell(0, row));
  EXPECT_EQ(labels, (std::vector<std::string>{"Datei", "Dateien", "Sätze in der Datei",
                                              "Sätze gesamt", "Laufzeit", "Gruppe"}));
  EXPECT_EQ(p.Shown("Datei"), "/suite/MDEData/artstamm.mde");
  EXPECT_EQ(p.Shown("Dateien"), "2 von 6");
  EXPECT_EQ(p.Shown("Sätze in der Datei"), "40");
  EXPECT_EQ(p.Shown("Sätze gesamt"), "140");
  EXPECT_EQ(p.Shown("Laufzeit"), "0:00");
  EXPECT_EQ(p.Shown("Gruppe"), "Schuhe");
  EXPECT_TRUE(p.pbDateien.Visible());
  EXPECT_EQ(p.pbDateien.Position(), 2);
  EXPECT_EQ(p.pbDateien.Max(), 6);

  // A new run starts empty: no bar until the number of files is known.
  p.Start();
  EXPECT_EQ(p.Shown("Datei"), "");
  EXPECT_EQ(p.Shown("Dateien"), "");
  EXPECT_EQ(p.Shown("Gruppe"), "");
  // Start drops the extra "Gruppe" row and empties the five fixed rows; with only CurFileCount
  // known, the files show as the bare count and the bar stays hidden.
  EXPECT_EQ(p.grdWerte.RowCount(), 5);
  EXPECT_FALSE(p.pbDateien.Visible());
  p.SetValue("CurFileCount", "1");
  EXPECT_EQ(p.Shown("Dateien"), "1");
  EXPECT_FALSE(p.pbDateien.Visible());
}

TEST(FormsTest, ProgressFormIsCancelledByItsButtonItsCloseBoxAndEscape) {
  TApplication app;
  TProgressForm p;
  p.Show();
  FormDriver d(app);
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"button", [&] { d.Click(p, "btnAbbrechen"); }},
      {"close box", [&] { d.Send(p, "", "close"); }},
      {"Escape", [&] { d.Key(p, "Escape"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Start clears the cancel flag left by the previous case, so each way is checked on its own.
    p.Start();
    EXPECT_FALSE(p.Cancelled());
    c.act();
    app.ProcessPending();
    EXPECT_TRUE(p.Cancelled());
    // The dialog stays until the run has seen the cancel.
    EXPECT_TRUE(p.Showing());
  }
}

TEST(FormsTest, ElapsedTimesReadAsMinutesAndHours) {
  using std::chrono::milliseconds;
  // 7999 ms truncates to 7 s; 750 000 ms is 12 min 30 s; 3 723 000 ms is 1 h 2 min 3 s, where
  // hours appear and minutes get two digits; a negative time shows as zero.
  EXPECT_EQ(FormatElapsed(milliseconds(0)), "0:00");
  EXPECT_EQ(FormatElapsed(milliseconds(7999)), "0:07");
  EXPECT_EQ(FormatElapsed(milliseconds(750'000)), "12:30");
  EXPECT_EQ(FormatElapsed(milliseconds(3'723'000)), "1:02:03");
  EXPECT_EQ(FormatElapsed(milliseconds(-5)), "0:00");
}

TEST(FormsTest, PeriodFormRefusesMissingOrReversedDates) {
  TApplication app;
  TPeriodForm p;
  TModalResult result = TModalResult::mrNone;
  FormDriver d(app);
  // OK with only the start date set keeps the form on top. An end date before the start keeps it
  // too, and a text that is not a date leaves the start field unchanged. Only an end date after
  // the start lets OK return mrOk.
  d.Then([&] { app.PostTask([&] { result = p.ShowModal(); }); })
      .Then([&] {
        d.Change(p, "edVon", "2024-03-01");
        d.Click(p, "btnOk");
      })
      .Then([&] {
        EXPECT_EQ(app.TopForm(), &p);
        d.Change(p, "edBis", "2024-02-01");
        d.Change(p, "edVon", "keindatum");  // not what a date input sends: ignored
        d.Click(p, "btnOk");
      })
      .Then([&] {
        EXPECT_EQ(app.TopForm(), &p);
        EXPECT_EQ(p.edVon.Text(), "2024-03-01");
        d.Change(p, "edBis", "2024-03-31");
        d.Click(p, "btnOk");
      })
      .Run();
  EXPECT_EQ(result, TModalResult::mrOk);
}

}  // namespace
}  // namespace vela::platform
