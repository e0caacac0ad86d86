/*
 * Keeps a tree of controls per form and one application object per thread; the application queues
 * user actions and tasks from any thread and runs them on the thread that runs its loop. Messages
 * name their form by id and their control by name, so DeliverMessage looks both up at delivery
 * time and drops whatever is gone, hidden, disabled or below a modal form. Forms report showing
 * and hiding to the application, which keeps them in stacking order in shown_. Publish serialises
 * that list into TScreenState, whose version moves only when the JSON text changes. ShowModal
 * nests HandleMessage loops, so a handler that opens a dialog returns only once the dialog is
 * done.
 */
#include "platform/Forms.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "platform/Application.h"
#include "platform/Controls.h"

namespace vela::platform {

namespace {

// TApplication's constructor saves the previous value and its destructor puts it back, so
// applications on one thread nest like a stack.
thread_local TApplication* g_current = nullptr;

const char* LayoutName(TLayout layout) {
  return layout == TLayout::Row ? "row" : "column";
}

}  // namespace

// ---- TControl ----

TControl::TControl(TControl* parent, std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)) {
  SetParent(parent);
}

TControl::~TControl() {
  // Clearing each child's back pointer keeps a child destroyed later from erasing itself from this
  // control's destroyed list.
  SetParent(nullptr);
  for (TControl* child : children_) child->parent_ = nullptr;
}

void TControl::SetParent(TControl* parent) {
  // Linking to the same parent again would append a second entry to children_. A move to a new
  // parent appends at the end, so the control is drawn and searched after its new siblings.
  if (parent == parent_) return;
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

bool TControl::EffectivelyEnabled() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    // The walk includes the control itself and the form at the top, and a hidden ancestor counts
    // as disabled: a button inside an invisible panel takes no clicks.
    if (!c->enabled_ || !c->visible_) return false;
  }
  return true;
}

TForm* TControl::Form() {
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  // A control whose top is not a form yields nullptr, and SetFocus and PostClick then do nothing.
  return dynamic_cast<TForm*>(c);
}

TControl* TControl::FindControl(std::string_view name) {
  if (name_ == name) return this;
  // Depth first in child order, so with duplicate names the first one reached wins.
  for (TControl* child : children_) {
    if (TControl* found = child->FindControl(name)) return found;
  }
  return nullptr;
}

void TControl::SetFocus() {
  if (TForm* f = Form()) f->SetFocusedControl(name_);
}

void TControl::Serialize(Json& out) const {
  out = Json::object();
  out["name"] = name_;
  out["kind"] = Kind();
  // Optional keys are left out when empty or false, so the display must read a missing key as the
  // default.
  if (!caption_.empty()) out["caption"] = caption_;
  if (!hint_.empty()) out["hint"] = hint_;
  out["enabled"] = enabled_;
  out["visible"] = visible_;
  if (grow_) out["grow"] = true;
  WriteState(out);
  if (!children_.empty()) {
    Json& kids = out["children"] = Json::array();
    for (const TControl* child : children_) {
      Json c;
      child->Serialize(c);
      kids.push_back(std::move(c));
    }
  }
}

void TControl::Dispatch(std::string_view, const Json&) {}

void TControl::WriteState(Json&) const {}

// ---- TForm ----

TForm::TForm(std::string name, std::string caption)
    : TControl(nullptr, std::move(name), std::move(caption)), app_(&TApplication::Current()) {
  // Current() in the initializer throws std::logic_error when the thread has no application.
  // Register then assigns the real id, counting from 1, so 0 is never a registered id;
  // HandleMessage relies on that.
  id_ = 0;
  app_->Register(*this);
}

TForm::~TForm() {
  if (showing_) app_->FormHidden(*this);
  app_->Unregister(*this);
}

void TForm::Show() {
  // Only the first Show raises the form to the top; calling Show on an open form leaves its place
  // but still runs OnShow.
  if (!showing_) {
    showing_ = true;
    app_->FormShown(*this);
  }
  if (OnShow) OnShow();
}

