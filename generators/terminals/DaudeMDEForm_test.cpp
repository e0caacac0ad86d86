#include "generators/terminals/DaudeMDEForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <typeinfo>

#include "generators/terminals/DaudeMDEEdit.h"
#include "host/testing/TempSuite.h"
#include "platform/testing/Captions.h"
#include "platform/testing/FormDriver.h"
#include "shell/testing/GeneratorFixture.h"

namespace vela::generators {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;
using platform::testing::FormDriver;

// The settings session as the selection dialog runs it: Init, the launcher, Done.
class DaudeMDEFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vela::testing::ImportSuiteData(suite, R"({
      "goods_group_systems": [{"key": "EIGEN", "name": "Eigen", "pattern": "112233", "is_default": true},
                              {"key": "RIMKAT", "name": "RIM", "pattern": "112233"}],
      "goods_groups": [{"system_key": "EIGEN", "number": "110100", "text": "Damen Pumps"},
                       {"system_key": "EIGEN", "number": "120100", "text": "Herren Schnürschuhe"},
                       {"system_key": "EIGEN", "number": "520100", "text": "Schuhpflege"},
                       {"system_key": "RIMKAT", "number": "110199", "text": "Pumps der Verbandskategorie"}]
    })");
    suite.host().Configs().Save(
        address, "",
        {"LIEFART=1", "MERKMALNR=3", "MDEMEM=9,9 MB", "WGN0=110", "NULLBESTAND=0", "MEMINFO=1"});
    g.Init("");
  }

  // Opens the form through the launcher, runs the steps while it waits for the user, and ends
  // the session, which saves what OK took over.
  void Session(const std::vector<std::function<void()>>& steps) {
    TDaudeMDEEdit edit;
    d.Then([&] { app.PostTask([&] { EXPECT_FALSE(edit.Execute(g)); }); });
    for (const auto& step : steps) d.Then(step);
    d.Run();
    EXPECT_EQ(app.ModalDepth(), 0);
    g.Done("");
  }
  // The form on top, when it is of that class; otherwise the test fails and the session ends.
  template <class F>
  F* Top() {
    auto* f = dynamic_cast<F*>(app.TopForm());
    if (!f) {
      ADD_FAILURE() << "not on top: " << typeid(F).name();
      app.Terminate();
    }
    return f;
  }
  Lines Stored() { return suite.host().Configs().Load(address, "").value_or(Lines{}); }

  vela::testing::TempSuite suite;
  const host::StoreAddress address{"VELA", "MDEDAUDE", "VODOVE"};
  platform::TApplication app;
  FormDriver d{app};
  TDaudeMDE g;
};

