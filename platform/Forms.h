// The form toolkit: the application object with its message queue, forms and the control base.
// The browser only draws the open forms from their state and sends the user's actions back as
// messages; every handler runs on the user-interface thread that runs the application's loop.
//
//   class TfrmBeispiel : public TForm {
//    public:
//     TfrmBeispiel() : TForm("frmBeispiel", "Beispiel") {
//       btnOk.OnClick = [this] { btnOkClick(); };
//     }
//     TPanel spnlHintergrund{this, "spnlHintergrund"};
//     TCheckBox cbAktiv{&spnlHintergrund, "cbAktiv", "Aktiv"};
//     TButton btnOk{&spnlHintergrund, "btnOk", "OK"};
//    private:
//     void btnOkClick() { SetModalResult(TModalResult::mrOk); }
//   };
//
//   TApplication app;                  // one per thread that runs forms
//   TfrmBeispiel f;
//   if (f.ShowModal() == TModalResult::mrOk) ...
//
// Controls are owned by whoever declares them (usually a form, by value); the parent only links
// them for drawing and lookup. A control kind is one class deriving from TControl that names its
// kind, writes its state (WriteState) and takes its events (Dispatch), plus one drawing function
// in the page (shell/web/app.js).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vela::platform {

using Json = nlohmann::json;

enum class TModalResult { mrNone, mrOk, mrCancel, mrYes, mrNo, mrAbort };

using TNotifyEvent = std::function<void()>;

class TForm;
class TApplication;

// One user action as the display sends it: the form (by id), the control (by name, empty for
// the form itself), the event ("click", "dblclick", "check", "select", "change", "key", "close")
// and its value.
struct TUiMessage {
  int64_t form = 0;
  std::string control{};
  std::string event{};
  Json value{};
};

// How a container places its children.
enum class TLayout { Column, Row };

class TControl {
 public:
  // Links the control into parent (nullptr: none yet); name is the component name.
  TControl(TControl* parent, std::string name, std::string caption = {});
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  // The kind the page draws it as ("panel", "button", ...).
  virtual const char* Kind() const = 0;

  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool Visible() const { return visible_; }
  void SetVisible(bool on) { visible_ = on; }
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  // Fills the rest of its container (the client alignment).
  bool Grow() const { return grow_; }
  void SetGrow(bool on) { grow_ = on; }
  // Enabled and visible itself and in every parent up to the form.
  bool EffectivelyEnabled() const;

  // Moves the control to another parent (nullptr: takes it off the screen).
  void SetParent(TControl* parent);
  TControl* Parent() const { return parent_; }
  const std::vector<TControl*>& Children() const { return children_; }
  // The form the control sits on, or nullptr.
  TForm* Form();
  // The first control of that name in this control's subtree (itself included), or nullptr.
  TControl* FindControl(std::string_view name);
  // Asks the display to put the input focus here.
  void SetFocus();

  // State for the display: name, kind, common state, WriteState's additions and the children.
  void Serialize(Json& out) const;
  // Handles one event of the display. Unknown events are ignored.
  virtual void Dispatch(std::string_view event, const Json& value);
  // True for controls outside the window (the notification-area icon): they take events while
  // their form is disabled or below a modal dialog.
  virtual bool OutsideWindow() const { return false; }

 protected:
  virtual void WriteState(Json& out) const;

 private:
  std::string name_;
  std::string caption_;
  std::string hint_;
  bool enabled_ = true;
  bool visible_ = true;
  bool grow_ = false;
  TControl* parent_ = nullptr;
  std::vector<TControl*> children_;
};

// A window. Forms register with the current application when created; Show puts them on the
// screen (above the ones already open), ShowModal shows them and runs a nested message loop
// until the modal result is set.
class TForm : public TControl {
 public:
  TForm(std::string name, std::string caption);
  ~TForm() override;

  const char* Kind() const override { return "form"; }
  int64_t Id() const { return id_; }

  void Show();
  void Hide();
  void Close() { Hide(); }
  bool Showing() const { return showing_; }
  bool Modal() const { return modal_; }

