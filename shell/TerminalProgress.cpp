/*
 * Redraws one status line in place. Start shows the caption, Update draws at most once per
 * interval and keeps the newest skipped values, and Finish draws those before ending the line with
 * a line feed.
 */
#include "shell/TerminalProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace vela::shell {

// Only the base name of the file is shown, and its segment is left out when there is none, as in
// "Export | a.mde | Datei 2/5 | Sätze 10 | gesamt 40".
std::string TerminalProgress::Line(const std::string& caption, const ProgressValues& v) {
  std::string line = caption;
  const std::string file = std::filesystem::path(v.file_name).filename().string();
  if (!file.empty()) line += " | " + file;
  line += " | Datei " + v.cur_file_count + "/" + v.file_count;
  line += " | Sätze " + v.file_set_count + " | gesamt " + v.set_count;
  return line;
}

void TerminalProgress::Start(std::string caption) {
  caption_ = std::move(caption);
  active_ = true;
  last_draw_.reset();
  // Values left from an earlier run must not be drawn by this run's Finish.
  pending_.reset();
  Draw(caption_);
}

void TerminalProgress::Update(const ProgressValues& values) {
  if (!active_) return;
  const auto now = std::chrono::steady_clock::now();
  // Within the interval only the newest values are kept; a later Update or Finish draws them.
  if (last_draw_ && now - *last_draw_ < interval_) {
    pending_ = values;
    return;
  }
  pending_.reset();
  Draw(Line(caption_, values));
}

void TerminalProgress::Finish() {
  if (!active_) return;
  if (pending_) Draw(Line(caption_, *pending_));
  std::fputc('\n', out_);
  std::fflush(out_);
  active_ = false;
}

void TerminalProgress::Draw(const std::string& text) {
  std::string shown = text;
  winsize ws{};
  // The line is clipped only when the width is known: with 80 columns, a 95-byte line keeps 79
  // bytes, leaving the last column empty.
  if (ioctl(fileno(out_), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1 && shown.size() >= ws.ws_col) {
    // Keep the line on one row so that the carriage return redraws it in place.
    shown.resize(ws.ws_col - 1);
    // A multi-byte UTF-8 character at the cut end, whole or cut, is dropped in full: first its
    // continuation bytes, then its lead byte.
    while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) {
      shown.pop_back();
    }
    if (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0x80)) shown.pop_back();
  }
  // The carriage return goes to the start of the row, and ESC [K clears what an older, longer line
  // left there.
  std::fprintf(out_, "\r\033[K%s", shown.c_str());
  std::fflush(out_);
  last_draw_ = std::chrono::steady_clock::now();
}

}  // namespace vela::shell
