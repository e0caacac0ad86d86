/*
 * A modal dialog for picking one goods-group number. Execute reads every group of the default
 * goods-group system each time the dialog opens, shows the form and, on OK, keeps the number of
 * the selected line. Inside the form, every change of the search text rebuilds the list box.
 * shown_ maps each listed line back to its place in groups_, so Gewaehlt can return the right
 * number after filtering.
 */
#include "generators/terminals/WGNSuchDialog.h"

#include "framework/Guarded.h"
#include "host/Host.h"

namespace vela::generators {

namespace {

// Only the ASCII letters A to Z are lowered; other bytes, such as umlauts, stay as they are, so
// the search is case-sensitive for them.
std::string Klein(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::vector<TfrmWGNSuch::Eintrag> WarengruppenLesen() {
  std::vector<TfrmWGNSuch::Eintrag> groups;
  host::Tables& t = host::Current().Data();
  const std::string system = t.DefaultGoodsGroupSystem();
  auto rd = t.GoodsGroups();
  rd->Open();
  // Giving the same system as both bounds limits the reader to that system's groups.
  rd->SetRange({system}, {system});
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    groups.push_back({rd->Current().number, rd->Current().text});
  }
  rd->Close();
  return groups;
}

}  // namespace

TfrmWGNSuch::TfrmWGNSuch(std::vector<Eintrag> groups)
    : TForm("dlgWGNSuch", "Warengruppe suchen"), groups_(std::move(groups)) {
  SetSetupName(Name());
  lbWarengruppen.SetGrow(true);
  pnlButtons.SetLayout(platform::TLayout::Row);
  btnOk.SetDefault(true);
  btnAbbrechen.SetCancel(true);
  edSuche.OnChange = [this] { Filtern(); };
  lbWarengruppen.OnDblClick = [this] { btnOkClick(); };
  btnOk.OnClick = [this] { btnOkClick(); };
  btnAbbrechen.OnClick = [this] { SetModalResult(platform::TModalResult::mrCancel); };
  // The first fill uses an empty search text, so every group is listed and the first one is
  // selected.
  Filtern();
}

void TfrmWGNSuch::Filtern() {
  const std::string such = Klein(edSuche.Text());
  std::vector<std::string> lines;
  shown_.clear();
  for (size_t i = 0; i < groups_.size(); ++i) {
    const Eintrag& g = groups_[i];
    // A group stays in the list when the search text occurs anywhere in its number or its text;
    // for example, "ab" matches the text "Abendkleid".
    if (!such.empty() && Klein(g.number).find(such) == std::string::npos &&
        Klein(g.text).find(such) == std::string::npos) {
      continue;
    }
    shown_.push_back(i);
    lines.push_back(g.number + "  " + g.text);
  }
  lbWarengruppen.SetItems(std::move(lines));
  // -1 when nothing matches, so Gewaehlt then returns "" and OK keeps the dialog open.
  lbWarengruppen.SetItemIndex(shown_.empty() ? -1 : 0);
}

std::string TfrmWGNSuch::Gewaehlt() const {
  const int i = lbWarengruppen.ItemIndex();
  // A selection outside shown_ is treated the same as no selection.
  if (i < 0 || static_cast<size_t>(i) >= shown_.size()) return {};
  return groups_[shown_[static_cast<size_t>(i)]].number;
}

// OK needs a chosen line; without one the dialog stays open.
void TfrmWGNSuch::btnOkClick() {
  if (!Gewaehlt().empty()) SetModalResult(platform::TModalResult::mrOk);
}

bool TdlgWGNSuch::Execute() {
  return framework::Guarded(
      "TdlgWGNSuch.Execute",
      [&] {
        TfrmWGNSuch form(WarengruppenLesen());
        if (form.ShowModal() != platform::TModalResult::mrOk) return false;
        // After a cancel this line is not reached, so WGN() still returns the earlier choice.
        wgn_ = form.Gewaehlt();
        return !wgn_.empty();
      },
      false);
}

}  // namespace vela::generators
