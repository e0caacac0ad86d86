/*
 * Implements the browser runner's settings interface on the platform controls: a frame that edits
 * a settings list as one name=value line per memo line, a form that hosts frames while it is
 * modal, and a ConfigUi that hands out both. Frames enter a process-wide list when built and leave
 * it when destroyed. At ShowModal a form looks in that list for the frames whose Form() is its own
 * platform form, parents their panels to its window, and takes them off again when the modal loop
 * ends. Button clicks are routed through the frame's ButtonHandlers at click time.
 */
#include "shell/ConfigForms.h"

#include <algorithm>

#include "platform/Dialogs.h"

namespace vela::shell {

namespace {

// The frames alive, so that a form finds the frames placed on it.
std::vector<TBrowserConfigFrame*>& Frames() {
  // A function-local static, so the list exists before the first frame registers, whatever order
  // statics are built in.
  static std::vector<TBrowserConfigFrame*> frames;
  return frames;
}

}  // namespace

// ---- frame ----

TBrowserConfigFrame::TBrowserConfigFrame() {
  Frames().push_back(this);
  pnlConfigFrame.SetGrow(true);
  memEinstellungen.SetGrow(true);
  memEinstellungen.SetHint("Eine Einstellung je Zeile: NAME=Wert");
  pnlKonfigBtns.SetLayout(platform::TLayout::Row);
  pnlNavBtns.SetLayout(platform::TLayout::Row);
  btnWeiter.SetDefault(true);
  btnZurueck.SetCancel(true);
  // Builds a click handler from a pointer to one Buttons member. The handler reads
  // ButtonHandlers() on each click, so handlers set after the frame is built still take effect,
  // and an empty one makes the click do nothing.
  auto call = [this](std::function<void()> Buttons::*which) {
    return [this, which] {
      if (const auto& f = ButtonHandlers().*which) f();
    };
  };
  btnLaden.OnClick = call(&Buttons::load);
  btnLoeschen.OnClick = call(&Buttons::remove);
  btnSpeichern.OnClick = call(&Buttons::save);
  btnZurueck.OnClick = call(&Buttons::back);
  btnWeiter.OnClick = call(&Buttons::next);
}

TBrowserConfigFrame::~TBrowserConfigFrame() {
  std::erase(Frames(), this);
}

void TBrowserConfigFrame::SetShowButtons(bool show) {
  pnlKonfigBtns.SetVisible(show);
  pnlNavBtns.SetVisible(show);
}

void TBrowserConfigFrame::ShowSettings(const framework::SettingsList& settings) {
  memEinstellungen.SetLines(settings.Lines());
}

void TBrowserConfigFrame::WriteSettings(framework::SettingsList& settings) {
  // Blank lines carry no setting.
  std::vector<std::string> lines;
  for (std::string& line : memEinstellungen.Lines()) {
    // Only spaces and tabs count as blank, so the memo text "ANZAHL=5\n\nDATEI=neu.txt" becomes
    // the two settings ANZAHL=5 and DATEI=neu.txt.
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(std::move(line));
  }
  settings.SetLines(std::move(lines));
}

void TBrowserConfigFrame::FocusControl(std::string_view name) {
  // A name not found among the panel's controls focuses the settings memo instead.
  platform::TControl* c = pnlConfigFrame.FindControl(name);
  (c ? *c : memEinstellungen).SetFocus();
}

// ---- form ----

TBrowserConfigForm::TBrowserConfigForm(std::string_view setup_name)
    : form_("frmKonfiguration", "Konfiguration") {
  platform::ApplyFormSetup(form_, std::string(setup_name));
  // Closing the window is refused and turned into a cancel; the modal loop then ends on that
  // result, not on the window closing.
  form_.OnCloseQuery = [this] {
    SetModalResult(framework::TModalResult::mrCancel);
    return false;
  };
  form_.OnKeyDown = [this](std::string_view key) {
    if (key == "Escape") SetModalResult(framework::TModalResult::mrCancel);
  };
}

void TBrowserConfigForm::SetCaption(std::string caption) {
  form_.SetCaption(std::move(caption));
}

void TBrowserConfigForm::SetClientSize(int width, int height) {
  form_.SetClientSize(width, height);
}

framework::TModalResult TBrowserConfigForm::ShowModal() {
  // Frames are matched by the platform form they report, among all frames alive.
  std::vector<TBrowserConfigFrame*> placed;
  for (TBrowserConfigFrame* f : Frames()) {
    if (f->Form() == this) placed.push_back(f);
  }
  for (TBrowserConfigFrame* f : placed) f->pnlConfigFrame.SetParent(&form_);
  // Takes the panels off the form on every way out of ShowModal, an exception included, so a frame
  // that outlives this form is not left on its window.
  struct TakeOff {
    std::vector<TBrowserConfigFrame*>& placed;
    ~TakeOff() {
      for (TBrowserConfigFrame* f : placed) {
        // The frame may be gone already when its generator went first.
        if (std::find(Frames().begin(), Frames().end(), f) != Frames().end()) {
          f->pnlConfigFrame.SetParent(nullptr);
        }
      }
    }
  } take_off{placed};
  // Runs until something sets a modal result, such as Escape or closing the window.
  form_.ShowModalUntil([this] { return ModalResult() != framework::TModalResult::mrNone; });
  // A loop that ends without a result is reported as a cancel, so callers never get mrNone.
  if (ModalResult() == framework::TModalResult::mrNone) {
    SetModalResult(framework::TModalResult::mrCancel);
  }
  return ModalResult();
}

// ---- the interface ----

TBrowserConfigUi::TBrowserConfigUi() : previous_(framework::SetConfigUi(this)) {}

// Puts back the interface that was installed before this one, so nested instances must end in
// reverse order of construction.
TBrowserConfigUi::~TBrowserConfigUi() {
  framework::SetConfigUi(previous_);
}

std::unique_ptr<framework::TConfigFrame> TBrowserConfigUi::CreateFrame() {
  return std::make_unique<TBrowserConfigFrame>();
}

std::unique_ptr<framework::TConfigForm> TBrowserConfigUi::CreateForm(std::string_view setup_name) {
  return std::make_unique<TBrowserConfigForm>(setup_name);
}

std::optional<std::string> TBrowserConfigUi::LoadDialog(const host::StoreAddress&,
                                                        const std::vector<std::string>& names) {
  return platform::ChooseName("Konfiguration laden", names, false, "");
}

std::optional<std::string> TBrowserConfigUi::SaveDialog(const host::StoreAddress&,
                                                        const std::vector<std::string>& names,
                                                        std::string_view current_name) {
  // Only the save dialog passes true and the name of the configuration in use; load and delete
  // pass false and an empty name.
  return platform::ChooseName("Konfiguration speichern unter", names, true,
                              std::string(current_name));
}

std::optional<std::string> TBrowserConfigUi::DeleteDialog(const host::StoreAddress&,
                                                          const std::vector<std::string>& names) {
  return platform::ChooseName("Konfiguration löschen", names, false, "");
}

}  // namespace vela::shell
