#include "tools/SuiteImport.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace vela::tools {

namespace {

using host::sqlite::Database;
using host::sqlite::Statement;
using nlohmann::ordered_json;

struct Column {
  std::string name;
  std::string type;  // declared type, upper case
  bool required = false;
};

struct Family {
  std::string name;
  std::vector<Column> columns;
};

// Tables that are not interchange families.
bool IsInternalTable(const std::string& name) {
  return name.rfind("sqlite_", 0) == 0;
}

std::map<std::string, Family> ReadFamilies(Database& db) {
  std::map<std::string, Family> out;
  Statement tables = db.Prepare("SELECT name FROM sqlite_schema WHERE type = 'table'");
  while (tables.Step()) {
    std::string t = tables.Text(0);
    if (IsInternalTable(t)) continue;
    Family f{t, {}};
    Statement info =
        db.Prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    info.Bind(1, t);
    while (info.Step()) {
      Column c{info.Text(0), info.Text(1), false};
      for (auto& ch : c.type) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      // Required: NOT NULL without a default; an AUTOINCREMENT key is filled by the database.
      bool autokey = info.Int(4) == 1 && c.type == "INTEGER" && c.name == "seq";
      c.required = (info.Int(2) != 0 && info.IsNull(3) && !autokey) || c.type == "IMAGEFILETEXT";
      f.columns.push_back(c);
    }
    out.emplace(t, std::move(f));
  }
  return out;
}

[[noreturn]] void Bad(const std::string& family, size_t index, const std::string& field,
                      const std::string& what) {
  std::ostringstream os;
  os << family << "[" << index << "]";
  if (!field.empty()) os << "." << field;
  os << ": " << what;
  throw ImportError(os.str());
}

bool ValidDate(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[static_cast<size_t>(i)] < '0' || s[static_cast<size_t>(i)] > '9') return false;
  int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool ValidTime(const std::string& s) {
  if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (s[static_cast<size_t>(i)] < '0' || s[static_cast<size_t>(i)] > '9') return false;
  return std::stoi(s.substr(0, 2)) < 24 && std::stoi(s.substr(3, 2)) < 60 &&
         std::stoi(s.substr(6, 2)) < 60;
}

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Binds one JSON value to the statement after checking it against the column's type.
void BindChecked(Statement& st, int idx, const Column& col, const ordered_json& v,
                 const std::string& family, size_t index) {
  const std::string& t = col.type;
  auto bad = [&](const std::string& what) { Bad(family, index, col.name, what); };
  if (v.is_null()) {
    if (col.required) bad("is required");
    st.BindNull(idx);
    return;
  }
  if (t == "BLOB") {
    bad("stored data cannot come from the interchange file");
  } else if (t == "INTEGER" || t == "INT16") {
    if (!v.is_number_integer()) bad("expected an integer");
    int64_t x = v.get<int64_t>();
    int64_t lo = t == "INT16" ? -32768 : INT32_MIN, hi = t == "INT16" ? 32767 : INT32_MAX;
    if (x < lo || x > hi) bad("integer out of range");
    st.Bind(idx, x);
  } else if (t == "BOOL") {
    if (!v.is_boolean()) bad("expected true or false");
    st.Bind(idx, v.get<bool>());
  } else if (t == "DECIMAL") {
    if (!v.is_number()) bad("expected a number");
    st.Bind(idx, v.get<double>());
  } else if (t == "TEXTLIST") {
    if (!v.is_array()) bad("expected a list of texts");
    for (const auto& e : v)
      if (!e.is_string()) bad("expected a list of texts");
    st.Bind(idx, v.dump());
  } else {
    if (!v.is_string()) bad("expected a text");
    std::string s = v.get<std::string>();
    if (t == "CHAR1" && Utf8Length(s) != 1) bad("expected exactly one character");
    if (t == "DATETEXT" && !ValidDate(s)) bad("expected a date YYYY-MM-DD");
    if (t == "TIMETEXT" && !ValidTime(s)) bad("expected a time HH:MM:SS");
    if (t == "DATETIMETEXT" &&
        (s.size() != 19 || s[10] != 'T' || !ValidDate(s.substr(0, 10)) || !ValidTime(s.substr(11))))
      bad("expected a date and time YYYY-MM-DDTHH:MM:SS");
    st.Bind(idx, s);
  }
}

// A system parameter's value is typed by the record's own "type" field; it is stored as text.
void BindParameterValue(Statement& st, int idx, const ordered_json& rec, size_t index) {
  const auto& v = rec.at("value");
  std::string type = rec.value("type", "");
  auto bad = [&](const std::string& what) { Bad("system_parameters", index, "value", what); };
  if (type == "bool") {
    if (!v.is_boolean()) bad("expected true or false for a bool parameter");
    st.Bind(idx, v.get<bool>() ? "1" : "0");
  } else if (type == "int") {
    if (!v.is_number_integer()) bad("expected an integer for an int parameter");
    st.Bind(idx, std::to_string(v.get<int64_t>()));
  } else if (type == "text") {
    if (!v.is_string()) bad("expected a text for a text parameter");
    st.Bind(idx, v.get<std::string>());
  } else {
    Bad("system_parameters", index, "type", "expected \"bool\", \"int\" or \"text\"");
  }
}

void ImportFamily(Database& db, const Family& fam, const ordered_json& records,
                  const std::filesystem::path& base_dir) {
  if (!records.is_array()) Bad(fam.name, 0, "", "expected a list of records");
  if (fam.name == "program_context") {
    if (records.size() > 1) Bad(fam.name, 1, "", "the program context is exactly one record");
    db.Exec("DELETE FROM program_context");
  }
  std::map<std::string, const Column*> by_name;
  for (const auto& c : fam.columns) by_name[c.name] = &c;

  std::map<std::string, Statement> stmts;  // one prepared statement per field set
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& rec = records[i];
    if (!rec.is_object()) Bad(fam.name, i, "", "expected a record (JSON object)");
    std::vector<const Column*> cols;
    std::string key;
    for (auto it = rec.begin(); it != rec.end(); ++it) {
      auto c = by_name.find(it.key());
      if (c == by_name.end()) Bad(fam.name, i, it.key(), "unknown field");
      cols.push_back(c->second);
      key += it.key() + ",";
    }
    for (const auto& c : fam.columns) {
      if (c.required && !rec.contains(c.name)) Bad(fam.name, i, c.name, "is required");
    }
    auto sit = stmts.find(key);
    if (sit == stmts.end()) {
      std::string names, params;
      for (const auto* c : cols) {
        names += (names.empty() ? "\"" : ",\"") + c->name + "\"";
        params += params.empty() ? "?" : ",?";
      }
      sit = stmts
                .emplace(key, db.Prepare("INSERT OR REPLACE INTO \"" + fam.name + "\" (" + names +
                                         ") VALUES (" + params + ")"))
                .first;
    }
    Statement& st = sit->second;
    int idx = 1;
    for (const auto* c : cols) {
      const auto& v = rec.at(c->name);
      if (fam.name == "system_parameters" && c->name == "value") {
        BindParameterValue(st, idx, rec, i);
      } else if (fam.name == "system_parameters" && c->name == "key") {
        BindChecked(st, idx, *c, v, fam.name, i);
        std::string k = v.get<std::string>();
        for (auto& ch : k) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        st.Bind(idx, k);
      } else if ((fam.name == "folders" && c->name == "path") || c->type == "IMAGEFILETEXT") {
        BindChecked(st, idx, *c, v, fam.name, i);
        std::filesystem::path p = v.get<std::string>();
        if (p.empty()) Bad(fam.name, i, c->name, "is empty");
        st.Bind(idx, (p.is_absolute() ? p : base_dir / p).lexically_normal().string());
      } else {
        BindChecked(st, idx, *c, v, fam.name, i);
      }
      ++idx;
    }
    try {
      st.Run();
    } catch (const host::sqlite::DatabaseError& e) {
      Bad(fam.name, i, "", std::string("rejected by the database: ") + e.what());
    }
  }
}

}  // namespace

ImportResult ImportSuiteJson(Database& db, const std::string& json_text,
                             const std::filesystem::path& base_dir) {
  ordered_json doc;
  try {
    doc = ordered_json::parse(json_text);
  } catch (const nlohmann::json::parse_error& e) {
    throw ImportError(std::string("not a valid JSON file: ") + e.what());
  }
  if (!doc.is_object()) throw ImportError("the file must hold one JSON object of families");
  auto families = ReadFamilies(db);
  ImportResult result;
  host::sqlite::Transaction tx(db);
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    auto f = families.find(it.key());
    if (f == families.end()) {
      result.skipped_families.push_back(it.key());
      continue;
    }
    ImportFamily(db, f->second, it.value(), base_dir);
    result.families.push_back(it.key());
    result.records += it.value().size();
  }
  tx.Commit();
  return result;
}

ImportResult ImportSuiteFile(Database& db, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ImportError("cannot read " + file.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return ImportSuiteJson(db, ss.str(), std::filesystem::absolute(file).parent_path());
}

}  // namespace vela::tools
