/*
 * Streams a JSON interchange file into a suite: a JsonReader hands out tokens, and an Importer
 * walks families, then records, then fields. It checks each value against the family's field
 * shapes and writes the record through one SuiteWriter before reading the next. Every family of
 * the file shares that writer, and Commit runs only after the closing brace and the end of input
 * were read, so any error leaves the suite unchanged. The members family_, in_record_, index_ and
 * field_ track where the reader is, so each error text can name its place. Families the suite does
 * not keep are read past and reported, not refused.
 */
#include "tools/SuiteImport.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "host/Mail.h"
#include "host/Names.h"
#include "host/Secrets.h"
#include "platform/Text.h"
#include "tools/JsonReader.h"

namespace vela::tools {

namespace {

using host::FamilyShape;
using host::FieldShape;
using host::FieldValue;
using Token = JsonReader::Token;

// One MiB. It is passed to the reader as its text limit and applied again to the summed size of a
// list of texts.
constexpr size_t kMaxText = size_t{1} << 20;
constexpr size_t kMaxName = 256;
constexpr size_t kMaxFamilies = 1000;
// Values echoed in error texts are cut to this many characters.
constexpr size_t kEcho = 80;

bool ValidDate(const std::string& s) {
  return platform::ParseDate(s, "yyyy-mm-dd").has_value();
}

bool ValidTime(const std::string& s) {
  // Only the exact form HH:MM:SS, with digits in all six places, gets past this; "9:12" already
  // fails on its length.
  if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (s[static_cast<size_t>(i)] < '0' || s[static_cast<size_t>(i)] > '9') return false;
  const std::string_view t(s);
  // Hours must be below 24 and minutes and seconds below 60: "23:59:59" passes, "24:00:00" fails.
  return platform::ParseInt(t.substr(0, 2), 99) < 24 &&
         platform::ParseInt(t.substr(3, 2), 99) < 60 && platform::ParseInt(t.substr(6, 2), 99) < 60;
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx). "ü" is two bytes
// but counts as 1, so a CHAR1 field takes one non-ASCII letter.
size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A field's value as the file gives it, before it is checked against the field's type.
struct Raw {
  enum class Kind { kAbsent, kNull, kBool, kNumber, kText, kTexts, kOther };
  Kind kind = Kind::kAbsent;
  bool flag = false;
  std::string text;                // kNumber (its spelling), kText
  std::vector<std::string> texts;  // kTexts
  const char* other = "";          // kOther: "an object" or "a list of other values"
  // The position of the value's own token, so type errors point at the value rather than at its
  // record.
  uint64_t line = 0, column = 0;
};

// The value for an error text, cut and escaped.
std::string Got(const Raw& v) {
  switch (v.kind) {
    case Raw::Kind::kNull:
      return "null";
    case Raw::Kind::kBool:
      return v.flag ? "true" : "false";
    case Raw::Kind::kNumber:
      return host::Printable(v.text, kEcho);
    case Raw::Kind::kText:
      return host::Quoted(v.text, kEcho);
    case Raw::Kind::kTexts:
      return "a list of texts";
    case Raw::Kind::kOther:
      return v.other;
    case Raw::Kind::kAbsent:
      break;
  }
  return "nothing";
}

// An integer spelled as the file spells it; nullopt when it has a fraction or exponent, or does
// not fit 64 bits.
std::optional<int64_t> Integer(const std::string& spelling) {
  // A spelling such as "1.0" or "1e3" is refused here even when its value is whole, so integer
  // fields take only integer spellings.
  if (spelling.find_first_of(".eE") != std::string::npos) return std::nullopt;
  return platform::TryParseInt(spelling);
}

// One import: the file read token by token, each record checked and handed to the writer before
// the next is read, so that memory holds one record, never the file.
class Importer {
 public:
  // The reader gets its text and name limits from Limits(). base_dir_ is used only to resolve
  // relative paths.
  Importer(host::Host& suite, std::istream& in, const std::filesystem::path& base_dir)
      : suite_(suite), rd_(in, Limits()), base_dir_(base_dir) {}

