// Test support: drives forms through the application's message queue as the display would,
// without a browser. Steps run one at a time whenever the application waits for the user; each
// step may inspect the open forms and post the user's next actions.
//
//   TApplication app;
//   TfrmBeispiel f;
//   FormDriver d(app);
//   d.Then([&] { d.Click(f, "btnStart"); })         // opens a modal dialog ...
//    .Then([&] { d.Click(*app.TopForm(), "btnOk"); })  // ... which the next step closes
//    .Run();
//
// A step list that ends while a modal dialog still waits fails the test and terminates the
// application, so the dialog's loop returns.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "platform/Forms.h"

namespace vela::platform::testing {

class FormDriver {
 public:
  explicit FormDriver(TApplication& app) : app_(app) {
    app_.OnWait = [this] { NextStep(); };
  }
  ~FormDriver() { app_.OnWait = nullptr; }

  FormDriver& Then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
  }

  // Runs the message loop until every step ran and nothing is left to handle.
  void Run() {
    done_ = false;
    while (!done_ && app_.HandleMessage()) {
    }
  }

  // The user's actions, as the display posts them.
  void Send(const TForm& form, std::string control, std::string event, Json value = {}) {
    app_.Post({form.Id(), std::move(control), std::move(event), std::move(value)});
  }
  void Click(const TForm& form, std::string control) { Send(form, std::move(control), "click"); }
  void DblClick(const TForm& form, std::string control, int index) {
    Send(form, std::move(control), "dblclick", index);
  }
  void Select(const TForm& form, std::string control, int index) {
    Send(form, std::move(control), "select", index);
  }
  void Check(const TForm& form, std::string control, bool checked) {
    Send(form, std::move(control), "check", checked);
  }
  void CheckItem(const TForm& form, std::string control, int index, bool checked) {
    Send(form, std::move(control), "check", Json{{"index", index}, {"checked", checked}});
  }
  void Change(const TForm& form, std::string control, std::string text) {
    Send(form, std::move(control), "change", std::move(text));
  }
  void Key(const TForm& form, std::string key) { Send(form, "", "key", std::move(key)); }

 private:
  void NextStep() {
    if (steps_.empty()) {
      if (app_.ModalDepth() > 0) {
        ADD_FAILURE() << "the steps ended while a modal dialog waits: "
                      << (app_.TopForm() ? app_.TopForm()->Name() : std::string("?"));
        app_.Terminate();
      }
      done_ = true;
      return;
    }
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    step();
  }

  TApplication& app_;
  std::deque<std::function<void()>> steps_;
  bool done_ = false;
};

}  // namespace vela::platform::testing
