// The suite's settings frame: the settings list shown and edited as name=value lines, with the
// load, delete, save, back and next buttons. It is a panel of the form toolkit; a generator owns
// its frame (TVODOveerator::ConfigFrame), connects the buttons and places the frame on the
// generic settings dialog while that is shown. ConfigFrame_Prepare may add controls to it.
//
//   TConfigFrame frame;
//   frame.btnWeiter.OnClick = [&] { ... };
//   frame.SetParent(&form);
//   frame.ShowSettings(settings);
#pragma once

#include <string_view>

#include "framework/SettingsList.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::framework {

class TConfigFrame : public platform::TPanel {
 public:
  // A frame without parent, named "pnlConfigFrame".
  TConfigFrame();

  // Shows or hides the five buttons (load, delete, save, back, next).
  void SetShowButtons(bool show);
  // Shows the settings in the memo.
  void ShowSettings(const SettingsList& settings);
  // Writes the lines the memo holds now into settings (replacing its lines; blank lines carry
  // no setting).
  void WriteSettings(SettingsList& settings) const;
  // Moves the input focus to the frame's control of that name, or to the memo when there is
  // none.
  void FocusControl(std::string_view name);
  // The frame's handling of its form's keys: Escape leaves the dialog with Cancel; Enter belongs
  // to the memo, so only the next button confirms.
  void FormKeyDown(std::string_view key);

  platform::TMemo memEinstellungen{this, "memEinstellungen", "Einstellungen"};
  platform::TPanel pnlKonfigBtns{this, "pnlKonfigBtns"};
  platform::TButton btnLaden{&pnlKonfigBtns, "btnLaden", "Laden …"};
  platform::TButton btnLoeschen{&pnlKonfigBtns, "btnLoeschen", "Löschen …"};
  platform::TButton btnSpeichern{&pnlKonfigBtns, "btnSpeichern", "Speichern unter …"};
  platform::TPanel pnlNavBtns{this, "pnlNavBtns"};
  platform::TButton btnZurueck{&pnlNavBtns, "btnZurueck", "Zurück"};
  platform::TButton btnWeiter{&pnlNavBtns, "btnWeiter", "Weiter"};
};

}  // namespace vela::framework