  ImportResult Run() {
    try {
      return Document();
    } catch (const JsonError& e) {
      std::string what = e.syntax() ? std::string("not a valid JSON file: ") + e.what() : e.what();
      // Errors raised by the reader get the current place in front, and syntax errors also get
      // "not a valid JSON file: ". This gives texts such as "branches[0].name: not a valid JSON
      // file: text that is not UTF-8".
      throw ImportError(Place().empty() ? what : Place() + ": " + what);
    }
  }

 private:
  static JsonReader::Limits Limits() {
    JsonReader::Limits l;
    l.max_text = kMaxText;
    l.max_name = kMaxName;
    return l;
  }

  // Where the reader is: "family", "family[index]" or "family[index].field".
  std::string Place() const {
    // Before the first family name, and after the last, there is no place, and messages carry no
    // prefix.
    if (family_.empty()) return {};
    std::string p = host::Printable(family_, kEcho);
    if (!in_record_) return p;
    // index_ counts records within the family's list from 0, so the second branch is
    // "branches[1]".
    p += "[" + std::to_string(index_) + "]";
    if (!field_.empty()) p += "." + host::Printable(field_, kEcho);
    return p;
  }

  [[noreturn]] void Bad(const std::string& field, const std::string& what, uint64_t line = 0,
                        uint64_t column = 0) {
    // Setting field_ first lets Place() name the field that is at fault. An empty field gives only
    // "family[index]".
    field_ = field;
    std::string msg = Place() + ": " + what;
    // A line of 0 means no position is known, and the text is left without one.
    if (line > 0)
      msg += " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
    throw ImportError(msg);
  }
  [[noreturn]] void BadValue(const FieldShape& col, const Raw& v, const std::string& what) {
    Bad(col.name, what + ", got " + Got(v), v.line, v.column);
  }

  ImportResult Document() {
    // Only an object is accepted at the top; "[]" is refused here, before the writer is opened.
    if (rd_.Next() != Token::kBeginObject) {
      throw ImportError("the file must hold one JSON object of families (line " +
                        std::to_string(rd_.Line()) + ", column " + std::to_string(rd_.Column()) +
                        ")");
    }
    host::SuiteAdmin& admin = suite_.Admin();
    std::map<std::string, FamilyShape, std::less<>> families;
    for (auto& f : admin.Families()) families.emplace(f.name, std::move(f));
    ImportResult result;
    std::set<std::string, std::less<>> seen;
    // This one writer serves the whole file, and the Commit below is its only commit. A throw
    // anywhere before it leaves every family of the file unwritten.
    auto w = admin.BeginWrite();
    for (;;) {
      // Cleared before each name, so an error after the last family, such as trailing data,
      // carries no family place.
      family_.clear();
      in_record_ = false;
      // Any token but a name ends the list of families.
      if (rd_.Next() != Token::kName) break;
      family_ = rd_.Text();
      const uint64_t line = rd_.Line(), column = rd_.Column();
      // The duplicate check comes before the lookup, so a family given twice is refused even when
      // the suite does not keep it. The error carries the position of the second name.
      if (!seen.insert(family_).second) Bad("", "the family is given twice", line, column);
      // seen holds every distinct name, kept or skipped, so the 1001st family (for example
      // "f1000") raises.
      if (seen.size() > kMaxFamilies) {
        Bad("", "more than " + std::to_string(kMaxFamilies) + " families in one file", line,
            column);
      }
      auto f = families.find(family_);
      if (f == families.end()) {
        // The value of a family the suite does not keep is read past whole, its records unchecked,
        // and its name reported in skipped_families.
        rd_.Next();
        rd_.Skip();
        result.skipped_families.push_back(family_);
        continue;
      }
      result.records += Family(*w, f->second);
      result.families.push_back(family_);
    }
    // After the closing brace the reader must reach the end of input. Trailing bytes, even a
    // second document, raise here, before Commit.
    rd_.Next();  // the end, or an error for data after the document
    w->Commit();
    return result;
  }