void TForm::Hide() {
  if (!showing_) return;
  showing_ = false;
  app_->FormHidden(*this);
  if (OnHide) OnHide();
}

void TForm::SetClientSize(int width, int height) {
  client_width_ = width;
  client_height_ = height;
  if (OnResize) OnResize();
}

TModalResult TForm::ShowModal() {
  modal_result_ = TModalResult::mrNone;
  ShowModalUntil([this] { return modal_result_ != TModalResult::mrNone; });
  // A loop ended by Terminate leaves mrNone, which is turned into mrCancel, so callers never get
  // mrNone.
  if (modal_result_ == TModalResult::mrNone) modal_result_ = TModalResult::mrCancel;
  return modal_result_;
}

void TForm::ShowModalUntil(const std::function<bool()>& done) {
  app_->RunModal(*this, done);
}

void TForm::Dispatch(std::string_view event, const Json& value) {
  if (event == "key" && value.is_string()) {
    const std::string key = value.get<std::string>();
    // With OnKeyDown set, the form takes every key itself and no default or cancel button is
    // searched.
    if (OnKeyDown) {
      OnKeyDown(key);
      return;
    }
    // Enter and Escape reach the default and the cancel button of the form.
    std::vector<TControl*> todo{this};
    // Children are pushed in order and popped last first, so for siblings A then B, B's subtree is
    // searched first. The first matching button ends the dispatch and is clicked only when
    // EffectivelyEnabled.
    while (!todo.empty()) {
      TControl* c = todo.back();
      todo.pop_back();
      if (auto* b = dynamic_cast<TButton*>(c)) {
        if ((key == "Enter" && b->IsDefault()) || (key == "Escape" && b->IsCancel())) {
          if (b->EffectivelyEnabled()) b->Click();
          return;
        }
      }
      for (TControl* child : c->Children()) todo.push_back(child);
    }
    // Reached only when no button matched: Escape on a modal form sets mrCancel, which ShowModal's
    // done check sees after this message; Enter does nothing.
    if (key == "Escape" && modal_) modal_result_ = TModalResult::mrCancel;
  } else if (event == "close") {
    if (OnCloseQuery && !OnCloseQuery()) return;
    if (modal_) {
      // The modal form is not hidden here; RunModal's Restore hides it once its loop sees the
      // result.
      modal_result_ = TModalResult::mrCancel;
    } else {
      Hide();
    }
  }
}

void TForm::WriteState(Json& out) const {
  out["id"] = id_;
  out["modal"] = modal_;
  out["layout"] = LayoutName(layout_);
  if (client_width_ > 0) out["width"] = client_width_;
  if (client_height_ > 0) out["height"] = client_height_;
  if (!setup_name_.empty()) out["setup"] = setup_name_;
  if (!focused_.empty()) out["focus"] = focused_;
}

// ---- TScreenState ----

int64_t TScreenState::Publish(std::string state) {
  std::lock_guard lock(mutex_);
  // After PublishEnd every state is ignored, and an identical text keeps the version, so readers
  // wake only for real changes.
  if (!ended_ && state != state_) {
    state_ = std::move(state);
    ++version_;
    changed_.notify_all();
  }
  return version_;
}

std::pair<int64_t, std::string> TScreenState::WaitNewer(
    int64_t since, std::chrono::milliseconds timeout, const std::function<bool()>& give_up) const {
  std::unique_lock lock(mutex_);
  // give_up runs with mutex_ held on each wake. The pair returned is the current one even after a
  // timeout, so a caller detects a timeout by comparing the version with since.
  changed_.wait_for(lock, timeout,
                    [&] { return version_ > since || closing_ || (give_up && give_up()); });
  return {version_, state_};
}

int64_t TScreenState::Version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

void TScreenState::WakeAll() const {
  std::lock_guard lock(mutex_);
  // closing_ is never reset, so every later WaitNewer returns at once.
  closing_ = true;
  changed_.notify_all();
}

