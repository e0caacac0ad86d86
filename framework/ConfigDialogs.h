// What the settings logic needs from the user interface: the settings frame (shows and edits a
// settings list, with five buttons), the plain form it sits on in the generic settings dialog,
// and the configuration store's load, save and delete dialogs. The browser shell installs the
// real ones; tests install fakes. Without an installed interface the operations that need one
// fail with an error, which the calling operation logs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/SettingsList.h"
#include "framework/Types.h"
#include "host/ConfigStore.h"

namespace vela::framework {

// A visual control with a parent chain, enough to find the settings frame a control sits in.
class TControlNode {
 public:
  virtual ~TControlNode() = default;
  virtual TControlNode* ParentControl() const = 0;
};

// A form shown modally; ShowModal returns when the modal result is set to something other than
// mrNone (a handler may reset it to mrNone to keep the form open).
class TConfigForm : public TControlNode {
 public:
  virtual void SetCaption(std::string caption) = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual TModalResult ShowModal() = 0;

  TControlNode* ParentControl() const override { return nullptr; }
  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult result) { modal_result_ = result; }

 private:
  TModalResult modal_result_ = TModalResult::mrNone;
};

// The suite's settings frame. It is owned by the generator and placed on a form for the time a
// dialog is shown; its buttons call the handlers set with SetButtons.
class TConfigFrame : public TControlNode {
 public:
  struct Buttons {
    std::function<void()> load, remove, save, back, next;
  };

  // Shows or hides the frame's five buttons (load, delete, save, back, next).
  virtual void SetShowButtons(bool show) = 0;
  // Shows the settings in the frame's controls.
  virtual void ShowSettings(const SettingsList& settings) = 0;
  // Writes the values the frame's controls hold now into settings (replacing its lines).
  virtual void WriteSettings(SettingsList& settings) = 0;
  // Moves the input focus to the control of that name.
  virtual void FocusControl(std::string_view name) = 0;

  void SetButtons(Buttons buttons) { buttons_ = std::move(buttons); }
  const Buttons& ButtonHandlers() const { return buttons_; }

  // Placing the frame on a form and taking it off again; the form does not own the frame.
  void PlaceOn(TConfigForm* form) { form_ = form; }
  void Detach() { form_ = nullptr; }
  TConfigForm* Form() const { return form_; }
  TControlNode* ParentControl() const override { return form_; }

 private:
  Buttons buttons_;
  TConfigForm* form_ = nullptr;
};

class ConfigUi {
 public:
  virtual ~ConfigUi() = default;
  virtual std::unique_ptr<TConfigFrame> CreateFrame() = 0;
  // A plain form, set up with the suite's stored form settings under setup_name.
  virtual std::unique_ptr<TConfigForm> CreateForm(std::string_view setup_name) = 0;
  // The store's dialogs over the configurations at an address; nothing means cancelled.
  virtual std::optional<std::string> LoadDialog(const host::StoreAddress& at,
                                                const std::vector<std::string>& names) = 0;
  virtual std::optional<std::string> SaveDialog(const host::StoreAddress& at,
                                                const std::vector<std::string>& names,
                                                std::string_view current_name) = 0;
  virtual std::optional<std::string> DeleteDialog(const host::StoreAddress& at,
                                                  const std::vector<std::string>& names) = 0;
};

// Installs the interface (nullptr removes it) and returns the previous one. Not owned.
ConfigUi* SetConfigUi(ConfigUi* ui);
// The installed interface; raises std::runtime_error when none is installed.
ConfigUi& RequireConfigUi();

}  // namespace vela::framework