  size_t Family(host::SuiteWriter& w, const FamilyShape& fam) {
    // The position is taken before the list token is read, so an error for a non-list points just
    // after the family name.
    const uint64_t line = rd_.Line(), column = rd_.Column();
    index_ = 0;
    if (rd_.Next() != Token::kBeginArray) {
      // in_record_ is set early so that the text reads "family[0]: expected a list of records".
      in_record_ = true;
      Bad("", "expected a list of records", line, column);
    }
    // The program context is cleared inside the same batch before its record is written. The
    // file's record then replaces the stored one, and a refused file leaves the stored one in
    // place.
    if (fam.name == "program_context") w.Clear("program_context");
    fields_.clear();
    // fields_ maps each field name to its position in fam.fields, which is also its slot in raw_.
    // Both are rebuilt for each family and reused for each record.
    for (size_t i = 0; i < fam.fields.size(); ++i) fields_.emplace(fam.fields[i].name, i);
    raw_.assign(fam.fields.size(), Raw{});
    in_record_ = true;
    // index_ rises once per record, so after the closing bracket it is the family's record count,
    // which is returned to Document.
    for (Token t = rd_.Next(); t != Token::kEndArray; ++index_, t = rd_.Next()) {
      field_.clear();
      const uint64_t rec_line = rd_.Line(), rec_column = rd_.Column();
      // A second program_context record is refused before any of its fields are read.
      if (fam.name == "program_context" && index_ > 0) {
        Bad("", "the program context is exactly one record", rec_line, rec_column);
      }
      if (t != Token::kBeginObject)
        Bad("", "expected a record (JSON object)", rec_line, rec_column);
      Record(w, fam, rec_line, rec_column);
    }
    in_record_ = false;
    return index_;
  }

  void Record(host::SuiteWriter& w, const FamilyShape& fam, uint64_t line, uint64_t column) {
    // Only the kinds are reset here; Read clears the text and the list when a field is read.
    for (auto& r : raw_) r.kind = Raw::Kind::kAbsent;
    for (;;) {
      field_.clear();
      // Any token but a name ends the record.
      if (rd_.Next() != Token::kName) break;
      field_ = rd_.Text();
      auto c = fields_.find(field_);
      if (c == fields_.end()) Bad(field_, "unknown field", rd_.Line(), rd_.Column());
      Raw& v = raw_[c->second];
      // A kind other than kAbsent means this field was already read in this record.
      if (v.kind != Raw::Kind::kAbsent)
        Bad(field_, "the field is given twice in the record", rd_.Line(), rd_.Column());
      Read(v);
    }

    names_.clear();
    values_.clear();
    for (size_t i = 0; i < fam.fields.size(); ++i) {
      const FieldShape& c = fam.fields[i];
      const Raw& v = raw_[i];
      // A required field must be given and not null. An absent one has no token of its own, so it
      // is reported at the record's position.
      if (c.required && (v.kind == Raw::Kind::kAbsent || v.kind == Raw::Kind::kNull))
        Bad(c.name, "is required", line, column);
      // Fields not given are left out of names_, so the writer gets only the given fields. The key
      // text below calls such fields "(default)".
      if (v.kind == Raw::Kind::kAbsent) continue;
      names_.push_back(c.name);
      values_.push_back(Value(fam, c, v));
    }
    try {
      // kReplaceStored replaces a record already stored under the same key. A second record with
      // that key in this same file raises DuplicateRecord instead, as the tests show.
      w.Family(fam.name, names_, host::OnExisting::kReplaceStored).Write(values_);
    } catch (const host::DuplicateRecord& e) {
      std::string key;
      // Builds the key from the fields the exception names, as in "article_id 1001, seq 1" for two
      // pictures of one article with the same sequence.
      for (const auto& f : e.key_fields()) {
        key += key.empty() ? "" : ", ";
        key += f + " ";
        auto c = fields_.find(f);
        key += c != fields_.end() && raw_[c->second].kind != Raw::Kind::kAbsent
                   ? Got(raw_[c->second])
                   : "(default)";
      }
      Bad("", "the same key as an earlier record of this file (" + key + ")", line, column);
    } catch (const host::BusyError&) {
      throw;
    } catch (const host::WriteError& e) {
      // Other write errors, such as a branch number of 0, are reported at the record, with the
      // database's text cut to 200 characters.
      Bad("", "rejected by the database: " + host::Printable(e.what(), 200), line, column);
    }
  }