void TScreenState::Nudge() const {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void TScreenState::PublishEnd() {
  std::lock_guard lock(mutex_);
  if (ended_) return;
  ended_ = true;
  state_ = R"({"forms":[],"ended":true})";
  // The bump wakes readers that wait with the previous version, so they receive the end marker.
  ++version_;
  changed_.notify_all();
}

bool TScreenState::Ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

// ---- TApplication ----

TApplication::TApplication() : previous_(g_current) {
  g_current = this;
  // The previous hook is kept so the destructor can restore it; meanwhile ProcessMessages during
  // long work drains this application's queue.
  previous_hook_ = SetMessageHook([this] { ProcessPending(); });
}

TApplication::~TApplication() {
  SetMessageHook(std::move(previous_hook_));
  g_current = previous_;
  // Wakes readers blocked in WaitNewer, so none waits on an application that is gone.
  screen_.WakeAll();
}

TApplication& TApplication::Current() {
  if (!g_current) throw std::logic_error("no application object on this thread");
  return *g_current;
}

bool TApplication::HasCurrent() {
  return g_current != nullptr;
}

void TApplication::Post(TUiMessage message) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back({std::move(message), nullptr});
  }
  queue_cv_.notify_one();
}

void TApplication::PostTask(std::function<void()> task) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back({{}, std::move(task)});
  }
  queue_cv_.notify_one();
}

void TApplication::PostClick(TControl& control) {
  TForm* form = control.Form();
  if (!form) return;
  // By name through the queue, so a form that is gone by then is simply not found.
  const int64_t id = form->Id();
  std::string name = control.Name();
  PostTask([this, id, name] {
    TForm* f = FindForm(id);
    TControl* c = f ? f->FindControl(name) : nullptr;
    // Unlike DeliverMessage, this checks only EffectivelyEnabled, not whether the form is showing
    // or below a modal form.
    if (c && c->EffectivelyEnabled()) c->Dispatch("click", {});
  });
}

void TApplication::Terminate() {
  {
    std::lock_guard lock(queue_mutex_);
    // Setting the flag under queue_mutex_ keeps HandleMessage's check-then-wait from missing it.
    terminated_ = true;
  }
  queue_cv_.notify_all();
}

bool TApplication::Terminated() const {
  std::lock_guard lock(queue_mutex_);
  return terminated_;
}

void TApplication::Run() {
  while (HandleMessage()) {
  }
}

bool TApplication::HandleMessage() {
  if (Terminated()) return false;
  // Publishing first lets the display see the result of the previous message before this call may
  // block.
  Publish();
  Item item;
  {
    std::lock_guard lock(queue_mutex_);
    if (!queue_.empty()) {
      item = std::move(queue_.front());
      queue_.pop_front();
    }
  }
  // No task and form 0 means the queue was empty, because form ids start at 1; a posted message
  // addressed to form 0 is taken off the queue and dropped the same way.
  if (item.task || item.message.form != 0) {
    // Each delivered item re-arms the idle event, so OnIdle runs once per stretch of empty queue.
    idle_done_ = false;
    Deliver(item);
    return !Terminated();
  }
  if (!idle_done_) {
    idle_done_ = true;
    DoIdle();
    return !Terminated();
  }
  Publish();
  // OnWait replaces the blocking wait and OnTick, so a scripted driver chooses the next action.
  if (OnWait) {
    OnWait();
    return !Terminated();
  }
  std::unique_lock lock(queue_mutex_);
  if (queue_.empty() && !terminated_) {
    // A spurious wake with nothing queued is handled like the 250 ms timeout.
    queue_cv_.wait_for(lock, std::chrono::milliseconds(250));
    if (queue_.empty() && !terminated_) {
      // queue_mutex_ is not recursive, and OnTick may call Post or Terminate, so the lock is
      // dropped around it.
      lock.unlock();
      if (OnTick) OnTick();
      lock.lock();
    }
  }
  return !terminated_;
}

