#include "host/sqlite/SqliteSuiteAdmin.h"

#include <algorithm>
#include <stdexcept>

#include "host/postgres/PgSchema.h"
#include "host/sqlite/Suite.h"
#include "platform/Text.h"

namespace vela::host::sqlite {

namespace {

const char* OnExistingClause(OnExisting on_existing) {
  switch (on_existing) {
    case OnExisting::kReplace:
    case OnExisting::kReplaceStored:
      return "INSERT OR REPLACE INTO ";
    case OnExisting::kKeep:
      return "INSERT OR IGNORE INTO ";
    case OnExisting::kFail:
      break;
  }
  return "INSERT INTO ";
}

// A set of fields whose values no two records of a family share: the primary key or a unique
// index. Each field with its declared type, collation and default (SQL text), so that a table of
// keys compares as the family's table does.
struct UniqueKey {
  struct Field {
    std::string name, type, collation;
    std::optional<std::string> default_sql;
  };
  std::vector<Field> fields;
};

std::vector<UniqueKey> ReadUniqueKeys(Database& db, const std::string& table) {
  struct Column {
    std::string type;
    std::optional<std::string> default_sql;
    int pk = 0;
  };
  std::map<std::string, Column> columns;
  std::vector<std::pair<int, std::string>> pk;
  Statement info = db.Prepare(
      db.IsPostgres()
          ? "SELECT name, type, dflt_value, pk FROM vela_columns WHERE table_name = ? ORDER BY cid"
          : "SELECT name, type, dflt_value, pk FROM pragma_table_info(?)");
  info.Bind(1, table);
  while (info.Step()) {
    Column c{info.Text(1), std::nullopt, static_cast<int>(info.Int(3))};
    if (!info.IsNull(2)) c.default_sql = info.Text(2);
    if (c.pk > 0) pk.emplace_back(c.pk, info.Text(0));
    columns.emplace(info.Text(0), std::move(c));
  }
  std::vector<UniqueKey> keys;
  if (db.IsPostgres()) {
    // The schema's table of keys lists the primary key and every unique key as SQLite would.
    Statement st = db.Prepare(
        "SELECT key_name, column_name, coll FROM vela_unique_keys WHERE table_name = ? "
        "ORDER BY key_name <> 'pk', key_name, seqno");
    st.Bind(1, table);
    std::string current;
    while (st.Step()) {
      if (keys.empty() || st.Text(0) != current) {
        keys.emplace_back();
        current = st.Text(0);
      }
      const std::string name = st.Text(1);
      const Column& c = columns[name];
      keys.back().fields.push_back({name, c.type, st.Text(2), c.default_sql});
    }
    return keys;
  }
  std::vector<std::string> indexes;
  bool pk_index = false;
  Statement list = db.Prepare(
      "SELECT name, origin FROM pragma_index_list(?) WHERE \"unique\" = 1 AND partial = 0");
  list.Bind(1, table);
  while (list.Step()) {
    indexes.push_back(list.Text(0));
    pk_index = pk_index || list.Text(1) == "pk";
  }
  // An INTEGER PRIMARY KEY is the table's row id and has no index of its own.
  if (!pk.empty() && !pk_index) {
    std::sort(pk.begin(), pk.end());
    UniqueKey k;
    for (const auto& [order, name] : pk)
      k.fields.push_back({name, columns[name].type, "BINARY", columns[name].default_sql});
    keys.push_back(std::move(k));
  }
  Statement xinfo =
      db.Prepare("SELECT cid, name, coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno");
  for (const auto& index : indexes) {
    UniqueKey k;
    bool plain = true;  // only named columns; an index on expressions is left to the table
    xinfo.Bind(1, index);
    while (xinfo.Step()) {
      if (xinfo.Int(0) < 0) plain = false;
      const std::string name = xinfo.Text(1);
      const Column& c = columns[name];
      k.fields.push_back({name, c.type, xinfo.Text(2), c.default_sql});
    }
    xinfo.Reset();
    if (plain && !k.fields.empty()) keys.push_back(std::move(k));
  }
  return keys;
}

}  // namespace

std::map<std::string, FamilyShape, std::less<>> ReadFamilyShapes(Database& db) {
  std::map<std::string, FamilyShape, std::less<>> out;
  // A server's schema keeps the declared types in a table of its own.
  Statement tables =
      db.Prepare(db.IsPostgres() ? "SELECT DISTINCT table_name FROM vela_columns"
                                 : "SELECT name FROM sqlite_schema WHERE type = 'table'");
  Statement info = db.Prepare(
      db.IsPostgres() ? "SELECT name, type, \"notnull\", dflt_value, pk FROM vela_columns "
                        "WHERE table_name = ? ORDER BY cid"
                      : "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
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
      names += (i ? "," : "") + QuoteIdentifier(fields[i]);
      params += i ? ",?" : "?";
    }
    if (fields.empty()) throw InvalidInput(shape.name + ": a record needs at least one field");
    std::string sql = (db_.IsPostgres() ? "INSERT INTO " : OnExistingClause(on_existing)) +
                      QuoteIdentifier(shape.name) + " (" + names + ") VALUES (" + params + ")";
    if (db_.IsPostgres()) sql += ServerConflictClause(shape, on_existing);
    auto w = std::make_unique<Records>(*this, shape.name, fields.size(), db_.Prepare(sql));
    w->refuse_existing = db_.IsPostgres() && on_existing == OnExisting::kFail;
    if (on_existing == OnExisting::kReplaceStored) w->checks = SeenChecks(shape.name, fields);
    return *families_.emplace(key, std::move(w)).first->second;
  }

