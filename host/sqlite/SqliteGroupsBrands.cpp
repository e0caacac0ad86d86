/*
 * Reads and writes goods group systems, goods groups, brands and a map from external numbers to
 * internal keys. The upserts overwrite a row already present under the same key. Stmt prepares
 * each write statement once by its SQL text and hands it out reset for reuse. OpenBracket groups
 * writes: the outermost bracket runs a BEGIN IMMEDIATE transaction and nested ones run savepoints
 * named by depth. All brackets share the owner's depth_ counter, so they must close innermost
 * first.
 */
#include "host/sqlite/SqliteGroupsBrands.h"

#include <string>

#include "host/sqlite/Reader.h"

namespace vela::host::sqlite {

namespace {

// The numbered parameters are reused in the update part. is_default is set to 0 only when a row is
// inserted, so an update keeps its value.
constexpr char kSystemUpsert[] =
    "INSERT INTO goods_group_systems (key, name, pattern, is_default, record_flags) "
    "VALUES (?1, ?2, ?3, 0, ?4) "
    "ON CONFLICT (key) DO UPDATE SET name = ?2, pattern = ?3, record_flags = ?4";
constexpr char kGroupUpsert[] =
    "INSERT INTO goods_groups (system_key, number, text, main_group) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (system_key, number) DO UPDATE SET text = ?3, main_group = ?4";
constexpr char kGroupExists[] = "SELECT 1 FROM goods_groups WHERE system_key = ? AND number = ?";
constexpr char kNumberLookup[] =
    "SELECT internal_key FROM external_number_map WHERE number_kind = ? AND external_no = ?";
constexpr char kNumberStore[] =
    "INSERT INTO external_number_map (number_kind, external_no, internal_key, flag) "
    "VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (number_kind, external_no) DO UPDATE SET internal_key = ?3, flag = ?4";
constexpr char kBrandUpdate[] =
    "UPDATE brands SET name = ?, description = ?, flag = ?, last_modified = ? WHERE id = ?";
constexpr char kBrandInsert[] =
    "INSERT INTO brands (name, description, flag, last_modified) VALUES (?, ?, ?, ?)";
constexpr char kCodeOfName[] =
    "SELECT code FROM code_lists WHERE list = ? AND name = ? ORDER BY code LIMIT 1";

// A text column: NULL for an empty text, as the interchange file leaves optional fields out.
void BindText(Statement& st, int index, const std::string& text) {
  if (text.empty()) {
    st.BindNull(index);
  } else {
    st.Bind(index, text);
  }
}

}  // namespace

// The outermost bracket is a transaction (BEGIN IMMEDIATE: the write lock is taken at once, so
// reads inside it never have to become writes); inner ones are savepoints.
class SqliteGroupsBrands::Bracket : public BookingBracket {
 public:
  // At depth 0 this begins the transaction. Deeper brackets open the savepoint of the current
  // depth. For example, the first bracket begins and gets level 1, and a second opens "klammer1"
  // and gets level 2.
  explicit Bracket(SqliteGroupsBrands& owner) : owner_(owner) {
    if (owner_.depth_ == 0) {
      owner_.db_.Exec("BEGIN IMMEDIATE");
    } else {
      savepoint_ = &owner_.SavepointAt(owner_.depth_);
      RunSavepoint(savepoint_->open);
    }
    level_ = ++owner_.depth_;
  }
  // A bracket destroyed without Commit rolls back its work. ROLLBACK TO keeps the savepoint on
  // SQLite's stack, so RELEASE follows to remove it. The depth drops even when the rollback fails.
  ~Bracket() override {
    if (done_) return;
    try {
      if (!savepoint_) {
        owner_.db_.Exec("ROLLBACK");
      } else {
        RunSavepoint(savepoint_->rollback);
        RunSavepoint(savepoint_->release);
      }
    } catch (...) {
      // A failed rollback of the transaction leaves SQLite to roll back at the connection's end.
    }
    --owner_.depth_;
  }
  // Committing twice, or while an inner bracket is still open, is refused. Releasing a savepoint
  // merges its changes into the enclosing bracket, and only the outermost COMMIT makes them
  // lasting.
  void Commit() override {
    if (done_) throw WriteError("the booking bracket is closed already");
    if (level_ != owner_.depth_) throw WriteError("an inner booking bracket is still open");
    if (!savepoint_) {
      owner_.db_.Exec("COMMIT");
    } else {
      RunSavepoint(savepoint_->release);
    }
    done_ = true;
    --owner_.depth_;
  }

 private:
  SqliteGroupsBrands& owner_;
  Savepoint* savepoint_ = nullptr;  // none for the transaction
  int level_ = 0;
  bool done_ = false;
};

// One savepoint triple is kept per depth and prepared on first use. Each is held through
// unique_ptr, so a bracket's Savepoint pointer stays valid when the vector grows.
SqliteGroupsBrands::Savepoint& SqliteGroupsBrands::SavepointAt(int depth) {
  const auto i = static_cast<size_t>(depth);
  if (savepoints_.size() <= i) savepoints_.resize(i + 1);
  if (!savepoints_[i]) {
    const std::string name = "klammer" + std::to_string(depth);
    savepoints_[i] = std::make_unique<Savepoint>(Savepoint{db_.Prepare("SAVEPOINT " + name),
                                                           db_.Prepare("ROLLBACK TO " + name),
                                                           db_.Prepare("RELEASE " + name)});
  }
  return *savepoints_[i];
}

// Resetting before and after the run lets the same statement run again and leaves it not active.
void SqliteGroupsBrands::RunSavepoint(Statement& st) {
  st.Reset();
  st.Run();
  st.Reset();
}

// Each statement is prepared on the first request for its SQL and reset on every request. The
// caller binds and runs it.
Statement& SqliteGroupsBrands::Stmt(const char* sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) it = statements_.emplace(sql, db_.Prepare(sql)).first;
  it->second.Reset();
  return it->second;
}