void TApplication::ProcessPending() {
  // Only what is queued now: a handler that posts again is served in the next round, so long
  // work goes on between rounds.
  size_t pending = 0;
  {
    std::lock_guard lock(queue_mutex_);
    pending = queue_.size();
  }
  for (; pending > 0; --pending) {
    Item item;
    {
      std::lock_guard lock(queue_mutex_);
      // Terminate stops the round and leaves the rest queued.
      if (queue_.empty() || terminated_) break;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    idle_done_ = false;
    Deliver(item);
  }
  // OnTick runs on each round, even one with nothing pending; the idle event never runs here.
  if (OnTick) OnTick();
  Publish();
}

void TApplication::DoIdle() {
  if (OnIdle) OnIdle();
}

void TApplication::Deliver(Item& item) {
  // A handler's exception must not end the loop. Handlers log their own failures, so what
  // arrives here escaped a handler's guard; it is reported and the message dropped.
  try {
    if (item.task) {
      item.task();
    } else {
      DeliverMessage(item.message);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Formular-Ereignis: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "Formular-Ereignis: unbekannter Fehler\n");
  }
}

void TApplication::DeliverMessage(const TUiMessage& m) {
  TForm* form = FindForm(m.form);
  // Actions the display sent for a form that closed or was destroyed meanwhile do nothing.
  if (!form || !form->Showing()) return;
  TControl* target = m.control.empty() ? form : form->FindControl(m.control);
  if (!target || !Accepts(*form, target)) return;
  target->Dispatch(m.event, m.value);
}

bool TApplication::Accepts(const TForm& form, const TControl* control) const {
  // Outside controls need only be visible themselves; the form's enabled flag and modal forms
  // above are ignored.
  if (control->OutsideWindow()) return control->Visible();
  // Forms below the topmost modal dialog take no input.
  auto it = std::find(shown_.begin(), shown_.end(), &form);
  for (auto above = it + 1; above < shown_.end(); ++above) {
    if ((*above)->Modal()) return false;
  }
  // The form itself is checked for its own enabled flag only, not its visible flag.
  if (control == &form) return form.Enabled();
  return control->EffectivelyEnabled();
}

TForm* TApplication::FindForm(int64_t id) const {
  for (TForm* f : forms_) {
    if (f->Id() == id) return f;
  }
  return nullptr;
}

Json TApplication::ScreenJson() const {
  Json forms = Json::array();
  for (const TForm* f : shown_) {
    Json j;
    f->Serialize(j);
    forms.push_back(std::move(j));
  }
  return Json{{"forms", std::move(forms)}};
}

void TApplication::Publish() {
  // Compact output with non-ASCII kept as UTF-8; invalid UTF-8 in captions or texts is replaced
  // instead of throwing.
  screen_.Publish(ScreenJson().dump(-1, ' ', false, Json::error_handler_t::replace));
}

void TApplication::Register(TForm& form) {
  form.id_ = next_form_id_++;
  forms_.push_back(&form);
}

void TApplication::Unregister(TForm& form) {
  std::erase(forms_, &form);
  std::erase(shown_, &form);
}

void TApplication::FormShown(TForm& form) {
  // Erase then append moves a listed form to the top without a second entry.
  std::erase(shown_, &form);
  shown_.push_back(&form);
}

void TApplication::FormHidden(TForm& form) {
  std::erase(shown_, &form);
}

void TApplication::RunModal(TForm& form, const std::function<bool()>& done) {
  // The flag is set before Show, so OnShow and the first published state already see a modal form
  // and Accepts blocks the forms below.
  form.modal_ = true;
  form.Show();
  ++modal_depth_;
  // The guard undoes the depth, the modal flag and the showing however the loop is left.
  struct Restore {
    TApplication& app;
    TForm& form;
    ~Restore() {
      --app.modal_depth_;
      form.modal_ = false;
      form.Hide();
    }
  } restore{*this, form};
  // done is checked before each message, so messages queued behind the one that set the result
  // stay for the enclosing loop.
  while (!done() && HandleMessage()) {
  }
}

}  // namespace vela::platform
