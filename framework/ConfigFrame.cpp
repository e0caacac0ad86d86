/*
 * Sets up the frame's memo and two button rows. It moves settings between a SettingsList and the
 * memo's lines, and maps focus requests and the Escape key onto the controls and the form.
 */
#include "framework/ConfigFrame.h"

#include <string>
#include <utility>
#include <vector>

namespace vela::framework {

TConfigFrame::TConfigFrame() : TPanel(nullptr, "pnlConfigFrame") {
  memEinstellungen.SetGrow(true);
  memEinstellungen.SetHint("Eine Einstellung je Zeile: NAME=Wert");
  pnlKonfigBtns.SetLayout(platform::TLayout::Row);
  pnlNavBtns.SetLayout(platform::TLayout::Row);
  // Next is the default button and back the cancel button of the form.
  btnWeiter.SetDefault(true);
  btnZurueck.SetCancel(true);
}

void TConfigFrame::SetShowButtons(bool show) {
  pnlKonfigBtns.SetVisible(show);
  pnlNavBtns.SetVisible(show);
}

void TConfigFrame::ShowSettings(const SettingsList& settings) {
  memEinstellungen.SetLines(settings.Lines());
}

void TConfigFrame::WriteSettings(SettingsList& settings) const {
  std::vector<std::string> lines;
  for (std::string& line : memEinstellungen.Lines()) {
    // Lines holding only spaces or tabs are dropped. Other lines are kept untrimmed, so " A=1"
    // stays " A=1".
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(std::move(line));
  }
  settings.SetLines(std::move(lines));
}

void TConfigFrame::FocusControl(std::string_view name) {
  platform::TControl* c = FindControl(name);
  (c && c != this ? *c : memEinstellungen).SetFocus();
}

void TConfigFrame::FormKeyDown(std::string_view key) {
  if (key != "Escape") return;
  // Only Escape is handled, and only while the frame sits on a form.
  if (platform::TForm* form = Form()) form->SetModalResult(platform::TModalResult::mrCancel);
}

}  // namespace vela::framework