  void Clear(std::string_view family) override {
    const FamilyShape& shape = admin_.Shape(family);
    Begin();
    db_.Exec("DELETE FROM " + QuoteIdentifier(shape.name));
    for (const auto& table : seen_[shape.name])
      db_.Exec("DELETE FROM " + Temp() + QuoteIdentifier(table));
  }

  void Commit() override {
    if (!open_) return;
    // The next batch may write again what this one wrote.
    for (const auto& [family, tables] : seen_) {
      for (const auto& table : tables) db_.Exec("DELETE FROM " + Temp() + QuoteIdentifier(table));
    }
    db_.Exec("COMMIT");
    open_ = false;
    if (admin_.committed_) admin_.committed_();
  }

 private:
  // The key of a record goes into a temporary table of the keys this batch wrote (one table per
  // unique key of the family, compared as the family's table compares); a key that is there
  // already is a record written twice. SQLite keeps temporary tables in a file, not in memory.
  struct SeenCheck {
    std::vector<std::string> key_fields;
    Statement insert;
    std::vector<size_t> value_of_param;  // for each parameter, the record's value it takes
  };

  std::vector<SeenCheck> SeenChecks(const std::string& family,
                                    const std::vector<std::string>& fields) {
    std::vector<SeenCheck> checks;
    const std::vector<UniqueKey> keys = ReadUniqueKeys(db_, family);
    auto& tables = seen_[family];
    for (size_t k = 0; k < keys.size(); ++k) {
      const std::string table = "vela_seen " + family + " " + std::to_string(k);
      std::string columns, unique, values;
      SeenCheck check;
      for (size_t i = 0; i < keys[k].fields.size(); ++i) {
        const UniqueKey::Field& f = keys[k].fields[i];
        std::string col = "k";
        col = QuoteIdentifier(col + std::to_string(i));
        columns += (i ? ", " : "") + col + " " + KeyColumnType(f);
        unique += (i ? ", " : "") + col;
        auto given = std::find(fields.begin(), fields.end(), f.name);
        if (given != fields.end()) {
          values += i ? ", ?" : "?";
          check.value_of_param.push_back(static_cast<size_t>(given - fields.begin()));
        } else {
          // A field the writer leaves out gets its default, as in the family's table.
          values += (i ? ", " : "") + f.default_sql.value_or("NULL");
        }
        check.key_fields.push_back(f.name);
      }
      db_.Exec("CREATE TEMP TABLE IF NOT EXISTS " + QuoteIdentifier(table) + " (" + columns +
               ", UNIQUE (" + unique + "))");
      if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
      check.insert = db_.Prepare("INSERT INTO " + Temp() + QuoteIdentifier(table) + " VALUES (" +
                                 values + ") ON CONFLICT DO NOTHING");
      checks.push_back(std::move(check));
    }
    return checks;
  }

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
      for (auto& check : checks) {
        for (size_t p = 0; p < check.value_of_param.size(); ++p)
          check.insert.BindValue(static_cast<int>(p + 1), values[check.value_of_param[p]].Get());
        check.insert.Run();
        if (owner_.db_.Changes() == 0) {
          std::string fields;
          for (const auto& f : check.key_fields) fields += (fields.empty() ? "" : ", ") + f;
          throw DuplicateRecord(
              family_ + ": a record with the same " + fields + " was written before in this batch",
              check.key_fields);
        }
      }
      for (size_t i = 0; i < values.size(); ++i)
        st_.BindValue(static_cast<int>(i + 1), values[i].Get());
      st_.Run();
      if (refuse_existing && owner_.db_.Changes() == 0)
        throw WriteError(family_ + ": a record with the same key is stored already");
    }

    std::vector<SeenCheck> checks;
    bool refuse_existing = false;  // on a server: an insert that did nothing was refused

   private:
    Writer& owner_;
    std::string family_;
    size_t count_;
    Statement st_;
  };

  // What a server does with a record whose key is stored already: keep the stored one, or
  // replace it wholly (the columns the record leaves out take their defaults, as SQLite's
  // REPLACE does). The key is the primary key, or the first unique key without one.
  std::string ServerConflictClause(const FamilyShape& shape, OnExisting on_existing) {
    // A refused record fails the statement only, as on SQLite (a failing statement would end
    // the server's transaction): the writer sees that nothing was inserted.
    if (on_existing == OnExisting::kFail || on_existing == OnExisting::kKeep)
      return " ON CONFLICT DO NOTHING";
    const std::vector<UniqueKey> keys = ReadUniqueKeys(db_, shape.name);
    if (keys.empty()) return "";
    std::string target, set;
    for (const auto& f : keys.front().fields)
      target += (target.empty() ? "" : ", ") + QuoteIdentifier(f.name);
    for (const auto& c : shape.fields) {
      bool in_key = false;
      for (const auto& f : keys.front().fields) in_key = in_key || f.name == c.name;
      if (!in_key)
        set += (set.empty() ? "" : ", ") + QuoteIdentifier(c.name) + " = excluded." +
               QuoteIdentifier(c.name);
    }
    return " ON CONFLICT (" + target + ") DO " + (set.empty() ? "NOTHING" : "UPDATE SET " + set);
  }

  // The schema of this connection's temporary tables.
  std::string Temp() const { return db_.IsPostgres() ? "pg_temp." : "temp."; }

  // A column of a table of keys: the declared type and collation on SQLite; on a server the
  // type the schema gives that interchange type, compared as the family's column compares.
  std::string KeyColumnType(const UniqueKey::Field& f) const {
    if (!db_.IsPostgres()) return f.type + " COLLATE " + QuoteIdentifier(f.collation);
    const std::string t = platform::ToUpperAscii(f.type);
    if (t == "INTEGER" || t == "INT16" || t == "BOOL") return "bigint";
    if (t == "DECIMAL" || t == "REAL") return "numeric";
    if (t == "BLOB") return "bytea";
    return f.collation == "NOCASE" ? "text COLLATE vela_nocase" : "text COLLATE \"C\"";
  }

  void Begin() {
    if (open_) return;
    db_.Exec(db_.IsPostgres() ? "BEGIN" : "BEGIN IMMEDIATE");
    open_ = true;
  }

  SqliteSuiteAdmin& admin_;
  Database& db_;
  bool open_ = false;
  std::map<std::string, std::unique_ptr<Records>> families_;
  std::map<std::string, std::vector<std::string>> seen_;  // family -> its tables of keys
};

