#include "tools/SuiteImport.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Text.h"

namespace vela::tools {

namespace {

using host::FamilyShape;
using host::FieldShape;
using host::FieldValue;
using nlohmann::ordered_json;

[[noreturn]] void Bad(const std::string& family, size_t index, const std::string& field,
                      const std::string& what) {
  std::ostringstream os;
  os << family << "[" << index << "]";
  if (!field.empty()) os << "." << field;
  os << ": " << what;
  throw ImportError(os.str());
}

bool ValidDate(const std::string& s) {
  return platform::ParseDate(s, "yyyy-mm-dd").has_value();
}

bool ValidTime(const std::string& s) {
  if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (s[static_cast<size_t>(i)] < '0' || s[static_cast<size_t>(i)] > '9') return false;
  const std::string_view t(s);
  return platform::ParseInt(t.substr(0, 2), 99) < 24 &&
         platform::ParseInt(t.substr(3, 2), 99) < 60 && platform::ParseInt(t.substr(6, 2), 99) < 60;
}

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// One JSON value as the field's value, after checking it against the field's type.
FieldValue Checked(const FieldShape& col, const ordered_json& v, const std::string& family,
                   size_t index) {
  const std::string& t = col.type;
  auto bad = [&](const std::string& what) { Bad(family, index, col.name, what); };
  if (v.is_null()) {
    if (col.required) bad("is required");
    return {};
  }
  if (t == "BLOB") {
    bad("stored data cannot come from the interchange file");
  } else if (t == "INTEGER" || t == "INT16") {
    if (!v.is_number_integer()) bad("expected an integer");
    int64_t x = v.get<int64_t>();
    int64_t lo = t == "INT16" ? -32768 : INT32_MIN, hi = t == "INT16" ? 32767 : INT32_MAX;
    if (x < lo || x > hi) bad("integer out of range");
    return x;
  } else if (t == "BOOL") {
    if (!v.is_boolean()) bad("expected true or false");
    return v.get<bool>();
  } else if (t == "DECIMAL") {
    if (!v.is_number()) bad("expected a number");
    return v.get<double>();
  } else if (t == "TEXTLIST") {
    if (!v.is_array()) bad("expected a list of texts");
    for (const auto& e : v)
      if (!e.is_string()) bad("expected a list of texts");
    return v.dump();
  }
  if (!v.is_string()) bad("expected a text");
  std::string s = v.get<std::string>();
  if (t == "CHAR1" && Utf8Length(s) != 1) bad("expected exactly one character");
  if (t == "DATETEXT" && !ValidDate(s)) bad("expected a date YYYY-MM-DD");
  if (t == "TIMETEXT" && !ValidTime(s)) bad("expected a time HH:MM:SS");
  if (t == "DATETIMETEXT" &&
      (s.size() != 19 || s[10] != 'T' || !ValidDate(s.substr(0, 10)) || !ValidTime(s.substr(11))))
    bad("expected a date and time YYYY-MM-DDTHH:MM:SS");
  return s;
}

// A system parameter's value is typed by the record's own "type" field; it is stored as text.
FieldValue ParameterValue(const ordered_json& rec, size_t index) {
  const auto& v = rec.at("value");
  std::string type = rec.value("type", "");
  auto bad = [&](const std::string& what) { Bad("system_parameters", index, "value", what); };
  if (type == "bool") {
    if (!v.is_boolean()) bad("expected true or false for a bool parameter");
    return v.get<bool>() ? "1" : "0";
  }
  if (type == "int") {
    if (!v.is_number_integer()) bad("expected an integer for an int parameter");
    return std::to_string(v.get<int64_t>());
  }
  if (type == "text") {
    if (!v.is_string()) bad("expected a text for a text parameter");
    return v.get<std::string>();
  }
  Bad("system_parameters", index, "type", "expected \"bool\", \"int\" or \"text\"");
}

void ImportFamily(host::SuiteWriter& w, const FamilyShape& fam, const ordered_json& records,
                  const std::filesystem::path& base_dir) {
  if (!records.is_array()) Bad(fam.name, 0, "", "expected a list of records");
  if (fam.name == "program_context") {
    if (records.size() > 1) Bad(fam.name, 1, "", "the program context is exactly one record");
    w.Clear("program_context");
  }
  std::map<std::string, const FieldShape*> by_name;
  for (const auto& c : fam.fields) by_name[c.name] = &c;

  std::vector<std::string> names;
  std::vector<FieldValue> values;
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& rec = records[i];
    if (!rec.is_object()) Bad(fam.name, i, "", "expected a record (JSON object)");
    names.clear();
    values.clear();
    for (auto it = rec.begin(); it != rec.end(); ++it) {
      auto c = by_name.find(it.key());
      if (c == by_name.end()) Bad(fam.name, i, it.key(), "unknown field");
    }
    for (const auto& c : fam.fields) {
      if (c.required && !rec.contains(c.name)) Bad(fam.name, i, c.name, "is required");
    }
    for (auto it = rec.begin(); it != rec.end(); ++it) {
      const FieldShape& c = *by_name.at(it.key());
      const auto& v = it.value();
      names.push_back(c.name);
      if (fam.name == "system_parameters" && c.name == "value") {
        values.push_back(ParameterValue(rec, i));
      } else if (fam.name == "system_parameters" && c.name == "key") {
        Checked(c, v, fam.name, i);
        values.push_back(platform::ToUpperAscii(v.get<std::string>()));
      } else if ((fam.name == "folders" && c.name == "path") || c.type == "IMAGEFILETEXT") {
        Checked(c, v, fam.name, i);
        std::filesystem::path p = v.get<std::string>();
        if (p.empty()) Bad(fam.name, i, c.name, "is empty");
        values.push_back((p.is_absolute() ? p : base_dir / p).lexically_normal().string());
      } else {
        values.push_back(Checked(c, v, fam.name, i));
      }
    }
    try {
      w.Family(fam.name, names, host::OnExisting::kReplace).Write(values);
    } catch (const host::BusyError&) {
      throw;
    } catch (const host::WriteError& e) {
      Bad(fam.name, i, "", std::string("rejected by the database: ") + e.what());
    }
  }
}

}  // namespace

ImportResult ImportSuiteJson(host::Host& suite, const std::string& json_text,
                             const std::filesystem::path& base_dir) {
  ordered_json doc;
  try {
    doc = ordered_json::parse(json_text);
  } catch (const nlohmann::json::parse_error& e) {
    throw ImportError(std::string("not a valid JSON file: ") + e.what());
  }
  if (!doc.is_object()) throw ImportError("the file must hold one JSON object of families");
  host::SuiteAdmin& admin = suite.Admin();
  std::map<std::string, FamilyShape> families;
  for (auto& f : admin.Families()) families.emplace(f.name, std::move(f));
  ImportResult result;
  auto w = admin.BeginWrite();
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    auto f = families.find(it.key());
    if (f == families.end()) {
      result.skipped_families.push_back(it.key());
      continue;
    }
    ImportFamily(*w, f->second, it.value(), base_dir);
    result.families.push_back(it.key());
    result.records += it.value().size();
  }
  w->Commit();
  return result;
}

ImportResult ImportSuiteFile(host::Host& suite, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ImportError("cannot read " + file.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return ImportSuiteJson(suite, ss.str(), std::filesystem::absolute(file).parent_path());
}

}  // namespace vela::tools