  // Reads the value of field_ into v. A list is kept only when it holds texts alone.
  void Read(Raw& v) {
    const Token t = rd_.Next();
    v.line = rd_.Line();
    v.column = rd_.Column();
    v.text.clear();
    v.texts.clear();
    switch (t) {
      case Token::kNull:
        v.kind = Raw::Kind::kNull;
        return;
      case Token::kTrue:
      case Token::kFalse:
        v.kind = Raw::Kind::kBool;
        v.flag = t == Token::kTrue;
        return;
      case Token::kNumber:
      case Token::kString:
        v.kind = t == Token::kNumber ? Raw::Kind::kNumber : Raw::Kind::kText;
        v.text = rd_.Text();
        return;
      case Token::kBeginObject:
        v.kind = Raw::Kind::kOther;
        v.other = "an object";
        // The object is read past; only the fact that an object was given is kept, for the error
        // text.
        rd_.Skip();
        return;
      case Token::kBeginArray:
        break;
      default:
        return;  // the reader raised already for anything else
    }
    // A list starts as texts and becomes kOther at its first element that is not a text. Elements
    // after that are read past but not kept.
    v.kind = Raw::Kind::kTexts;
    size_t bytes = 0;
    for (Token e = rd_.Next(); e != Token::kEndArray; e = rd_.Next()) {
      if (e != Token::kString) {
        v.kind = Raw::Kind::kOther;
        v.other = "a list of other values";
        v.texts.clear();
        rd_.Skip();
        continue;
      }
      if (v.kind != Raw::Kind::kTexts) continue;
      // Each text adds its bytes plus 3, close to its size in the JSON list it is stored as. Two
      // texts of 600000 bytes give 1200006, which is over the limit of 1048576.
      bytes += rd_.Text().size() + 3;
      if (bytes > kMaxText) Bad(field_, "a list of texts longer than 1 MiB", v.line, v.column);
      v.texts.push_back(rd_.Text());
    }
  }

  // The checked value of one field.
  FieldValue Value(const FamilyShape& fam, const FieldShape& c, const Raw& v) {
    // A parameter's value is checked by ParameterValue alone, since its type comes from the
    // record's type field and not from the field shape.
    if (fam.name == "system_parameters" && c.name == "value") return ParameterValue(fam, v);
    FieldValue value = Checked(c, v);
    // A null passes unchanged past every check below.
    if (v.kind == Raw::Kind::kNull) return value;
    if (fam.name == "system_parameters" && c.name == "key") return host::ConfigName(v.text);
    if ((fam.name == "folders" && c.name == "path") || c.type == "IMAGEFILETEXT") {
      std::filesystem::path p = v.text;
      if (p.empty()) Bad(c.name, "is empty", v.line, v.column);
      // Relative paths are joined to base_dir_ and normalized: with the base "/s/daten",
      // "out/../x" becomes "/s/daten/x". Absolute paths are only normalized.
      return (p.is_absolute() ? p : base_dir_ / p).lexically_normal().string();
    }
    if (fam.name == "configurations" && c.name == "name") {
      // Kept in upper case, as the configuration store keeps and finds names.
      if (!v.text.empty()) NameRule(c, v, host::ConfigName(v.text));
      return host::ConfigName(v.text);
    }
    if ((fam.name == "connections" || fam.name == "mail_accounts") &&
        (c.name == "name" || c.name == "program_key")) {
      // A name is always checked, a program key only when it is not empty.
      if (c.name == "name" || !v.text.empty()) NameRule(c, v, v.text);
    }
    if (fam.name == "mail_accounts" && c.name == "tls" && !host::ParseMailTls(v.text)) {
      BadValue(c, v, "expected \"starttls\", \"implicit\" or \"none\"");
    }
    if (fam.name == "mail_accounts" && c.name == "sender_address") {
      if (auto why = host::CheckMailAddress(v.text)) BadValue(c, v, *why);
    }
    // An empty secret reference is accepted; any other must have the secret store's reference
    // form.
    if (c.name == "secret_ref" && !v.text.empty() &&
        !host::SecretStore::IsWellFormedReference(v.text)) {
      BadValue(c, v,
               "expected a secret reference \"secret:KEY\" naming a file of the secret store");
    }
    return value;
  }