TEST_F(DaudeMDEFormTest, ShowsTheSettingsAndTakesTheUsersChangesOnOk) {
  Session({
      [&] {
        auto* f = Top<TfrmDaudeMDE>();
        if (!f) return;
        EXPECT_EQ(f->SetupName(), "frmDaudeMDE");
        EXPECT_TRUE(f->rbLiefArt.Checked());
        EXPECT_FALSE(f->rbMerkmal.Checked());
        EXPECT_EQ(f->cmbMerkmalNr.Text(), "3");
        EXPECT_FALSE(f->cmbMerkmalNr.Enabled());  // only with rbMerkmal
        EXPECT_FALSE(f->cbNullbestand.Checked());
        EXPECT_TRUE(f->cbMemInfo.Checked());
        // A stored size the list does not offer shows its last entry.
        EXPECT_EQ(f->lbMem.ItemIndex(), static_cast<int>(f->lbMem.Items().size()) - 1);
        EXPECT_THAT(f->lbWGN.Items(), ElementsAre("110"));
        EXPECT_EQ(f->pcOptions.ActivePageIndex(), 0);
        EXPECT_EQ(f->FocusedControl(), "btnOk");
        // Every control has a text of its own; the page never shows a component name.
        EXPECT_EQ(f->btnWGNSuche.Caption(), "Suchen");
        EXPECT_THAT(platform::testing::UncaptionedControls(*f), ::testing::IsEmpty());
        // The stored entry begins goods groups of the suite: no hint.
        EXPECT_FALSE(f->lblWGNHinweis.Visible());
        d.Click(*f, "rbMerkmal");
        d.Select(*f, "cmbMerkmalNr", 4);
        d.Send(*f, "bplNavi", "click", 1);
        d.Change(*f, "edtWGN", " 520 ");
        d.Click(*f, "btnPlus");
      },
      [&] {
        auto* f = Top<TfrmDaudeMDE>();
        if (!f) return;
        EXPECT_TRUE(f->cmbMerkmalNr.Enabled());
        EXPECT_EQ(f->pcOptions.ActivePageIndex(), 1);
        EXPECT_EQ(f->FocusedControl(), "edtWGN");
        EXPECT_THAT(f->lbWGN.Items(), ElementsAre("110", "520"));
        EXPECT_EQ(f->lbWGN.ItemIndex(), 1);
        EXPECT_EQ(f->edtWGN.Text(), "");
        d.Change(*f, "edtWGN", "110");  // listed already: nothing changes
        d.Click(*f, "btnPlus");
      },
      [&] {
        auto* f = Top<TfrmDaudeMDE>();
        if (!f) return;
        EXPECT_THAT(f->lbWGN.Items(), ElementsAre("110", "520"));
        EXPECT_EQ(f->edtWGN.Text(), "");
        d.Change(*f, "edtWGN", "99");  // not listed: the first entry is selected again
        d.Click(*f, "btnMinus");
      },
      [&] {
        auto* f = Top<TfrmDaudeMDE>();
        if (!f) return;
        EXPECT_THAT(f->lbWGN.Items(), ElementsAre("110", "520"));
        EXPECT_EQ(f->lbWGN.ItemIndex(), 0);
        EXPECT_EQ(f->edtWGN.Text(), "110");
        d.Click(*f, "btnMinus");  // removes the selected 110
      },
      [&] {
        auto* f = Top<TfrmDaudeMDE>();
        if (!f) return;
        EXPECT_THAT(f->lbWGN.Items(), ElementsAre("520"));
        EXPECT_EQ(f->edtWGN.Text(), "520");
        d.Send(*f, "pcOptions", "select", 2);
        d.Check(*f, "cbEANExport", true);
        d.Check(*f, "cbMemInfo", false);
      },
      [&] {
        auto* f = Top<TfrmDaudeMDE>();
        if (!f) return;
        EXPECT_EQ(f->FocusedControl(), "lbMem");
        d.Click(*f, "btnOk");
      },
  });
  // The size the list did not offer is replaced by the entry the form showed.
  EXPECT_THAT(Stored(), ElementsAre("KVKSTATTSVK=0", "LIEFART=0", "BESTELLNR=0", "MERKMAL=1",
                                    "MERKMALNR=5", "NULLBESTAND=0", "MEMINFO=0", "MDEMEM=512,0 MB",
                                    "EANEXPORT=1", "WGN0=520"));
}

TEST_F(DaudeMDEFormTest, CancelChangesNothing) {
  Session({
      [&] {
        auto* f = Top<TfrmDaudeMDE>();
        if (!f) return;
        d.Click(*f, "rbBestellNr");
        d.Check(*f, "cbKVKsSVK", true);
        d.Select(*f, "lbMem", 0);
        d.Change(*f, "edtWGN", "120");
        d.Click(*f, "btnPlus");
        d.Click(*f, "btnAbbrechen");
      },
  });
  EXPECT_THAT(Stored(), ElementsAre("KVKSTATTSVK=0", "LIEFART=1", "BESTELLNR=0", "MERKMAL=0",
                                    "MERKMALNR=3", "NULLBESTAND=0", "MEMINFO=1", "MDEMEM=9,9 MB",
                                    "EANEXPORT=0", "WGN0=110"));
}

