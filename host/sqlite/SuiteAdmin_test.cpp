// The administration's record writer and the error classes of the SQLite suite.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/sqlite/Database.h"
#include "host/sqlite/Suite.h"
#include "host/testing/TempSuite.h"

namespace vela::host {
namespace {

// Collects every branch name by walking the Data service's branch reader with First and Next; the
// expected lists below are in branch_no order (Nord 1, Ost 3, West 4).
std::vector<std::string> BranchNames(Host& host) {
  std::vector<std::string> out;
  auto rd = host.Data().Branches();
  // Open has to come before First: the Tables tests show that First on a reader that was never
  // opened raises ReadError.
  rd->Open();
  for (bool ok = rd->First(); ok; ok = rd->Next()) out.push_back(rd->Current().name);
  return out;
}

// A batch becomes visible only at Commit. The same writer then starts its next batch, and when w
// is destroyed at the end of the block with a batch still uncommitted, that batch is dropped, so
// "Süd" never appears.
TEST(SuiteAdmin, BatchesAreSeenWhenCommittedAndDroppedOtherwise) {
  testing::TempSuite suite;
  SuiteAdmin& admin = suite.host().Admin();
  {
    auto w = admin.BeginWrite();
    w->Family("branches", {"branch_no", "name", "client_no"}).Write({1, "Nord", 1});
    w->Commit();
    w->Family("branches", {"branch_no", "name", "client_no"}).Write({2, "Süd", 1});
    // While w exists no second writer can begin, even though its first batch was already
    // committed.
    EXPECT_THROW(admin.BeginWrite(), std::logic_error);  // one writer at a time
  }                                                      // the second batch is dropped
  EXPECT_EQ(BranchNames(suite.host()), std::vector<std::string>{"Nord"});
  // Count reads the stored records of the family, so 1 confirms the dropped batch left nothing
  // behind.
  EXPECT_EQ(admin.Count("branches"), 1);

  auto w = admin.BeginWrite();
  const std::vector<std::string> fields = {"branch_no", "name", "client_no"};
  // With the default OnExisting, a key that is already stored (branch 1) is refused as a
  // WriteError; the batch stays usable, and the next lines go on writing into it.
  EXPECT_THROW(w->Family("branches", fields).Write({1, "Nord doppelt", 1}), WriteError);
  // kKeep leaves the stored record alone, so "Nord behalten?" is never seen and the check after
  // the commit still reads "Nord".
  w->Family("branches", fields, OnExisting::kKeep).Write({1, "Nord behalten?", 1});
  w->Family("branches", fields, OnExisting::kReplace).Write({3, "Ost", 1});
  w->Commit();
  EXPECT_EQ(BranchNames(suite.host()), (std::vector<std::string>{"Nord", "Ost"}));
  // kReplace overwrites branch 1 in place, so its name changes while the branch_no order stays
  // Nord neu, Ost.
  w->Family("branches", fields, OnExisting::kReplace).Write({1, "Nord neu", 1});
  w->Clear("staff");
  w->Commit();
  EXPECT_EQ(BranchNames(suite.host()), (std::vector<std::string>{"Nord neu", "Ost"}));

  // A check of the suite refuses the record as a write error, a wrong shape as bad input.
  EXPECT_THROW(w->Family("branches", fields).Write({0, "Null", 1}), WriteError);
  // Shape errors raise InvalidInput: fewer values than fields, an unknown family, an unknown
  // field, and a field named twice. Only the row the suite's own check rejects (branch_no 0) is a
  // WriteError.
  EXPECT_THROW(w->Family("branches", fields).Write({4, "Kurz"}), InvalidInput);
  EXPECT_THROW(w->Family("filialen", fields), InvalidInput);
  EXPECT_THROW(w->Family("branches", {"branch_no", "farbe"}), InvalidInput);
  EXPECT_THROW(w->Family("branches", {"branch_no", "branch_no"}), InvalidInput);
  EXPECT_THROW(w->Clear("filialen"), InvalidInput);
}

// kReplaceStored: a record stored before the batch is replaced; two records of one batch that
// share the primary key or a unique index (compared as the family's table compares: defaults of
// left-out fields, collation) are refused, whatever else they hold.
TEST(SuiteAdmin, ReplaceStoredRefusesAKeyWrittenTwiceInOneBatch) {
  // Values are matched to fields by position, so a record may leave fields out and let the table's
  // defaults fill them.
  struct Record {
    std::vector<std::string> fields;
    std::vector<FieldValue> values;
  };
  struct Case {
    const char* family;
    Record first, second;
    std::vector<std::string> key;  // empty: both are kept
  };
  const std::vector<std::string> branch = {"branch_no", "name", "client_no"};
  const std::vector<std::string> picture = {"id", "article_id", "seq", "file_name", "image_file"};
  const std::vector<std::string> price = {"article_id",     "branch_no",     "price_kind",
                                          "first_position", "last_position", "amount"};
  const std::vector<std::string> setting = {"program", "section", "key", "value"};
  const std::vector<std::string> line = {
      "id",          "client_code", "date",        "time",         "till_no",       "receipt_no",
      "position",    "branch_no",   "record_kind", "booking_flag", "size_position", "cost_value",
      "sales_value", "quantity"};
  // Both journal records carry id 7 and differ only in date, so the second collides with the first
  // on the primary key id alone.
  auto journal = [&](const char* date) {
    return Record{line, {7, "01", date, "10:00:00", 1, 1, 1, 1, "A9", " ", 0, 1.0, 2.0, 1}};
  };
  const std::vector<std::string> log = {"logged_at", "level", "operation", "message"};
  // Traced: branches 3 and 3 collide on branch_no, but 3 and 4 with the same name are both kept.
  // Pictures 1 and 2 collide on (article_id, seq). Two prices that both leave valid_from out share
  // its default and collide, while an explicit 2026-01-01 makes the key differ. The settings
  // differ only in letter case yet collide. Identical error_log rows are both kept.
  const Case cases[] = {
      {"branches", {branch, {3, "Ost", 1}}, {branch, {3, "Ost 2", 2}}, {"branch_no"}},
      {"branches", {branch, {3, "Ost", 1}}, {branch, {4, "Ost", 1}}, {}},
      {"article_pictures",
       {picture, {1, 10, 1, "a.jpg", "/p/a.jpg"}},
       {picture, {2, 10, 1, "b.jpg", "/p/b.jpg"}},
       {"article_id", "seq"}},
      {"article_pictures",
       {picture, {1, 10, 1, "a.jpg", "/p/a.jpg"}},
       {picture, {1, 11, 1, "a.jpg", "/p/a.jpg"}},
       {"id"}},
      {"prices",
       {price, {10, 0, "retail", 1, 5, 9.95}},
       {price, {10, 0, "retail", 1, 9, 12.5}},
       {"article_id", "branch_no", "price_kind", "first_position", "valid_from"}},
      {"prices",
       {price, {10, 0, "retail", 1, 5, 9.95}},
       {{"article_id", "branch_no", "price_kind", "first_position", "last_position", "amount",
         "valid_from"},
        {10, 0, "retail", 1, 5, 9.95, "2026-01-01"}},
       {}},
      {"host_settings",
       {setting, {"STANDARD", "KLAUSER", "Lokalverzeichnis", "/a"}},
       {setting, {"standard", "klauser", "LOKALVERZEICHNIS", "/b"}},
       {"program", "section", "key"}},
      {"sales_journal", journal("2026-03-01"), journal("2026-03-02"), {"id"}},
      {"error_log",
       {log, {"2026-03-01T10:00:00", 4, "A", "x"}},
       {log, {"2026-03-01T10:00:00", 4, "A", "x"}},
       {}},
  };
  testing::TempSuite suite;
  SuiteAdmin& admin = suite.host().Admin();
  // Each case runs in its own block, so the writer and its uncommitted batch are dropped there,
  // and Count must be back at its earlier value whether or not the second record was taken.
  for (const auto& c : cases) {
    // The trace names the family and the number of key fields, which tells apart two cases of the
    // same family.
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.key.size()));
    const int64_t before = admin.Count(c.family);
    {
      auto w = admin.BeginWrite();
      w->Family(c.family, c.first.fields, OnExisting::kReplaceStored).Write(c.first.values);
      try {
        w->Family(c.family, c.second.fields, OnExisting::kReplaceStored).Write(c.second.values);
        EXPECT_TRUE(c.key.empty()) << "the second record was taken";
      } catch (const DuplicateRecord& e) {
        // key_fields names the primary key or unique index that was hit, in that index's field
        // order, e.g. article_id, seq for the pictures.
        EXPECT_EQ(e.key_fields(), c.key) << e.what();
      }
    }  // dropped
    EXPECT_EQ(admin.Count(c.family), before);
  }