  // Shows the form modally; returns the modal result (mrCancel when the application terminates
  // first). The result is reset to mrNone before the loop starts.
  TModalResult ShowModal();
  // Shows the form modally until done() is true (for forms whose result lives elsewhere).
  void ShowModalUntil(const std::function<bool()>& done);
  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult result) { modal_result_ = result; }

  int ClientWidth() const { return client_width_; }
  int ClientHeight() const { return client_height_; }
  void SetClientSize(int width, int height);
  // The name the suite's form set-up was applied under ("" before).
  const std::string& SetupName() const { return setup_name_; }
  void SetSetupName(std::string name) { setup_name_ = std::move(name); }
  TLayout Layout() const { return layout_; }
  void SetLayout(TLayout layout) { layout_ = layout; }

  // The control the display focuses ("" for none).
  const std::string& FocusedControl() const { return focused_; }
  void SetFocusedControl(std::string name) { focused_ = std::move(name); }

  // Form events. OnKeyDown receives key names as the browser spells them ("Escape", "Enter");
  // without a handler Escape closes a modal form with mrCancel. OnCloseQuery may refuse the
  // close button of the window frame; closing a modal form sets mrCancel.
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnResize;
  std::function<void(std::string_view key)> OnKeyDown;
  std::function<bool()> OnCloseQuery;

  void Dispatch(std::string_view event, const Json& value) override;

 protected:
  void WriteState(Json& out) const override;

 private:
  friend class TApplication;
  TApplication* app_;
  int64_t id_;
  bool showing_ = false;
  bool modal_ = false;
  TModalResult modal_result_ = TModalResult::mrNone;
  int client_width_ = 0, client_height_ = 0;
  std::string setup_name_;
  std::string focused_;
  TLayout layout_ = TLayout::Column;
};

// The suite's standard form set-up, applied by every form under its own name when created: the
// name becomes the form's set-up name, by which the display styles it.
inline void ApplyFormSetup(TForm& form, std::string name) {
  form.SetSetupName(std::move(name));
}

// The newest drawing of the screen as the display fetches it: a version number and the JSON of
// the open forms. Written by the user-interface thread, read by any thread.
class TScreenState {
 public:
  // Stores the state when it differs from the last one; returns the current version.
  int64_t Publish(std::string state);
  // The newest version and state, once the version is greater than since, the timeout passed
  // or give_up (asked whenever the waiting reader wakes) answers true.
  std::pair<int64_t, std::string> WaitNewer(int64_t since, std::chrono::milliseconds timeout,
                                            const std::function<bool()>& give_up = {}) const;
  int64_t Version() const;
  // Wakes every waiting reader (at shutdown); from then on no reader waits.
  void WakeAll() const;
  // Wakes every waiting reader to ask its give_up again.
  void Nudge() const;
  // Marks the state as the last one: the program has ended. Readers are answered at once.
  void PublishEnd();
  bool Ended() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int64_t version_ = 0;
  std::string state_ = R"({"forms":[]})";
  mutable bool closing_ = false;
  bool ended_ = false;
};

class TApplication {
 public:
  // Installs the application as the current one (one at a time) and hooks the message
  // processing of long work (ProcessMessages in Application.h) to ProcessPending.
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The installed application; raises std::logic_error when there is none.
  static TApplication& Current();
  static bool HasCurrent();

  // ---- any thread ----
  void Post(TUiMessage message);
  // Runs task on the user-interface thread after the messages already queued.
  void PostTask(std::function<void()> task);
  // Asks the loop to end; modal loops end with mrCancel.
  void Terminate();
  bool Terminated() const;
  const TScreenState& Screen() const { return screen_; }
  TScreenState& Screen() { return screen_; }

  // ---- the user-interface thread ----
  // Handles messages until Terminate.
  void Run();
  // Handles one message; when none is queued, runs the idle event once and then waits for the
  // next message. False once the application terminates.
  bool HandleMessage();
  // Handles the messages queued at the time of the call, without waiting and without the idle
  // event, then publishes the screen. The hook of long work.
  void ProcessPending();
  // Runs the idle event.
  void DoIdle();
  // Posts a click of the control (the click runs after the messages already queued).
  void PostClick(TControl& control);

  // Raised when the loop has nothing to do (between messages, once per empty queue).
  TNotifyEvent OnIdle;
  // Raised about every 250 ms while the loop waits (to notice outside stop requests).
  TNotifyEvent OnTick;
  // When set, called instead of waiting for a message: tests script the user's next action here.
  TNotifyEvent OnWait;

  // The open forms, bottom first.
  std::vector<TForm*> OpenForms() const { return shown_; }
  TForm* TopForm() const { return shown_.empty() ? nullptr : shown_.back(); }
  TForm* FindForm(int64_t id) const;
  // Serialises the open forms and publishes them when anything changed.
  void Publish();
  Json ScreenJson() const;

  // Called by the forms.
  void Register(TForm& form);
  void Unregister(TForm& form);
  void FormShown(TForm& form);
  void FormHidden(TForm& form);
  void RunModal(TForm& form, const std::function<bool()>& done);
  // Number of modal loops running.
  int ModalDepth() const { return modal_depth_; }

 private:
  struct Item {
    TUiMessage message;
    std::function<void()> task;
  };
  void Deliver(Item& item);
  void DeliverMessage(const TUiMessage& m);
  bool Accepts(const TForm& form, const TControl* control) const;

  mutable std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::deque<Item> queue_;
  bool terminated_ = false;

  bool idle_done_ = false;
  int modal_depth_ = 0;
  int64_t next_form_id_ = 1;
  std::vector<TForm*> forms_;
  std::vector<TForm*> shown_;
  TScreenState screen_;
  TApplication* previous_ = nullptr;
  std::function<void()> previous_hook_;
};

}  // namespace vela::platform
