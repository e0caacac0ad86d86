// The web-shop export's tables on the suite database: article groups, the transaction history,
// the suppliers' availability, the code lists, the shop-export table with its staged bookings, the
// activity register and the deletion permission.
#include "host/sqlite/Reader.h"
#include "host/sqlite/Services.h"
#include "host/sqlite/SqliteTables.h"

namespace vela::host::sqlite {

namespace {

// Wraps a SqliteReader for Rec around a table shape and a row function that copies one result row,
// read by select-list position, into a record.
template <class Rec, class Fn>
std::unique_ptr<Reader<Rec>> Make(Database& db, TableShape shape, Fn fn) {
  return std::make_unique<SqliteReader<Rec>>(db, std::move(shape), fn);
}

// Fills parameters 1 to 3 with the scope, so each statement passed here must start its
// placeholders with generator_kind, generator_name and config_name in that order; the kind is
// widened to int64_t for binding.
void BindScope(Statement& st, const ShopExportScope& scope) {
  st.Bind(1, int64_t{scope.generator_kind})
      .Bind(2, scope.generator_name)
      .Bind(3, scope.config_name);
}

}  // namespace

std::unique_ptr<Reader<ArticleKey>> SqliteTables::ArticleKeys() {
  return Make<ArticleKey>(db_, {"articles", {"id"}, "id, article_number, COALESCE(is_template,0)"},
                          [](const Statement& s, ArticleKey& a) {
                            a.id = s.Int(0);
                            // assign copies the column text, so the record does not depend on the
                            // statement's current row.
                            a.article_number.assign(s.View(1));
                            // NULL reads as 0 through COALESCE; any nonzero value counts as a
                            // template.
                            a.is_template = s.Int(2) != 0;
                          });
}

std::unique_ptr<Reader<ArticleGroup>> SqliteTables::ArticleGroups() {
  return Make<ArticleGroup>(db_, {"article_groups", {"id"}, "id, second_id, description"},
                            [](const Statement& s, ArticleGroup& g) {
                              g.id = s.Text(0);
                              g.second_id = s.Text(1);
                              g.description = s.Text(2);
                            });
}

std::unique_ptr<Reader<ArticleGroupMember>> SqliteTables::ArticleGroupMembers() {
  // Both the shape and the select list use COALESCE(seq, 0), so a member without seq reads 0.
  return Make<ArticleGroupMember>(db_,
                                  {"article_group_members",
                                   {"group_id", "COALESCE(seq, 0)", "article_id"},
                                   "group_id, COALESCE(seq, 0), article_id"},
                                  [](const Statement& s, ArticleGroupMember& m) {
                                    m.group_id = s.Text(0);
                                    m.seq = static_cast<int>(s.Int(1));
                                    m.article_id = s.Int(2);
                                  });
}

std::unique_ptr<Reader<ArticleGroupMember>> SqliteTables::ArticleGroupsOfArticles() {
  // The same table as ArticleGroupMembers, seen from the article side: article_id leads the shape,
  // then group_id.
  return Make<ArticleGroupMember>(
      db_, {"article_group_members", {"article_id", "group_id"}, "article_id, group_id, seq"},
      [](const Statement& s, ArticleGroupMember& m) {
        m.article_id = s.Int(0);
        m.group_id = s.Text(1);
        m.seq = static_cast<int>(s.Int(2));
      });
}

std::unique_ptr<Reader<PriceHistoryRow>> SqliteTables::PriceHistory() {
  // COALESCE gives 0 for a NULL state, branch, size position, quantity or open quantity; date and
  // type are copied as text.
  return Make<PriceHistoryRow>(
      db_,
      {"price_history",
       {"article_id", "id"},
       "article_id, id, date, type, COALESCE(state,0), COALESCE(branch_no,0), "
       "COALESCE(size_position,0), COALESCE(quantity,0), COALESCE(open_quantity,0)"},
      [](const Statement& s, PriceHistoryRow& r) {
        r.article_id = s.Int(0);
        r.id = s.Int(1);
        r.date.assign(s.View(2));
        r.type.assign(s.View(3));
        r.state = static_cast<int>(s.Int(4));
        r.branch_no = static_cast<int>(s.Int(5));
        r.size_position = static_cast<int>(s.Int(6));
        r.quantity = s.Int(7);
        r.open_quantity = s.Int(8);
      });
}

std::unique_ptr<Reader<SupplierAvailability>> SqliteTables::SupplierAvailabilities() {
  // The shape lists article, size position and partner; updated_at is copied as text.
  return Make<SupplierAvailability>(db_,
                                    {"supplier_availability",
                                     {"article_id", "size_position", "partner_no"},
                                     "article_id, size_position, partner_no, quantity, updated_at"},
                                    [](const Statement& s, SupplierAvailability& a) {
                                      a.article_id = s.Int(0);
                                      a.size_position = static_cast<int>(s.Int(1));
                                      a.partner_no = s.Int(2);
                                      a.quantity = s.Int(3);
                                      a.updated_at.assign(s.View(4));
                                    });
}

std::unique_ptr<Reader<CodeListEntry>> SqliteTables::CodeLists() {
  // code comes as an int and code_text as text; the shape lists list, then code.
  return Make<CodeListEntry>(
      db_, {"code_lists", {"list", "code"}, "list, code, code_text, name, short_name, description"},
      [](const Statement& s, CodeListEntry& e) {
        e.list = s.Text(0);
        e.code = static_cast<int>(s.Int(1));
        e.code_text = s.Text(2);
        e.name = s.Text(3);
        e.short_name = s.Text(4);
        e.description = s.Text(5);
      });
}

std::unique_ptr<Reader<ShopExportRecord>> SqliteTables::ShopExport() {
  // The five shape columns are the same ones the upsert in ApplyShopExport uses as its conflict
  // target.
  return Make<ShopExportRecord>(
      db_,
      {"shop_export",
       {"generator_kind", "generator_name", "config_name", "object_type", "object_id"},
       "generator_kind, generator_name, config_name, object_type, object_id, object_number, hash, "
       "stamp, updated_at"},
      [](const Statement& s, ShopExportRecord& r) {
        r.generator_kind = static_cast<int>(s.Int(0));
        r.generator_name.assign(s.View(1));
        r.config_name.assign(s.View(2));
        r.object_type.assign(s.View(3));
        r.object_id = s.Int(4);
        r.object_number.assign(s.View(5));
        r.hash.assign(s.View(6));
        r.stamp.assign(s.View(7));
        r.updated_at.assign(s.View(8));
      });
}

// Writes all staged changes of one scope in one transaction; an empty staging returns before any
// statement or transaction is opened.
void SqliteTables::ApplyShopExport(const ShopExportStaging& staging, std::string_view stamp) {
  if (staging.Empty()) return;
  const ShopExportScope& scope = staging.Scope();
  // Upsert on the five-column key: a booked object gets its number, hash, stamp and update time
  // replaced, never a second row.
  Statement book = db_.Prepare(
      "INSERT INTO shop_export (generator_kind, generator_name, config_name, object_type, "
      "object_id, object_number, hash, stamp, updated_at) VALUES (?,?,?,?,?,?,?,?,?) "
      "ON CONFLICT (generator_kind, generator_name, config_name, object_type, object_id) "
      "DO UPDATE SET object_number = excluded.object_number, hash = excluded.hash, "
      "stamp = excluded.stamp, updated_at = excluded.updated_at");
  Statement remove = db_.Prepare(
      "DELETE FROM shop_export WHERE generator_kind = ? AND generator_name = ? AND "
      "config_name = ? AND object_type = ? AND object_id = ?");
  // The scope, the stamp and the time are bound once before the loop; each change rebinds only
  // parameters 4 to 7, so every row of one call carries the same stamp and updated_at.
  BindScope(book, scope);
  BindScope(remove, scope);
  const std::string now = NowText();
  book.Bind(8, stamp).Bind(9, now);
  Transaction tx(db_);
  for (const ShopExportStaging::Change& c : staging.Changes()) {
    // The object type is a single char viewed as a one-character string, so 'A' is stored as the
    // text A.
    const std::string_view type(&c.object_type, 1);
    if (c.remove) {
      remove.Bind(4, type).Bind(5, c.object_id);
      // Removing an object that is not booked deletes nothing and is no error.
      remove.Run();
    } else {
      book.Bind(4, type).Bind(5, c.object_id).Bind(6, c.object_number).Bind(7, c.Hash());
      book.Run();
    }
  }
  // Only here do the bookings and removals become visible together.
  tx.Commit();
}

// Inserts an activity with started_at set to now and ended_at not set, and returns the id of the
// inserted row from LastInsertId; EndActivity matches that value against seq.
int64_t SqliteTables::StartActivity(std::string_view activity, std::string_view user, int value) {
  Statement st = db_.Prepare(
      "INSERT INTO activity_register (activity, \"user\", value, started_at) VALUES (?,?,?,?)");
  st.Bind(1, activity).Bind(2, user).Bind(3, value).Bind(4, NowText());
  st.Run();
  return db_.LastInsertId();
}

void SqliteTables::EndActivity(int64_t seq) {
  // An unknown seq updates no row and raises no error; calling it twice moves ended_at to the
  // later time.
  Statement st = db_.Prepare("UPDATE activity_register SET ended_at = ? WHERE seq = ?");
  st.Bind(1, NowText()).Bind(2, seq);
  st.Run();
}

std::unique_ptr<Reader<Activity>> SqliteTables::Activities() {
  return Make<Activity>(db_,
                        {"activity_register",
                         {"seq"},
                         "seq, activity, \"user\", value, started_at, COALESCE(ended_at,'')"},
                        [](const Statement& s, Activity& a) {
                          a.seq = s.Int(0);
                          a.activity = s.Text(1);
                          a.user = s.Text(2);
                          a.value = static_cast<int>(s.Int(3));
                          a.started_at = s.Text(4);
                          // ended_at reads as an empty string while the activity has not been
                          // ended.
                          a.ended_at = s.Text(5);
                        });
}

// Grants deletions for one scope; granting again only refreshes granted_at, as the scope's three
// columns are the conflict target.
void SqliteTables::AllowDeletions(const ShopExportScope& scope) {
  Statement st = db_.Prepare(
      "INSERT INTO shop_export_permissions (generator_kind, generator_name, config_name, "
      "granted_at) VALUES (?,?,?,?) ON CONFLICT (generator_kind, generator_name, config_name) "
      "DO UPDATE SET granted_at = excluded.granted_at");
  BindScope(st, scope);
  st.Bind(4, NowText());
  st.Run();
}

bool SqliteTables::DeletionsAllowed(const ShopExportScope& scope) {
  Statement st = db_.Prepare(
      "SELECT 1 FROM shop_export_permissions WHERE generator_kind = ? AND generator_name = ? AND "
      "config_name = ?");
  BindScope(st, scope);
  // Looks without consuming: a row for the scope means yes, and Reset ends the query after its
  // first step.
  const bool allowed = st.Step();
  st.Reset();
  return allowed;
}

// Consumes the permission: deletes the scope's row and reports whether there was one, so of two
// calls after one AllowDeletions only the first returns true.
bool SqliteTables::TakeDeletionPermission(const ShopExportScope& scope) {
  Statement st = db_.Prepare(
      "DELETE FROM shop_export_permissions WHERE generator_kind = ? AND generator_name = ? AND "
      "config_name = ?");
  BindScope(st, scope);
  st.Run();
  // Changes counts the rows of this DELETE, which is 0 or 1 for one scope.
  return db_.Changes() > 0;
}

}  // namespace vela::host::sqlite
