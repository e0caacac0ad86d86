// The progress line of an unattended run on a terminal: one line on standard error, redrawn in
// place at most every few tenths of a second, ended with a line feed when the run ends.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "shell/BatchRun.h"

namespace vela::shell {

class TerminalProgress {
 public:
  explicit TerminalProgress(std::FILE* out,
                            std::chrono::milliseconds interval = std::chrono::milliseconds(200))
      : out_(out), interval_(interval) {}

  void Start(std::string caption);
  void Update(const ProgressValues& values);
  void Finish();

  // The text of one line.
  static std::string Line(const std::string& caption, const ProgressValues& values);

 private:
  void Draw(const std::string& text);
  std::FILE* out_;
  std::chrono::milliseconds interval_;
  std::string caption_;
  bool active_ = false;
  std::optional<std::chrono::steady_clock::time_point> last_draw_;
  std::optional<ProgressValues> pending_;
};

}  // namespace vela::shell