SqliteSuiteAdmin::SqliteSuiteAdmin(std::filesystem::path home, std::function<void()> committed)
    : open_([home] { return OpenSuiteDatabase(home); }),
      location_((home / "suite.db").string()),
      committed_(std::move(committed)) {}

SqliteSuiteAdmin::SqliteSuiteAdmin(std::function<Database()> open, std::string location,
                                   std::function<void()> committed)
    : open_(std::move(open)), location_(std::move(location)), committed_(std::move(committed)) {}

SqliteSuiteAdmin::~SqliteSuiteAdmin() = default;

Database& SqliteSuiteAdmin::Db() {
  if (!db_) db_.emplace(open_());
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
  return location_;
}

int SqliteSuiteAdmin::SchemaVersion() {
  if (Db().IsPostgres()) return postgres::RefuseNewerPostgresSchema(Db());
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
  return Db().QueryInt("SELECT COUNT(*) FROM " + QuoteIdentifier(shape.name)).value_or(0);
}

void SqliteSuiteAdmin::ReadFamily(std::string_view family,
                                  const std::function<void(std::span<const FieldValue>)>& record) {
  const FamilyShape& shape = Shape(family);
  std::string cols, order;
  for (size_t i = 0; i < shape.fields.size(); ++i) {
    if (i > 0) cols += ',', order += ',';
    cols += QuoteIdentifier(shape.fields[i].name);
    order += std::to_string(i + 1);
  }
  Statement st = Db().Prepare("SELECT " + cols + " FROM " + QuoteIdentifier(shape.name) +
                              " ORDER BY " + order);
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