  void NameRule(const FieldShape& c, const Raw& v, const std::string& name) {
    // NameProblem's text follows the quoted name, as in the name "a/b" holds "/".
    if (auto problem = host::NameProblem(name)) {
      Bad(c.name,
          "the name " + host::Quoted(v.text, kEcho) + " " + *problem +
              "; a name is 1 to 64 letters, digits, blanks, \"_\", \"-\" or \".\"",
          v.line, v.column);
    }
  }

  // One value after checking it against the field's type.
  FieldValue Checked(const FieldShape& col, const Raw& v) {
    const std::string& t = col.type;
    if (v.kind == Raw::Kind::kNull) {
      if (col.required) Bad(col.name, "is required", v.line, v.column);
      return {};
    }
    if (t == "BLOB") {
      // BLOB fields take no value from the file, whatever its kind.
      Bad(col.name, "stored data cannot come from the interchange file", v.line, v.column);
    } else if (t == "INTEGER" || t == "INT16") {
      if (v.kind != Raw::Kind::kNumber) BadValue(col, v, "expected an integer");
      auto x = Integer(v.text);
      // An overflow and a fraction both give nullopt, and the spelling tells them apart. "1.5"
      // reads "expected an integer", while 18446744073709551615 reads "integer out of range".
      if (!x && v.text.find_first_of(".eE") != std::string::npos)
        BadValue(col, v, "expected an integer");
      // INT16 allows -32768 to 32767 and INTEGER the 32-bit range, so a branch_no of 40000 is out
      // of range.
      const int64_t lo = t == "INT16" ? -32768 : INT32_MIN, hi = t == "INT16" ? 32767 : INT32_MAX;
      if (!x || *x < lo || *x > hi) BadValue(col, v, "integer out of range");
      return *x;
    } else if (t == "BOOL") {
      if (v.kind != Raw::Kind::kBool) BadValue(col, v, "expected true or false");
      return v.flag;
    } else if (t == "DECIMAL") {
      if (v.kind != Raw::Kind::kNumber) BadValue(col, v, "expected a number");
      double d = 0;
      auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
      // from_chars must use the whole spelling. 1e400 fails with result_out_of_range and is
      // reported as out of range.
      if (ec != std::errc() || end != v.text.data() + v.text.size())
        BadValue(col, v, "number out of range");
      return d;
    } else if (t == "TEXTLIST") {
      if (v.kind != Raw::Kind::kTexts) BadValue(col, v, "expected a list of texts");
      // A list of texts is stored as its JSON array text, such as ["a","b"].
      return nlohmann::json(v.texts).dump();
    }
    // Every type not handled above expects a JSON string.
    if (v.kind != Raw::Kind::kText) BadValue(col, v, "expected a text");
    const std::string& s = v.text;
    if (t == "CHAR1" && Utf8Length(s) != 1) BadValue(col, v, "expected exactly one character");
    if (t == "DATETEXT" && !ValidDate(s)) BadValue(col, v, "expected a date YYYY-MM-DD");
    if (t == "TIMETEXT" && !ValidTime(s)) BadValue(col, v, "expected a time HH:MM:SS");
    // Needs exactly 19 characters, with a T between the date and the time.
    if (t == "DATETIMETEXT" &&
        (s.size() != 19 || s[10] != 'T' || !ValidDate(s.substr(0, 10)) || !ValidTime(s.substr(11))))
      BadValue(col, v, "expected a date and time YYYY-MM-DDTHH:MM:SS");
    return s;
  }

