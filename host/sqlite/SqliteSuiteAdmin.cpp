#include "host/sqlite/SqliteSuiteAdmin.h"

#include <stdexcept>

#include "host/sqlite/Suite.h"
#include "platform/Text.h"

namespace vela::host::sqlite {

namespace {

// A name from the schema as an SQL identifier.
std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

const char* OnExistingClause(OnExisting on_existing) {
  switch (on_existing) {
    case OnExisting::kReplace:
      return "INSERT OR REPLACE INTO ";
    case OnExisting::kKeep:
      return "INSERT OR IGNORE INTO ";
    case OnExisting::kFail:
      break;
  }
  return "INSERT INTO ";
}

}  // namespace

std::map<std::string, FamilyShape, std::less<>> ReadFamilyShapes(Database& db) {
  std::map<std::string, FamilyShape, std::less<>> out;
  Statement tables = db.Prepare("SELECT name FROM sqlite_schema WHERE type = 'table'");
  Statement info =
      db.Prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
  while (tables.Step()) {
    std::string t = tables.Text(0);
    if (t.rfind("sqlite_", 0) == 0) continue;  // SQLite's own tables
    FamilyShape f{t, {}};
    info.Bind(1, t);
    while (info.Step()) {
      FieldShape c{info.Text(0), platform::ToUpperAscii(info.Text(1)), false};
      // Required: NOT NULL without a default; an AUTOINCREMENT key is filled by the database.
      bool autokey = info.Int(4) == 1 && c.type == "INTEGER" && c.name == "seq";
      c.required = (info.Int(2) != 0 && info.IsNull(3) && !autokey) || c.type == "IMAGEFILETEXT";
      f.fields.push_back(std::move(c));
    }
    info.Reset();
    out.emplace(t, std::move(f));
  }
  return out;
}

// One writing session on the admin's connection: a transaction begun by the first write after a
// commit, so that a writer between batches holds no lock.
class SqliteSuiteAdmin::Writer : public SuiteWriter {
 public:
  explicit Writer(SqliteSuiteAdmin& admin) : admin_(admin), db_(admin.Db()) {
    admin_.writing_ = true;
  }
  ~Writer() override {
    if (open_) {
      try {
        db_.Exec("ROLLBACK");
      } catch (...) {
        // SQLite rolls back when the connection closes.
      }
    }
    admin_.writing_ = false;
  }

  FamilyWriter& Family(std::string_view family, const std::vector<std::string>& fields,
                       OnExisting on_existing) override {
    std::string key(family);
    key += '\n' + std::to_string(static_cast<int>(on_existing));
    for (const auto& f : fields) key += '\n' + f;
    auto it = families_.find(key);
    if (it != families_.end()) return *it->second;

    const FamilyShape& shape = admin_.Shape(family);
    std::string names, params;
    for (size_t i = 0; i < fields.size(); ++i) {
      bool known = false;
      for (const auto& c : shape.fields) known = known || c.name == fields[i];
      if (!known) throw InvalidInput(shape.name + " has no field \"" + fields[i] + "\"");
      for (size_t j = 0; j < i; ++j) {
        if (fields[j] == fields[i])
          throw InvalidInput(shape.name + ": field " + fields[i] + " twice");
      }
      names += (i ? "," : "") + Quoted(fields[i]);
      params += i ? ",?" : "?";
    }
    if (fields.empty()) throw InvalidInput(shape.name + ": a record needs at least one field");
    auto w =
        std::make_unique<Records>(*this, shape.name, fields.size(),
                                  db_.Prepare(OnExistingClause(on_existing) + Quoted(shape.name) +
                                              " (" + names + ") VALUES (" + params + ")"));
    return *families_.emplace(key, std::move(w)).first->second;
  }

  void Clear(std::string_view family) override {
    const FamilyShape& shape = admin_.Shape(family);
    Begin();
    db_.Exec("DELETE FROM " + Quoted(shape.name));
  }

  void Commit() override {
    if (!open_) return;
    db_.Exec("COMMIT");
    open_ = false;
    if (admin_.committed_) admin_.committed_();
  }

 private:
  class Records : public FamilyWriter {
   public:
    Records(Writer& owner, std::string family, size_t count, Statement st)
        : owner_(owner), family_(std::move(family)), count_(count), st_(std::move(st)) {}
    void Write(std::span<const FieldValue> values) override {
      if (values.size() != count_) {
        throw InvalidInput(family_ + ": " + std::to_string(values.size()) + " values for " +
                           std::to_string(count_) + " fields");
      }
      owner_.Begin();
      for (size_t i = 0; i < values.size(); ++i)
        st_.BindValue(static_cast<int>(i + 1), values[i].Get());
      st_.Run();
    }

   private:
    Writer& owner_;
    std::string family_;
    size_t count_;
    Statement st_;
  };

  void Begin() {
    if (open_) return;
    db_.Exec("BEGIN IMMEDIATE");
    open_ = true;
  }

  SqliteSuiteAdmin& admin_;
  Database& db_;
  bool open_ = false;
  std::map<std::string, std::unique_ptr<Records>> families_;
};

SqliteSuiteAdmin::SqliteSuiteAdmin(std::filesystem::path home, std::function<void()> committed)
    : home_(std::move(home)), committed_(std::move(committed)) {}

SqliteSuiteAdmin::~SqliteSuiteAdmin() = default;

Database& SqliteSuiteAdmin::Db() {
  if (!db_) db_.emplace(OpenSuiteDatabase(home_));
  return *db_;
}

const FamilyShape& SqliteSuiteAdmin::Shape(std::string_view family) {
  if (!shapes_) shapes_ = ReadFamilyShapes(Db());
  auto it = shapes_->find(family);
  if (it == shapes_->end()) {
    throw InvalidInput("the suite keeps no family \"" + std::string(family) + "\"");
  }
  return it->second;
}

std::string SqliteSuiteAdmin::Location() {
  return (home_ / "suite.db").string();
}

int SqliteSuiteAdmin::SchemaVersion() {
  return static_cast<int>(Db().QueryInt("PRAGMA user_version").value_or(0));
}

std::vector<FamilyShape> SqliteSuiteAdmin::Families() {
  Shape("articles");  // loads the shapes
  std::vector<FamilyShape> out;
  for (const auto& [name, shape] : *shapes_) out.push_back(shape);
  return out;
}

int64_t SqliteSuiteAdmin::Count(std::string_view family) {
  const FamilyShape& shape = Shape(family);
  return Db().QueryInt("SELECT COUNT(*) FROM " + Quoted(shape.name)).value_or(0);
}

void SqliteSuiteAdmin::ReadFamily(std::string_view family,
                                  const std::function<void(std::span<const FieldValue>)>& record) {
  const FamilyShape& shape = Shape(family);
  std::string cols, order;
  for (size_t i = 0; i < shape.fields.size(); ++i) {
    cols += (i ? "," : "") + Quoted(shape.fields[i].name);
    order += (i ? "," : "") + std::to_string(i + 1);
  }
  Statement st =
      Db().Prepare("SELECT " + cols + " FROM " + Quoted(shape.name) + " ORDER BY " + order);
  std::vector<FieldValue> values(shape.fields.size());
  while (st.Step()) {
    for (size_t i = 0; i < values.size(); ++i) values[i] = FieldValue(st.Get(static_cast<int>(i)));
    record(values);
  }
}

std::unique_ptr<SuiteWriter> SqliteSuiteAdmin::BeginWrite() {
  if (writing_) throw std::logic_error("a writer of this suite is open already");
  return std::make_unique<Writer>(*this);
}

}  // namespace vela::host::sqlite