std::unique_ptr<Reader<MainGroup>> SqliteGroupsBrands::MainGroups() {
  return std::make_unique<SqliteReader<MainGroup>>(
      db_, TableShape{"main_groups", {"key"}, "key, name"}, [](const Statement& s, MainGroup& g) {
        g.key = s.Text(0);
        g.name = s.Text(1);
      });
}

std::unique_ptr<Reader<Brand>> SqliteGroupsBrands::Brands() {
  return std::make_unique<SqliteReader<Brand>>(
      db_,
      TableShape{
          "brands", {"id"}, "id, name, description, url, email, last_modified, COALESCE(flag,0)"},
      [](const Statement& s, Brand& b) {
        b.id = s.Int(0);
        b.name = s.Text(1);
        b.description = s.Text(2);
        b.url = s.Text(3);
        b.email = s.Text(4);
        b.last_modified = s.Text(5);
        b.flag = static_cast<int>(s.Int(6));
      });
}

std::unique_ptr<Reader<ExternalNumber>> SqliteGroupsBrands::ExternalNumbers() {
  return std::make_unique<SqliteReader<ExternalNumber>>(
      db_,
      TableShape{"external_number_map",
                 {"number_kind", "external_no"},
                 "number_kind, external_no, internal_key, COALESCE(flag,0)"},
      [](const Statement& s, ExternalNumber& e) {
        e.number_kind = static_cast<int>(s.Int(0));
        e.external_no = s.Text(1);
        e.internal_key = s.Text(2);
        e.flag = static_cast<int>(s.Int(3));
      });
}

// The lowest code is returned when several codes share a name in a list, and nullopt when none
// does.
std::optional<int64_t> SqliteGroupsBrands::CodeOfName(std::string_view list,
                                                      std::string_view name) {
  Statement& st = Stmt(kCodeOfName);
  st.Bind(1, list).Bind(2, name);
  std::optional<int64_t> code;
  if (st.Step()) code = st.Int(0);
  st.Reset();
  return code;
}

// The bracket ignores the int argument.
std::unique_ptr<BookingBracket> SqliteGroupsBrands::OpenBracket(int) {
  return std::make_unique<Bracket>(*this);
}

void SqliteGroupsBrands::PostGoodsGroupSystem(const GoodsGroupSystem& system,
                                              std::string_view record_flags) {
  Statement& st = Stmt(kSystemUpsert);
  st.Bind(1, system.key).Bind(2, system.name).Bind(3, system.pattern).Bind(4, record_flags);
  st.Run();
}

// An empty text or main group is stored as NULL.
void SqliteGroupsBrands::PostGoodsGroup(const GoodsGroup& group) {
  Statement& st = Stmt(kGroupUpsert);
  st.Bind(1, group.system_key).Bind(2, group.number);
  BindText(st, 3, group.text);
  BindText(st, 4, group.main_group);
  st.Run();
}

bool SqliteGroupsBrands::GoodsGroupExists(std::string_view system_key, std::string_view number) {
  Statement& st = Stmt(kGroupExists);
  st.Bind(1, system_key).Bind(2, number);
  const bool found = st.Step();
  st.Reset();
  return found;
}

// The result is nullopt when the external number has no mapping for that kind.
std::optional<std::string> SqliteGroupsBrands::LookupExternalNumber(int number_kind,
                                                                    std::string_view external_no) {
  Statement& st = Stmt(kNumberLookup);
  st.Bind(1, number_kind).Bind(2, external_no);
  std::optional<std::string> key;
  if (st.Step()) key = st.Text(0);
  st.Reset();
  return key;
}

void SqliteGroupsBrands::StoreExternalNumber(const ExternalNumber& entry) {
  Statement& st = Stmt(kNumberStore);
  st.Bind(1, entry.number_kind).Bind(2, entry.external_no).Bind(3, entry.internal_key);
  st.Bind(4, entry.flag);
  st.Run();
}

// A brand with a nonzero id is updated in place. If no row has that id, it falls through to an
// insert, so the returned id is the new row's and not brand.id. A brand with id 0 is always
// inserted.
int64_t SqliteGroupsBrands::PostBrand(const Brand& brand) {
  auto bind = [&](Statement& st) {
    st.Bind(1, brand.name);
    BindText(st, 2, brand.description);
    st.Bind(3, brand.flag);
    BindText(st, 4, brand.last_modified);
  };
  if (brand.id != 0) {
    Statement& st = Stmt(kBrandUpdate);
    bind(st);
    st.Bind(5, brand.id);
    st.Run();
    if (db_.Changes() > 0) return brand.id;
  }
  Statement& st = Stmt(kBrandInsert);
  bind(st);
  st.Run();
  return db_.LastInsertId();
}

}  // namespace vela::host::sqlite
