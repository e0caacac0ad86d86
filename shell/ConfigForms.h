// The settings interface of the browser runner: the settings frame (the settings list shown and
// edited as name=value lines, with the load, delete, save, back and next buttons), the plain form
// of the generic settings dialog, and the configuration store's load, save and delete dialogs.
//
//   TBrowserConfigUi ui;            // installs itself for its lifetime
//   generator->ConfigMaskeExecute();
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/ConfigDialogs.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

namespace vela::shell {

class TBrowserConfigFrame : public framework::TConfigFrame {
 public:
  TBrowserConfigFrame();
  ~TBrowserConfigFrame() override;

  void SetShowButtons(bool show) override;
  void ShowSettings(const framework::SettingsList& settings) override;
  void WriteSettings(framework::SettingsList& settings) override;
  void FocusControl(std::string_view name) override;

  // The frame's controls; the panel is placed on the dialog's form while it is shown.
  platform::TPanel pnlConfigFrame{nullptr, "pnlConfigFrame"};
  platform::TMemo memEinstellungen{&pnlConfigFrame, "memEinstellungen", "Einstellungen"};
  platform::TPanel pnlKonfigBtns{&pnlConfigFrame, "pnlKonfigBtns"};
  platform::TButton btnLaden{&pnlKonfigBtns, "btnLaden", "Laden …"};
  platform::TButton btnLoeschen{&pnlKonfigBtns, "btnLoeschen", "Löschen …"};
  platform::TButton btnSpeichern{&pnlKonfigBtns, "btnSpeichern", "Speichern unter …"};
  platform::TPanel pnlNavBtns{&pnlConfigFrame, "pnlNavBtns"};
  platform::TButton btnZurueck{&pnlNavBtns, "btnZurueck", "Zurück"};
  platform::TButton btnWeiter{&pnlNavBtns, "btnWeiter", "Weiter"};
};

// The plain form of the generic settings dialog; it shows the frames placed on it.
class TBrowserConfigForm : public framework::TConfigForm {
 public:
  explicit TBrowserConfigForm(std::string_view setup_name);
  void SetCaption(std::string caption) override;
  void SetClientSize(int width, int height) override;
  framework::TModalResult ShowModal() override;
  platform::TForm& Form() { return form_; }

 private:
  platform::TForm form_;
};

class TBrowserConfigUi : public framework::ConfigUi {
 public:
  TBrowserConfigUi();
  ~TBrowserConfigUi() override;
  std::unique_ptr<framework::TConfigFrame> CreateFrame() override;
  std::unique_ptr<framework::TConfigForm> CreateForm(std::string_view setup_name) override;
  std::optional<std::string> LoadDialog(const host::StoreAddress& at,
                                        const std::vector<std::string>& names) override;
  std::optional<std::string> SaveDialog(const host::StoreAddress& at,
                                        const std::vector<std::string>& names,
                                        std::string_view current_name) override;
  std::optional<std::string> DeleteDialog(const host::StoreAddress& at,
                                          const std::vector<std::string>& names) override;

 private:
  framework::ConfigUi* previous_;
};

}  // namespace vela::shell
