// A settings interface for the tests: the frame holds the lines a user "typed", the form runs
// a script of button clicks as its modal loop, and the store dialogs answer with set names.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/ConfigDialogs.h"

namespace vela::testing {

// Keeps the settings lines the generator shows in `shown`. WriteSettings replaces the list's lines
// with `typed`, as if the user had entered them.
class FakeFrame : public framework::TConfigFrame {
 public:
  void SetShowButtons(bool show) override { buttons_shown = show; }
  void ShowSettings(const framework::SettingsList& s) override { shown = s.Lines(); }
  void WriteSettings(framework::SettingsList& s) override { s.SetLines(typed); }
  void FocusControl(std::string_view name) override { focused = name; }

  bool buttons_shown = false;
  std::vector<std::string> shown;
  std::vector<std::string> typed;
  std::string focused;
};

class FakeForm : public framework::TConfigForm {
 public:
  FakeForm(std::function<void(FakeForm&)> script, std::string* caption_sink)
      : script_(std::move(script)), caption_sink_(caption_sink) {}
  void SetCaption(std::string c) override { *caption_sink_ = std::move(c); }
  void SetClientSize(int w, int h) override { width = w, height = h; }
  // The script stands for the user's clicks during the modal loop. Whatever modal result it leaves
  // is returned; without a script the form's initial result comes back.
  framework::TModalResult ShowModal() override {
    if (script_) script_(*this);
    return ModalResult();
  }
  int width = 0, height = 0;

 private:
  std::function<void(FakeForm&)> script_;
  std::string* caption_sink_;
};

class FakeConfigUi : public framework::ConfigUi {
 public:
  // Installs itself as the settings interface for its lifetime and restores the previous one when
  // destroyed, so instances must end in reverse order.
  FakeConfigUi() { previous_ = framework::SetConfigUi(this); }
  ~FakeConfigUi() override { framework::SetConfigUi(previous_); }

  // Keeps a raw pointer so tests can set `typed` or read `shown` on the frame it hands out.
  std::unique_ptr<framework::TConfigFrame> CreateFrame() override {
    auto f = std::make_unique<FakeFrame>();
    frame = f.get();
    return f;
  }
  // Records the setup name. Each form gets a copy of the current form_script and writes its
  // caption into form_caption.
  std::unique_ptr<framework::TConfigForm> CreateForm(std::string_view setup_name) override {
    form_setup_name = setup_name;
    return std::make_unique<FakeForm>(form_script, &form_caption);
  }
  // The load, save and delete dialogs each record the names offered and all return the same
  // `answer`.
  std::optional<std::string> LoadDialog(const host::StoreAddress&,
                                        const std::vector<std::string>& names) override {
    offered = names;
    return answer;
  }
  std::optional<std::string> SaveDialog(const host::StoreAddress&,
                                        const std::vector<std::string>& names,
                                        std::string_view) override {
    offered = names;
    return answer;
  }
  std::optional<std::string> DeleteDialog(const host::StoreAddress&,
                                          const std::vector<std::string>& names) override {
    offered = names;
    return answer;
  }

  FakeFrame* frame = nullptr;  // owned by the generator
  std::function<void(FakeForm&)> form_script;
  std::string form_setup_name;
  std::string form_caption;
  std::optional<std::string> answer;
  std::vector<std::string> offered;

 private:
  framework::ConfigUi* previous_ = nullptr;
};

}  // namespace vela::testing
