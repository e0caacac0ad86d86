/*
 * Stores and reads the suite's host data in SQLite: program context, named configurations, kind
 * tables, system parameters, exporter bookmarks and three logs. Each read or stored value prepares
 * a fresh statement on the shared Database. Log entries are not written through that Database;
 * they go to a LogWriter as LogRow values stamped with NowText and the current run. Their readers
 * list them back in seq order through Tail. Every log write is noexcept: if it fails, LogFallback
 * takes over. A message is shown through the display callback when one is set and the program is
 * not in batch mode; otherwise it is logged.
 */
#include "host/sqlite/Services.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/Text.h"

namespace vela::host::sqlite {

std::string NowText() {
  // The format pattern yields local time with a literal T between date and time, the same text
  // stored in saved_at, created_at, booked_at and each log row.
  return platform::FormatLocal("yyyy-mm-ddThh:nn:ss");
}

namespace {

// Last resort of a log that cannot be written: standard error, never an exception. The entry
// is lost to the suite, which is an error of the run.
void LogFallback(std::string_view what, std::string_view text) noexcept {
  ErrorState::Note();
  try {
    std::cerr << "[log unavailable: " << what << "] " << text << '\n';
  } catch (...) {
  }
}

// LIMIT/OFFSET clause giving the newest n rows of a table ordered by seq (0 = all).
std::string LastN(size_t n) {
  // Gives a WHERE filter, not a LIMIT, with {T} left for Tail to fill in. For example, n=3 with
  // MAX(seq)=10 gives seq > 7, which keeps seq 8, 9 and 10. An empty table gives seq > -3.
  return n == 0 ? std::string()
                : " WHERE seq > (SELECT COALESCE(MAX(seq),0) FROM {T}) - " + std::to_string(n);
}

// The run an entry belongs to: none outside a run.
Value RunValue(const CurrentRunNumber* run) {
  // A null pointer and any value at or below zero both give the empty value, so the row's run
  // column is left without a number.
  const int64_t n = run ? run->load() : 0;
  if (n > 0) return n;
  return std::monostate{};
}

std::string Tail(const char* table, const char* columns, size_t n) {
  std::string where = LastN(n);
  // The placeholder occurs once, inside the subquery, so the newest-n filter counts against the
  // same table that is selected from.
  if (!where.empty()) where.replace(where.find("{T}"), 3, table);
  // For example, Tail("error_log", "seq", 5) gives SELECT seq FROM error_log WHERE seq > (SELECT
  // COALESCE(MAX(seq),0) FROM error_log) - 5 ORDER BY seq. With n = 0 it gives all rows, oldest
  // first.
  return std::string("SELECT ") + columns + " FROM " + table + where + " ORDER BY seq";
}

}  // namespace

ProgramContextData LoadProgramContext(Database& db) {
  ProgramContextData d;
  Statement st = db.Prepare(
      "SELECT context_text, program_title, client_no, client_code, customer_name, customer_id, "
      "currency_code, default_currency_code, home_currency_code, default_tax_country, "
      "terminal_id, session_suffix, booking_stamp, app_count, picture_extension, null_date, "
      "form_query_value, batch_export_kind, batch_export_type, decimal_separator, "
      "short_date_format "
      "FROM program_context LIMIT 1");
  // With no row, the caller gets a default-constructed ProgramContextData.
  if (!st.Step()) return d;
  d.context_text = st.Text(0);
  d.program_title = st.Text(1);
  // The stored integer is narrowed to 16 bits here.
  d.client_no = static_cast<int16_t>(st.Int(2));
  d.client_code = st.Text(3);
  d.customer_name = st.Text(4);
  d.customer_id = st.Text(5);
  d.currency_code = st.Text(6);
  d.default_currency_code = st.Text(7);
  d.home_currency_code = st.Text(8);
  d.default_tax_country = st.Text(9);
  d.terminal_id = st.Text(10);
  d.session_suffix = st.Text(11);
  d.booking_stamp = st.Text(12);
  d.app_count = static_cast<int>(st.Int(13));
  // A NULL column keeps the default extension; an empty text would overwrite it.
  if (!st.IsNull(14)) d.picture_extension = st.Text(14);
  d.null_date = st.Text(15);
  d.form_query_value = static_cast<int>(st.Int(16));
  d.batch_export_kind = static_cast<int>(st.Int(17));
  d.batch_export_type = static_cast<int>(st.Int(18));
  // Only a one-character text replaces the default separator; empty or longer values are ignored.
  if (const std::string sep = st.Text(19); sep.size() == 1) d.decimal_separator = sep[0];
  // An empty format keeps the default.
  if (!st.Text(20).empty()) d.short_date_format = st.Text(20);
  return d;
}

// ---- configuration store ----

bool SqliteConfigStore::Exists(const StoreAddress& at, std::string_view name) {
  Statement st = db_.Prepare(
      "SELECT 1 FROM configurations WHERE context=? AND section=? AND entry=? AND name=?");
  // Exists, Load, Delete and Save all match a row on context, section, entry and the ConfigName of
  // the name, so they agree on which row a name means.
  st.Bind(1, at.context).Bind(2, at.section).Bind(3, at.entry).Bind(4, ConfigName(name));
  return st.Step();
}

std::optional<std::vector<std::string>> SqliteConfigStore::Load(const StoreAddress& at,
                                                                std::string_view name) {
  Statement st = db_.Prepare(
      "SELECT lines FROM configurations WHERE context=? AND section=? AND entry=? AND name=?");
  st.Bind(1, at.context).Bind(2, at.section).Bind(3, at.entry).Bind(4, ConfigName(name));
  if (!st.Step()) return std::nullopt;
  // nlohmann throws on text that is not JSON, and get<std::string> below throws on any element
  // that is not a string. Only a well-formed array of strings comes back.
  auto j = nlohmann::json::parse(st.Text(0));
  if (!j.is_array()) throw ReadError("configuration lines are not a list");
  std::vector<std::string> lines;
  lines.reserve(j.size());
  for (const auto& e : j) lines.push_back(e.get<std::string>());
  return lines;
}

void SqliteConfigStore::Save(const StoreAddress& at, std::string_view name,
                             const std::vector<std::string>& lines, std::string_view owner) {
  // Only saving checks the name; lookups take any name.
  CheckConfigName(name);
  nlohmann::json j = lines;
  // The upsert keeps one row per address and name. Saving again replaces owner, lines and
  // timestamp in place.
  Statement st = db_.Prepare(
      "INSERT INTO configurations (context, section, entry, name, owner, lines, saved_at) "
      "VALUES (?,?,?,?,?,?,?) ON CONFLICT (context, section, entry, name) DO UPDATE SET "
      "owner=excluded.owner, lines=excluded.lines, saved_at=excluded.saved_at");
  st.Bind(1, at.context).Bind(2, at.section).Bind(3, at.entry).Bind(4, ConfigName(name));
  st.Bind(5, owner).Bind(6, j.dump()).Bind(7, NowText());
  st.Run();
}

bool SqliteConfigStore::Delete(const StoreAddress& at, std::string_view name) {
  Statement st = db_.Prepare(
      "DELETE FROM configurations WHERE context=? AND section=? AND entry=? AND name=?");
  st.Bind(1, at.context).Bind(2, at.section).Bind(3, at.entry).Bind(4, ConfigName(name));
  st.Run();
  // Changes counts the rows the DELETE removed, so deleting a name that is absent returns false.
  return db_.Changes() > 0;
}

std::vector<std::string> SqliteConfigStore::List(const StoreAddress& at) {
  Statement st = db_.Prepare(
      "SELECT name FROM configurations WHERE context=? AND section=? AND entry=? ORDER BY name");
  st.Bind(1, at.context).Bind(2, at.section).Bind(3, at.entry);
  std::vector<std::string> names;
  while (st.Step()) names.push_back(st.Text(0));
  return names;
}

std::vector<StoreAddress> SqliteConfigStore::Addresses(std::string_view context) {
  Statement st = db_.Prepare(
      "SELECT DISTINCT section, entry FROM configurations WHERE context=? ORDER BY section, entry");
  st.Bind(1, context);
  std::vector<StoreAddress> out;
  while (st.Step()) out.push_back({std::string(context), st.Text(0), st.Text(1)});
  return out;
}

// ---- kind tables ----

namespace {
// The last column falls back to display_caption when generator_name is NULL or empty. ReadKind
// depends on this column order.
constexpr const char* kKindColumns =
    "kind, display_caption, processing_caption, key_text, is_importer, scheduler_name, "
    "store_entry, COALESCE(NULLIF(generator_name,''), display_caption)";

KindInfo ReadKind(Statement& st) {
  KindInfo k;
  k.kind = static_cast<int>(st.Int(0));
  k.display_caption = st.Text(1);
  k.processing_caption = st.Text(2);
  k.key_text = st.Text(3);
  k.is_importer = st.Int(4) != 0;
  k.scheduler_name = st.Text(5);
  k.store_entry = st.Text(6);
  k.generator_name = st.Text(7);
  return k;
}
}  // namespace

std::optional<KindInfo> SqliteKindTables::Get(uint8_t kind) {
  Statement st =
      db_.Prepare(std::string("SELECT ") + kKindColumns + " FROM generator_kinds WHERE kind = ?");
  // The top bit is masked off, so for example kind 130 looks up row 2.
  st.Bind(1, static_cast<int>(kind & 127));
  if (!st.Step()) return std::nullopt;
  return ReadKind(st);
}

std::vector<KindInfo> SqliteKindTables::All() {
  Statement st =
      db_.Prepare(std::string("SELECT ") + kKindColumns + " FROM generator_kinds ORDER BY kind");
  std::vector<KindInfo> out;
  while (st.Step()) out.push_back(ReadKind(st));
  return out;
}

// ---- error log ----

void SqliteErrorLog::Write(LogLevel level, std::string_view operation,
                           std::string_view exception_class, std::string_view message) noexcept {
  try {
    // Level is stored as its integer value. Any exception from building or writing the row is
    // caught, so the noexcept contract holds.
    writer_.Write({LogRow::kError,
                   {NowText(), int64_t{static_cast<int>(level)}, std::string(operation),
                    std::string(exception_class), std::string(message), RunValue(run_)}});
  } catch (...) {
    LogFallback("error log", message);
  }
}

std::vector<ErrorLogEntry> SqliteErrorLog::Entries(size_t last_n) {
  Statement st = db_.Prepare(
      Tail("error_log", "seq, logged_at, level, operation, exception_class, message", last_n));
  std::vector<ErrorLogEntry> out;
  while (st.Step()) {
    out.push_back(
        {st.Int(0), st.Text(1), static_cast<int>(st.Int(2)), st.Text(3), st.Text(4), st.Text(5)});
  }
  return out;
}

int64_t SqliteErrorLog::LastSeq() {
  // This gives a mark for CountSince: entries logged later have a higher seq. An empty log gives
  // 0.
  return db_.QueryInt("SELECT COALESCE(MAX(seq), 0) FROM error_log").value_or(0);
}

int64_t SqliteErrorLog::CountSince(int64_t after_seq, LogLevel min_level) {
  // Counts only entries after the mark whose level is at least min_level, compared as integers.
  Statement st = db_.Prepare("SELECT COUNT(*) FROM error_log WHERE seq > ? AND level >= ?");
  st.Bind(1, after_seq).Bind(2, static_cast<int>(min_level));
  return st.Step() ? st.Int(0) : 0;
}

// ---- menu log ----

void SqliteMenuLog::Append(int kind, std::string_view user, int value_1, int value_2,
                           std::string_view text) noexcept {
  try {
    // The log text itself is what LogFallback prints if this write throws.
    writer_.Write({LogRow::kMenu,
                   {NowText(), int64_t{kind}, std::string(user), int64_t{value_1}, int64_t{value_2},
                    std::string(text), RunValue(run_)}});
  } catch (...) {
    LogFallback("menu log", text);
  }
}

std::vector<MenuLogEntry> SqliteMenuLog::Entries(size_t last_n) {
  Statement st = db_.Prepare(
      Tail("menu_log", "seq, logged_at, kind, \"user\", value_1, value_2, text", last_n));
  std::vector<MenuLogEntry> out;
  while (st.Step()) {
    out.push_back({st.Int(0), st.Text(1), static_cast<int>(st.Int(2)), st.Text(3),
                   static_cast<int>(st.Int(4)), static_cast<int>(st.Int(5)), st.Text(6)});
  }
  return out;
}

// ---- messages ----

std::string SqliteMessages::Text(std::string_view group, int number) {
  Statement st =
      db_.Prepare("SELECT text FROM message_catalogue WHERE \"group\" = ? AND number = ?");
  st.Bind(1, group).Bind(2, number);
  if (st.Step()) return st.Text(0);
  // With no catalogue row, for example group E and number 12, this returns "Meldung E 12".
  return "Meldung " + std::string(group) + " " + std::to_string(number);
}

std::string SqliteMessages::Caption(std::string_view group, int number) {
  Statement st =
      db_.Prepare("SELECT caption FROM message_catalogue WHERE \"group\" = ? AND number = ?");
  st.Bind(1, group).Bind(2, number);
  // A missing row and a NULL caption both fall back to the group name.
  if (st.Step() && !st.IsNull(0)) return st.Text(0);
  return std::string(group);
}

void SqliteMessages::DoShow(std::string_view group, int number, std::string_view text,
                            std::string_view operation, std::string_view level) noexcept {
  Display display;
  {
    std::lock_guard lock(display_mutex_);
    // Copying the callback and releasing the lock before calling it means display runs without
    // holding display_mutex_. This lets it call SetDisplay without blocking on the same mutex.
    display = display_;
  }
  if (context_.BatchMode() || !display) {
    DoLog(group, number, text, operation, level);
    return;
  }
  try {
    // The catalogue text for group and number is combined with the caller's text by
    // FormatCatalogueText.
    ShownMessage m{std::string(group), number, Caption(group, number),
                   FormatCatalogueText(Text(group, number), text), std::string(level)};
    display(m);
  } catch (...) {
    // A failure in lookup, formatting or the display itself still leaves the message in the
    // message log.
    DoLog(group, number, text, operation, level);
  }
}

void SqliteMessages::DoLog(std::string_view group, int number, std::string_view text,
                           std::string_view operation, std::string_view level) noexcept {
  try {
    writer_.Write({LogRow::kMessage,
                   {NowText(), std::string(group), int64_t{number}, std::string(operation),
                    std::string(text), std::string(level), RunValue(run_)}});
  } catch (...) {
    LogFallback("message log", text);
  }
}

std::vector<MessageLogEntry> SqliteMessages::Entries(size_t last_n) {
  Statement st = db_.Prepare(
      Tail("message_log", "seq, logged_at, \"group\", number, operation, text, level", last_n));
  std::vector<MessageLogEntry> out;
  while (st.Step()) {
    out.push_back({st.Int(0), st.Text(1), st.Text(2), static_cast<int>(st.Int(3)), st.Text(4),
                   st.Text(5), st.Text(6)});
  }
  return out;
}

void SqliteMessages::SetDisplay(Display display) {
  std::lock_guard lock(display_mutex_);
  display_ = std::move(display);
}

// ---- exporter manifest ----

void SqliteManifest::MenuLogAppend(int kind, std::string_view user, int value_1, int value_2,
                                   std::string_view text) noexcept {
  menu_.Append(kind, user, value_1, value_2, text);
}

void SqliteManifest::BookmarkExportError(int kind, std::string_view section, int number,
                                         std::string_view text, bool flag) {
  Statement st = db_.Prepare(
      "INSERT INTO export_error_bookmarks (created_at, kind, section, number, text, flag, "
      "committed) VALUES (?,?,?,?,?,?,0)");
  // New bookmarks start with committed = 0, so they stay uncommitted until CommitExportErrors runs
  // for their kind.
  st.Bind(1, NowText()).Bind(2, kind).Bind(3, section).Bind(4, number).Bind(5, text);
  st.Bind(6, flag);
  st.Run();
}

void SqliteManifest::CommitExportErrors(int kind) {
  // Marks every bookmark of the kind, including ones added earlier and already committed.
  Statement st = db_.Prepare("UPDATE export_error_bookmarks SET committed = 1 WHERE kind = ?");
  st.Bind(1, kind);
  st.Run();
}

void SqliteManifest::DeleteOldExportErrors(int kind, bool enabled) {
  // DeleteOldExportErrors removes only committed bookmarks, so those added since the last commit
  // survive. When disabled, it does nothing.
  if (!enabled) return;
  Statement st = db_.Prepare("DELETE FROM export_error_bookmarks WHERE kind = ? AND committed = 1");
  st.Bind(1, kind);
  st.Run();
}

std::vector<ExportErrorBookmark> SqliteManifest::ExportErrors(int kind) {
  Statement st = db_.Prepare(
      "SELECT seq, kind, section, number, text, flag, committed FROM export_error_bookmarks "
      "WHERE kind = ? ORDER BY seq");
  st.Bind(1, kind);
  std::vector<ExportErrorBookmark> out;
  while (st.Step()) {
    out.push_back({st.Int(0), static_cast<int>(st.Int(1)), st.Text(2), static_cast<int>(st.Int(3)),
                   st.Text(4), st.Int(5) != 0, st.Int(6) != 0});
  }
  return out;
}

std::string SqliteManifest::CodeListEntry(std::string_view list, int value) {
  // The value is a 1-based position in code order: value 3 binds OFFSET 2 and reads the third row.
  // Zero, negative values and positions past the end give an empty name.
  if (value < 1) return {};
  Statement st =
      db_.Prepare("SELECT name FROM code_lists WHERE list = ? ORDER BY code LIMIT 1 OFFSET ?");
  st.Bind(1, list).Bind(2, value - 1);
  return st.Step() ? st.Text(0) : std::string();
}

std::string SqliteManifest::ExportKindName(int value) {
  return CodeListEntry("export_kind", value);
}
std::string SqliteManifest::ExportTypeName(int value) {
  return CodeListEntry("export_type", value);
}

std::vector<std::string> SqliteManifest::ExistingFeatures() {
  Statement st = db_.Prepare(
      "SELECT DISTINCT slot, COALESCE(feature_id,'') FROM article_features "
      "WHERE COALESCE(feature_id,'') <> '' ORDER BY 1, 2");
  std::vector<std::string> out;
  while (st.Step()) out.push_back(std::to_string(st.Int(0)) + "=" + st.Text(1));
  return out;
}

std::vector<std::string> SqliteManifest::ExistingGoodsGroups() {
  Statement st = db_.Prepare(
      "SELECT number FROM goods_groups WHERE system_key = (SELECT key FROM goods_group_systems "
      "ORDER BY is_default DESC, key LIMIT 1) ORDER BY number");
  std::vector<std::string> out;
  while (st.Step()) out.push_back(st.Text(0));
  return out;
}

// ---- system parameters ----

namespace {
bool TextToBool(const std::string& v) {
  // Only these exact spellings count as true; anything else, including "yes" or " 1", reads as
  // false.
  return v == "1" || v == "true" || v == "TRUE" || v == "J" || v == "j";
}
}  // namespace

std::optional<SystemParam> SqliteSystemParams::Get(std::string_view key) {
  Statement st = db_.Prepare("SELECT key, type, value FROM system_parameters WHERE key = ?");
  st.Bind(1, ConfigName(key));
  if (!st.Step()) return std::nullopt;
  return SystemParam{st.Text(0), st.Text(1), st.Text(2)};
}

bool SqliteSystemParams::GetBool(std::string_view key) {
  auto p = Get(key);
  // A missing key reads as false.
  return p && TextToBool(p->value);
}

int64_t SqliteSystemParams::GetInt(std::string_view key) {
  auto p = Get(key);
  if (!p) return 0;
  // Blanks may lead, as they always could; anything else makes no number.
  return platform::ParseInt(platform::TrimLeft(p->value), 0);
}

std::string SqliteSystemParams::GetText(std::string_view key) {
  auto p = Get(key);
  // A missing key reads as an empty text, the same as a stored empty value.
  return p ? p->value : std::string();
}

void SqliteSystemParams::Set(std::string_view key, std::string_view type, std::string_view value) {
  std::string v(value);
  // The empty key is rejected before the type and value are checked.
  if (key.empty()) throw InvalidInput("empty parameter key");
  if (type == "bool") {
    if (TextToBool(v)) {
      // Boolean values are stored only as "1" or "0", whatever spelling was given.
      v = "1";
    } else if (v == "0" || v == "false" || v == "FALSE" || v == "N" || v == "n") {
      v = "0";
    } else {
      throw InvalidInput("not a Boolean value: " + v);
    }
  } else if (type == "int") {
    // The integer is checked after leading blanks are trimmed, but the value is stored untrimmed,
    // matching what GetInt accepts.
    if (!platform::TryParseInt(platform::TrimLeft(v))) throw InvalidInput("not an integer: " + v);
  } else if (type != "text") {
    throw InvalidInput("unknown parameter type: " + std::string(type));
  }
  Statement st = db_.Prepare(
      "INSERT INTO system_parameters (key, type, value) VALUES (?,?,?) "
      "ON CONFLICT (key) DO UPDATE SET type=excluded.type, value=excluded.value");
  st.Bind(1, ConfigName(key)).Bind(2, type).Bind(3, v);
  st.Run();
}

std::vector<SystemParam> SqliteSystemParams::All() {
  Statement st = db_.Prepare("SELECT key, type, value FROM system_parameters ORDER BY key");
  std::vector<SystemParam> out;
  while (st.Step()) out.push_back({st.Text(0), st.Text(1), st.Text(2)});
  return out;
}

}  // namespace vela::host::sqlite