  // Stored before the batch: replaced; the next batch may write the same key again.
  auto w = admin.BeginWrite();
  // Branch 3 is committed first, so that kReplaceStored finds it stored before the next batch.
  w->Family("branches", branch).Write({3, "Ost", 1});
  w->Commit();
  w->Family("branches", branch, OnExisting::kReplaceStored).Write({3, "Ost neu", 1});
  w->Family("branches", branch, OnExisting::kReplaceStored).Write({4, "West", 1});
  // Branch 4 was written earlier in this batch, so even kReplaceStored refuses it. The batch still
  // commits with its first version, "West".
  EXPECT_THROW(w->Family("branches", branch, OnExisting::kReplaceStored).Write({4, "W", 1}),
               DuplicateRecord);
  w->Commit();
  EXPECT_EQ(BranchNames(suite.host()), (std::vector<std::string>{"Ost neu", "West"}));
  // After the commit, branch 4 counts as stored before the batch, so the new batch may replace it
  // once.
  w->Family("branches", branch, OnExisting::kReplaceStored).Write({4, "West neu", 1});
  w->Commit();
  EXPECT_EQ(BranchNames(suite.host()), (std::vector<std::string>{"Ost neu", "West neu"}));
}

TEST(SuiteAdmin, FamiliesDescribeTheInterchangeTypes) {
  testing::TempSuite suite;
  SuiteAdmin& admin = suite.host().Admin();
  // On PostgreSQL the location is the URL from VELA_DATABASE_URL; on SQLite it is the path of
  // suite.db in the home folder.
  EXPECT_EQ(admin.Location(), testing::OnPostgres() ? std::string(std::getenv("VELA_DATABASE_URL"))
                                                    : (suite.home() / "suite.db").string());
  EXPECT_GE(admin.SchemaVersion(), 6);
  std::map<std::string, FieldShape> journal;
  // Only sales_journal is kept, with its fields indexed by name so that single fields can be
  // checked.
  for (const auto& f : admin.Families()) {
    if (f.name != "sales_journal") continue;
    for (const auto& c : f.fields) journal[c.name] = c;
  }
  // The size is asserted before any lookup by name.
  ASSERT_EQ(journal.size(), 26u);
  EXPECT_EQ(journal["date"].type, "DATETEXT");
  EXPECT_TRUE(journal["date"].required);
  EXPECT_EQ(journal["time"].type, "TIMETEXT");
  EXPECT_EQ(journal["booking_flag"].type, "CHAR1");
  EXPECT_EQ(journal["position"].type, "INT16");
  EXPECT_EQ(journal["sales_value"].type, "DECIMAL");
  EXPECT_FALSE(journal["net_value"].required);
  EXPECT_FALSE(journal["currency_code"].required);
}