TEST_F(DaudeMDEFormTest, AnEntryThatBeginsNoGoodsGroupGetsAHintAndIsKept) {
  struct Step {
    const char* add;     // typed and added ("" for none)
    const char* remove;  // typed and removed ("" for none)
    const char* hint;    // "" when hidden
  };
  const Step steps[] = {
      {"1201", "", ""},  // begins 120100
      {"abc", "",
       "Mit diesem Eintrag beginnt keine Warengruppe der Suite: „abc“. Sie bleiben "
       "in der Liste."},
      {"110199", "",  // a goods group of another system than the default one
       "Mit diesen Einträgen beginnt keine Warengruppe der Suite: „abc“, „110199“. Sie bleiben "
       "in der Liste."},
      {"", "abc",
       "Mit diesem Eintrag beginnt keine Warengruppe der Suite: „110199“. Sie bleiben "
       "in der Liste."},
      {"", "110199", ""},
      {"9", "",
       "Mit diesem Eintrag beginnt keine Warengruppe der Suite: „9“. Sie bleiben in der "
       "Liste."},
  };
  std::vector<std::function<void()>> session;
  for (const Step& s : steps) {
    session.push_back([&, s] {
      auto* f = Top<TfrmDaudeMDE>();
      if (!f) return;
      d.Change(*f, "edtWGN", *s.add ? s.add : s.remove);
      d.Click(*f, *s.add ? "btnPlus" : "btnMinus");
      app.PostTask([&, s, f] {
        SCOPED_TRACE(*s.add ? s.add : s.remove);
        EXPECT_EQ(f->lblWGNHinweis.Visible(), *s.hint != 0);
        EXPECT_EQ(f->lblWGNHinweis.Caption(), s.hint);
      });
    });
  }
  session.push_back([&] {
    if (auto* f = Top<TfrmDaudeMDE>()) d.Click(*f, "btnOk");
  });
  Session(session);
  // Entries are prefixes: the one that begins no goods group is kept all the same.
  EXPECT_EQ(g.WGN(), (Lines{"110", "1201", "9"}));
}

TEST_F(DaudeMDEFormTest, GoodsGroupSearchAddsTheChosenGroupOfTheDefaultSystem) {
  Session({
      [&] {
        if (auto* f = Top<TfrmDaudeMDE>()) d.Click(*f, "btnWGNSuche");
      },
      [&] {
        auto* s = Top<TfrmWGNSuch>();
        if (!s) return;
        EXPECT_THAT(s->lbWarengruppen.Items(),
                    ElementsAre("110100  Damen Pumps", "120100  Herren Schnürschuhe",
                                "520100  Schuhpflege"));
        d.Change(*s, "edSuche", "pflege");
      },
      [&] {
        auto* s = Top<TfrmWGNSuch>();
        if (!s) return;
        EXPECT_THAT(s->lbWarengruppen.Items(), ElementsAre("520100  Schuhpflege"));
        d.Click(*s, "btnOk");
      },
      [&] {
        auto* f = Top<TfrmDaudeMDE>();
        if (!f) return;
        EXPECT_THAT(f->lbWGN.Items(), ElementsAre("110", "520100"));
        EXPECT_EQ(f->edtWGN.Text(), "");
        d.Click(*f, "btnWGNSuche");
      },
      [&] {
        if (auto* s = Top<TfrmWGNSuch>()) d.Click(*s, "btnAbbrechen");
      },
      [&] {
        auto* f = Top<TfrmDaudeMDE>();
        if (!f) return;
        EXPECT_THAT(f->lbWGN.Items(), ElementsAre("110", "520100"));
        d.Click(*f, "btnOk");
      },
  });
  EXPECT_EQ(g.WGN(), (Lines{"110", "520100"}));
}

}  // namespace
}  // namespace vela::generators
