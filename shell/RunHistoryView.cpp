#include "shell/RunHistoryView.h"

#include <ctime>
#include <fstream>

#include "platform/Dialogs.h"
#include "shell/RunResult.h"

namespace vela::shell {

namespace {

// How many runs one read of the history takes, and how many reads one page may need when the
// status filter passes few runs.
constexpr size_t kBatch = 50;
constexpr int kMaxBatchesPerPage = 20;

// "YYYY-MM-DDTHH:MM:SS" as a point in local time; nothing when the text is not one.
std::optional<std::time_t> ParseStamp(const std::string& stamp) {
  std::tm tm{};
  if (stamp.size() != 19 ||
      std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6) {
    return std::nullopt;
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// "YYYY-MM-DDTHH:MM:SS" as the suite's users read it: "dd.mm.yyyy hh:mm:ss".
std::string ShownStamp(const std::string& stamp) {
  if (stamp.size() != 19) return stamp;
  return stamp.substr(8, 2) + "." + stamp.substr(5, 2) + "." + stamp.substr(0, 4) + " " +
         stamp.substr(11);
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

HistoryRow RowOfRun(const host::RunOverview& run, host::KindTables& kinds) {
  HistoryRow row;
  row.run = run.run;
  row.kind = run.kind;
  std::optional<host::KindInfo> info = kinds.Get(static_cast<uint8_t>(run.kind));
  row.generator = info ? info->display_caption : "Art " + std::to_string(run.kind);
  row.configuration = run.user.empty() ? "(Standard)" : run.user;
  row.started = ShownStamp(run.started_at);

  std::optional<ResultLineValues> result;
  bool ended = false, cancelled = false;
  for (const std::string& text : run.texts) {
    if (auto parsed = ParseResultLine(text)) result = parsed;
    if (StartsWith(text, "Ende der Verarbeitung")) ended = true;
    if (StartsWith(text, "Abbruch der Verarbeitung")) ended = cancelled = true;
  }
  if (result) {
    row.status = RunStatusText(result->status);
    row.duration = result->duration;
    row.files = std::to_string(result->files);
    row.records = std::to_string(result->records);
    row.warnings = std::to_string(result->warnings);
    row.errors = std::to_string(result->errors);
    return row;
  }
  if (ended) {
    // Ended, but its result line is missing (the log could not take it).
    row.status = RunStatusText(cancelled ? RunStatus::kCancelled : RunStatus::kDone);
    const auto from = ParseStamp(run.started_at), to = ParseStamp(run.last_at);
    if (from && to) {
      row.duration =
          platform::FormatElapsed(std::chrono::seconds(static_cast<int64_t>(*to - *from)));
    }
    return row;
  }
  // No end line: still going, or killed on the way.
  row.status = run.process_alive ? kRunStatusRunning : RunStatusText(RunStatus::kFailed);
  return row;
}

HistoryPage RunHistoryView::Page(const HistoryFilter& filter, int64_t before_run, size_t size) {
  HistoryPage page;
  int64_t cursor = before_run;
  for (int batch = 0; batch < kMaxBatchesPerPage; ++batch) {
    const std::vector<host::RunOverview> runs =
        suite_.History().Runs({.kind = filter.kind, .before_run = cursor, .limit = kBatch});
    for (const host::RunOverview& r : runs) {
      HistoryRow row = RowOfRun(r, suite_.Kinds());
      if (!filter.status.empty() && row.status != filter.status) {
        cursor = r.run;
        continue;
      }
      if (page.rows.size() == size) {
        page.older = true;
        page.next_before = cursor;
        return page;
      }
      page.rows.push_back(std::move(row));
      cursor = r.run;
    }
    if (runs.size() < kBatch) return page;
  }
  // Many runs passed the filter by: the rest is a page further on.
  page.older = true;
  page.next_before = cursor;
  return page;
}

std::string RunHistoryView::RunLogText(int64_t run, size_t max_bytes) {
  std::optional<host::RunLogBlock> block = suite_.History().RunLog(run);
  if (!block || block->to <= block->from) return {};
  std::ifstream in(block->path, std::ios::binary);
  if (!in) return "Die Datei " + block->path.string() + " ist nicht mehr vorhanden.";
  const auto length = static_cast<size_t>(block->to - block->from);
  std::string text(std::min(length, max_bytes), '\0');
  in.seekg(block->from);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  if (length > max_bytes) {
    text += "\n… gekürzt; vollständig in " + block->path.string() + " (Bytes " +
            std::to_string(block->from) + " bis " + std::to_string(block->to) + ")";
  }
  return text;
}

}  // namespace vela::shell