// ReadFamily calls the callback once per record, with values in the order of the family's fields
// and records in key order: AT comes before DE although DE was written first. The test expects the
// rate 7.0 back as the value 7.
TEST(SuiteAdmin, ReadFamilyGivesEveryRecordInOrder) {
  testing::TempSuite suite;
  auto w = suite.host().Admin().BeginWrite();
  auto& out = w->Family("vat_rates", {"country", "vat_code", "valid_from", "rate"});
  out.Write({"DE", 2, "2007-01-01", 7.0});
  out.Write({"AT", 1, "2016-01-01", 20.5});
  w->Commit();
  std::vector<std::vector<FieldValue>> seen;
  suite.host().Admin().ReadFamily("vat_rates", [&](std::span<const FieldValue> rec) {
    seen.emplace_back(rec.begin(), rec.end());
  });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector<FieldValue>{"AT", 1, "2016-01-01", 20.5}));
  EXPECT_EQ(seen[1], (std::vector<FieldValue>{"DE", 2, "2007-01-01", 7}));
}

// The Context and FileSys services see the committed program_context and folders records straight
// away, through the same host.
TEST(SuiteAdmin, ServicesSeeWhatWasCommittedAtOnce) {
  testing::TempSuite suite;
  Host& host = suite.host();
  auto w = host.Admin().BeginWrite();
  w->Family("program_context", {"context_text", "program_title", "client_no", "client_code",
                                "customer_name", "default_currency_code", "home_currency_code",
                                "default_tax_country", "session_suffix", "booking_stamp"})
      .Write({"VELA", "Schuhhaus Test", 3, "03", "Schuhhaus Test", "EUR", "EUR", "DE", "WS", "X"});
  w->Family("folders", {"name", "path"}).Write({"MDEData", (suite.dir() / "mde").string()});
  w->Commit();
  EXPECT_EQ(host.Context().Title(), "Schuhhaus Test");
  EXPECT_EQ(host.Context().ClientNo(), 3);
  EXPECT_EQ(host.FileSys().Folder("MDEData"), suite.dir() / "mde");
}