  // A system parameter's value is typed by the record's own "type" field; it is stored as text.
  FieldValue ParameterValue(const FamilyShape& fam, const Raw& v) {
    const FieldShape* value_col = nullptr;
    std::string type;
    for (size_t i = 0; i < fam.fields.size(); ++i) {
      if (fam.fields[i].name == "value") value_col = &fam.fields[i];
      // raw_ holds the whole record at this point, because Record reads every field before
      // converting any. The type is therefore known even when it follows value in the file.
      if (fam.fields[i].name == "type" && raw_[i].kind == Raw::Kind::kText) type = raw_[i].text;
    }
    const FieldShape& col = *value_col;
    if (type == "bool") {
      if (v.kind != Raw::Kind::kBool)
        BadValue(col, v, "expected true or false for a bool parameter");
      // Stored as text: true becomes "1", false "0".
      return v.flag ? "1" : "0";
    }
    if (type == "int") {
      auto x = v.kind == Raw::Kind::kNumber ? Integer(v.text) : std::nullopt;
      if (!x) BadValue(col, v, "expected an integer for an int parameter");
      // Only integer spellings that fit 64 bits are accepted, and they are stored in their decimal
      // form.
      return std::to_string(*x);
    }
    if (type == "text") {
      if (v.kind != Raw::Kind::kText) BadValue(col, v, "expected a text for a text parameter");
      return v.text;
    }
    // An unknown or missing type is reported at the type field, echoing what that field holds, or
    // "nothing".
    for (size_t i = 0; i < fam.fields.size(); ++i) {
      if (fam.fields[i].name == "type") {
        BadValue(fam.fields[i], raw_[i], "expected \"bool\", \"int\" or \"text\"");
      }
    }
    // Reached only when the family has no type field; the error then carries no position.
    Bad("type", "expected \"bool\", \"int\" or \"text\"");
  }

  host::Host& suite_;
  JsonReader rd_;
  std::filesystem::path base_dir_;

  // Where the reader is, for error texts.
  std::string family_;
  bool in_record_ = false;
  size_t index_ = 0;
  std::string field_;

  // The current family's fields by name, and the current record.
  std::map<std::string, size_t, std::less<>> fields_;
  // One Raw per field of the current family, in field order, reused for each record.
  std::vector<Raw> raw_;
  // The given fields' names and checked values for the current record, kept in the same order and
  // handed to the writer together.
  std::vector<std::string> names_;
  std::vector<FieldValue> values_;
};

}  // namespace

ImportResult ImportSuiteStream(host::Host& suite, std::istream& in,
                               const std::filesystem::path& base_dir) {
  // Each call builds its own Importer, so no position or record state carries from one import to
  // the next.
  return Importer(suite, in, base_dir).Run();
}

ImportResult ImportSuiteJson(host::Host& suite, const std::string& json_text,
                             const std::filesystem::path& base_dir) {
  std::istringstream in(json_text);
  return ImportSuiteStream(suite, in, base_dir);
}

ImportResult ImportSuiteFile(host::Host& suite, const std::filesystem::path& file) {
  // Opened in binary mode, so the reader sees the file's bytes unchanged.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ImportError("cannot read " + host::Printable(file.string(), 200));
  // The file's absolute folder becomes the base, so relative paths in the file resolve next to it
  // whatever the current directory is.
  return ImportSuiteStream(suite, in, std::filesystem::absolute(file).parent_path());
}

}  // namespace vela::tools