// StorePictureData refuses an id without an article_pictures record. Once record 9 is committed,
// the bytes are stored and read back unchanged.
TEST(SuiteAdmin, PictureBytesAreStoredForABookedPicture) {
  testing::TempSuite suite;
  Host& host = suite.host();
  EXPECT_THROW(host.Data().StorePictureData(9, "bytes"), InvalidInput);
  auto w = host.Admin().BeginWrite();
  w->Family("article_pictures", {"id", "article_id", "seq", "file_name"})
      .Write({9, 1001, 1, "a.jpg"});
  w->Commit();
  // The explicit length keeps the whole string, including the bytes after its zero byte.
  const std::string bytes("\xff\xd8\x00\x01 picture", 13);
  host.Data().StorePictureData(9, bytes);
  EXPECT_EQ(host.Data().PictureData(9), bytes);
  auto pics = host.Data().ArticlePictures();
  pics->Open();
  // The picture reader is found by article_id 1001, and has_data is true once bytes have been
  // stored for its picture.
  ASSERT_TRUE(pics->Find({int64_t{1001}}));
  EXPECT_TRUE(pics->Current().has_data);
}

// What a failing statement raises: a read ReadError, a write WriteError, a lock held by another
// connection beyond the wait BusyError (which callers can also catch as a WriteError).
TEST(SqliteErrors, ReadsWritesAndLocksRaiseTheirClasses) {
  // Two connections to one suite.db, so that a lock held by db is seen from other.
  testing::TempDir dir;
  auto db = sqlite::OpenSuiteDatabase(dir.path());
  auto other = sqlite::OpenSuiteDatabase(dir.path());
  sqlite3_busy_timeout(other.Handle(), 0);  // no wait in the test

  // Preparing already classifies the failure: a SELECT raises ReadError and an INSERT raises
  // WriteError. The check on branch_no 0 fails only at Run, also as WriteError.
  EXPECT_THROW(db.Prepare("SELECT * FROM no_such_table"), ReadError);
  EXPECT_THROW(db.Prepare("INSERT INTO no_such_table VALUES (1)"), WriteError);
  EXPECT_THROW(
      db.Prepare("INSERT INTO branches (branch_no, name, client_no) VALUES (0,'x',1)").Run(),
      WriteError);
  // The read error is not caught as a WriteError, and its message names the missing table.
  try {
    db.Prepare("SELECT * FROM no_such_table");
  } catch (const WriteError&) {
    ADD_FAILURE() << "a read raised a write error";
  } catch (const ReadError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos);
  }

  // BEGIN IMMEDIATE takes the write lock on db. With a busy timeout of 0, other fails at once with
  // BusyError, both on its own BEGIN IMMEDIATE and on an insert.
  db.Exec("BEGIN IMMEDIATE");
  EXPECT_THROW(other.Exec("BEGIN IMMEDIATE"), BusyError);
  EXPECT_THROW(other.Prepare("INSERT INTO clients VALUES (5, 1, '05', 'Fünf')").Run(), BusyError);
  // Reading goes on beside the writer (WAL).
  EXPECT_EQ(other.QueryInt("SELECT COUNT(*) FROM clients"), 0);
  db.Exec("ROLLBACK");
  // The Database constructor does not create the missing folder; it raises DatabaseError instead.
  EXPECT_THROW(sqlite::Database(dir.path() / "missing" / "suite.db"), sqlite::DatabaseError);
}

}  // namespace
}  // namespace vela::host
