// The article-picture manager on the suite database. A booked picture is one transaction: the
// pictures a delete-first set still waits to lose, the new row with its stored bytes, the equal
// pictures of the duplicate check and the new order of the set.
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/SafeFile.h"
#include "host/sqlite/Services.h"
#include "host/sqlite/SqliteBookings.h"
#include "platform/Digest.h"

namespace vela::host::sqlite {

namespace {

// Pictures kept as files larger than this are not compared (no picture of the suite is).
constexpr int64_t kMaxComparedFile = 256LL << 20;

// A digest failure is raised as the host's Error with the reason attached.
std::string Sha256(std::string_view bytes) {
  try {
    return platform::Digest::Of(platform::Digest::Algorithm::kSha256, bytes);
  } catch (const platform::DigestError& e) {
    throw Error(std::string("cannot compute the SHA-256 of a picture: ") + e.what());
  }
}

// The bytes of a picture kept as a file; nothing when it cannot be read.
std::optional<std::string> FileBytes(const std::string& path) {
  // An empty path, an unreadable file or one above the limit gives nothing, so Digest keeps an
  // empty digest for that picture.
  if (path.empty()) return std::nullopt;
  Files& files = CurrentFiles();
  const int64_t size = files.Size(path);
  if (size < 0 || size > kMaxComparedFile) return std::nullopt;
  std::unique_ptr<ReadableFile> in;
  if (files.OpenForReading(path, in) != 0) return std::nullopt;
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const int64_t n = in->Read(buffer, sizeof buffer);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    if (static_cast<int64_t>(bytes.size()) > kMaxComparedFile) return std::nullopt;
  }
  return bytes;
}

// A session runs OpenProduct, then any number of AddPicture calls, then FinishProduct; article_,
// delete_pending_, front_ and digests_ hold the open set between these calls. NewPictureRecord,
// Append, AppendWithData and StoreData work outside that session.
class SqlitePictureManager : public ArticlePictureManager {
 public:
  explicit SqlitePictureManager(Database& db) : db_(db) {}

  // Starts a new set and drops the previous one's state; the deletion asked for is not done here
  // but by the first AddPicture, inside its transaction.
  void OpenProduct(const ProductId& product, bool delete_existing) override {
    const std::optional<int64_t> article = ArticleOfProduct(db_, product);
    if (!article) throw InvalidInput("no article has the product id " + ProductIdText(product));
    article_ = *article;
    delete_pending_ = delete_existing;
    front_.clear();
    digests_.clear();
  }

  bool BookingHasPicture(std::string_view booking_no) override {
    // An empty booking number never counts as having a picture.
    if (booking_no.empty()) return false;
    Statement st = db_.Prepare("SELECT 1 FROM article_pictures WHERE booking_no = ? LIMIT 1");
    st.Bind(1, booking_no);
    return st.Step();
  }

  // The booking number of the picture at the lowest seq; a NULL booking number comes back as ''.
  std::optional<std::string> ProductPictureBooking(const ProductId& product) override {
    const std::optional<int64_t> article = ArticleOfProduct(db_, product);
    if (!article) return std::nullopt;
    Statement st = db_.Prepare(
        "SELECT COALESCE(booking_no, '') FROM article_pictures WHERE article_id = ? "
        "ORDER BY seq LIMIT 1");
    st.Bind(1, *article);
    if (!st.Step()) return std::nullopt;
    return st.Text(0);
  }

  Booked AddPicture(const Picture& picture) override {
    if (!article_) throw std::logic_error("no product's picture set is open");
    const int64_t article = *article_;
    // The digest is computed before the transaction and only when the duplicate check is asked
    // for.
    const std::string digest = picture.duplicate_check ? Sha256(picture.bytes) : std::string();
    Booked booked;
    Transaction tx(db_);
    // delete_pending_ is cleared only after Commit, so when this booking fails the next AddPicture
    // deletes the set again.
    if (delete_pending_) {
      Statement del = db_.Prepare("DELETE FROM article_pictures WHERE article_id = ?");
      del.Bind(1, article).Run();
    }
    if (picture.duplicate_check) {
      // Each current picture whose digest equals the new picture's is deleted before the new row
      // goes in, and counted.
      for (int64_t id : Ids(article)) {
        if (Digest(id) == digest) {
          Statement del = db_.Prepare("DELETE FROM article_pictures WHERE id = ?");
          del.Bind(1, id).Run();
          ++booked.duplicates_deleted;
        }
      }
    }
    // The new row takes seq one past the highest of the article, so it stands last until Renumber;
    // ?5 fills both created_at and modified_at.
    Statement ins = db_.Prepare(
        "INSERT INTO article_pictures (article_id, seq, file_name, booking_no, source, "
        "created_at, modified_at, size_bytes, image_data) VALUES (?1, (SELECT COALESCE(MAX(seq), "
        "0) + 1 FROM article_pictures WHERE article_id = ?1), ?2, ?3, ?4, ?5, ?5, ?6, ?7)");
    const std::string now = NowText();
    ins.Bind(1, article).Bind(2, picture.file_name);
    // An empty booking number is stored as NULL; ProductPictureBooking reads it back as ''.
    if (picture.booking_no.empty()) {
      ins.BindNull(3);
    } else {
      ins.Bind(3, picture.booking_no);
    }
    ins.Bind(4, picture.source).Bind(5, now);
    ins.Bind(6, static_cast<int64_t>(picture.bytes.size())).BindBlob(7, picture.bytes);
    ins.Run();
    booked.id = db_.LastInsertId();

    // The new order: pictures booked in front during this session first (in booking order),
    // then the others as they stand; a new one behind goes last.
    std::vector<int64_t> order = Ids(article);
    // Example: front_ holds {7}, the set in seq order is {5, 7, 9} and the new id 12 is booked in
    // front: front becomes {7, 12}, rest {5, 9}, and the order {7, 12, 5, 9}. Ids of front_ that
    // are gone from the set are dropped.
    if (picture.in_front) {
      std::vector<int64_t> front;
      for (int64_t id : front_) {
        if (std::find(order.begin(), order.end(), id) != order.end()) front.push_back(id);
      }
      front.push_back(booked.id);
      std::vector<int64_t> rest;
      for (int64_t id : order) {
        if (std::find(front.begin(), front.end(), id) == front.end()) rest.push_back(id);
      }
      order = std::move(front);
      order.insert(order.end(), rest.begin(), rest.end());
    }
    // Runs for every booking, so gaps left by deleted pictures close as well.
    Renumber(order);
    tx.Commit();

    // The session state changes only after the commit succeeded.
    delete_pending_ = false;
    if (picture.in_front) front_.push_back(booked.id);
    // The new picture's digest is kept so that later pictures of the set compare with it without
    // reading its bytes again.
    if (picture.duplicate_check) digests_[booked.id] = digest;
    return booked;
  }

  void FinishProduct() override {
    article_.reset();
    delete_pending_ = false;
    front_.clear();
    digests_.clear();
  }

  ArticlePicture NewPictureRecord(const ProductId& product) override {
    const std::optional<int64_t> article = ArticleOfProduct(db_, product);
    if (!article) throw InvalidInput("no article has the product id " + ProductIdText(product));
    ArticlePicture p;
    p.article_id = *article;
    // The next free seq at this moment; Insert takes another one when that seq is taken by then.
    Statement st =
        db_.Prepare("SELECT COALESCE(MAX(seq), 0) + 1 FROM article_pictures WHERE article_id = ?");
    st.Bind(1, *article);
    p.seq = st.Step() ? static_cast<int>(st.Int(0)) : 1;
    p.created_at = p.modified_at = NowText();
    return p;
  }

  int64_t Append(const ArticlePicture& p) override {
    Transaction tx(db_);
    const int64_t id = Insert(p);
    tx.Commit();
    return id;
  }

  // The row and its bytes go in one transaction, so when StoreData throws, Commit is not reached.
  int64_t AppendWithData(const ArticlePicture& p, std::string_view bytes) override {
    Transaction tx(db_);
    const int64_t id = Insert(p);
    StoreData(id, bytes);
    tx.Commit();
    return id;
  }

  void StoreData(int64_t picture_id, std::string_view bytes) override {
    Statement st =
        db_.Prepare("UPDATE article_pictures SET image_data = ?, size_bytes = ? WHERE id = ?");
    st.BindBlob(1, bytes).Bind(2, static_cast<int64_t>(bytes.size())).Bind(3, picture_id);
    st.Run();
    // No changed row means no picture with this id.
    if (db_.Changes() == 0) {
      throw InvalidInput("the suite has no article picture " + std::to_string(picture_id));
    }
  }

 private:
  // The record's row, in the caller's transaction; its new id.
  int64_t Insert(const ArticlePicture& p) {
    // Checked first so an unknown article gives this message.
    Statement known = db_.Prepare("SELECT 1 FROM articles WHERE id = ?");
    known.Bind(1, p.article_id);
    if (!known.Step()) {
      throw InvalidInput("the suite has no article " + std::to_string(p.article_id));
    }
    // The requested seq is kept unless it is below 1 or already used by the article, and then it
    // becomes one past the highest: seq 3 with pictures at 1 to 4 becomes 5. NULLIF stores '' and
    // 0 as NULL.
    Statement ins = db_.Prepare(
        "INSERT INTO article_pictures (article_id, seq, file_name, booking_no, "
        "producer_partner_no, producer_item, supplier_partner_no, supplier_item, source, "
        "variant_text, created_at, modified_at, size_bytes, image_file) VALUES (?1, CASE WHEN "
        "EXISTS (SELECT 1 FROM article_pictures WHERE article_id = ?1 AND seq = ?2) OR ?2 < 1 "
        "THEN (SELECT COALESCE(MAX(seq), 0) + 1 FROM article_pictures WHERE article_id = ?1) "
        "ELSE ?2 END, ?3, NULLIF(?4, ''), NULLIF(?5, 0), ?6, NULLIF(?7, 0), ?8, ?9, ?10, "
        "NULLIF(?11, ''), NULLIF(?12, ''), ?13, NULLIF(?14, ''))");
    ins.Bind(1, p.article_id).Bind(2, p.seq).Bind(3, p.file_name).Bind(4, p.booking_no);
    ins.Bind(5, p.producer_partner_no).Bind(6, p.producer_item).Bind(7, p.supplier_partner_no);
    ins.Bind(8, p.supplier_item).Bind(9, p.source).Bind(10, p.variant_text);
    ins.Bind(11, p.created_at).Bind(12, p.modified_at).Bind(13, p.size_bytes);
    ins.Bind(14, p.image_file);
    ins.Run();
    const int64_t id = db_.LastInsertId();
    return id;
  }

  // The article's picture ids in seq order, as Renumber and the duplicate check use them.
  std::vector<int64_t> Ids(int64_t article) {
    Statement st = db_.Prepare("SELECT id FROM article_pictures WHERE article_id = ? ORDER BY seq");
    st.Bind(1, article);
    std::vector<int64_t> ids;
    while (st.Step()) ids.push_back(st.Int(0));
    return ids;
  }

  // The SHA-256 of a picture's stored bytes (its file's bytes when it has none); empty when there
  // are none to read. Kept for the open set.
  const std::string& Digest(int64_t id) {
    // The cache also keeps an empty digest for a picture without readable bytes, so it is not read
    // again during the set.
    auto it = digests_.find(id);
    if (it != digests_.end()) return it->second;
    Statement st = db_.Prepare(
        "SELECT image_data IS NOT NULL, image_data, image_file FROM article_pictures "
        "WHERE id = ?");
    st.Bind(1, id);
    std::string digest;
    if (st.Step()) {
      if (st.Int(0) != 0) {
        digest = Sha256(st.Blob(1));
      } else if (auto bytes = FileBytes(st.Text(2))) {
        digest = Sha256(*bytes);
      }
    }
    return digests_.emplace(id, std::move(digest)).first->second;
  }

  // Positions 1, 2, … in the given order (through negative numbers, as positions are unique).
  void Renumber(const std::vector<int64_t>& order) {
    Statement st = db_.Prepare("UPDATE article_pictures SET seq = ? WHERE id = ?");
    // Example: A at seq 1 and B at seq 2 reordered to B, A. The first pass gives B −1 and A −2,
    // the second B 1 and A 2; setting B to 1 directly would meet A still at 1.
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < order.size(); ++i) {
        const int64_t pos = static_cast<int64_t>(i) + 1;
        st.Bind(1, pass == 0 ? -pos : pos).Bind(2, order[i]);
        st.Run();
      }
    }
  }

  Database& db_;
  // Unset while no picture set is open; AddPicture refuses then.
  std::optional<int64_t> article_;
  bool delete_pending_ = false;
  std::vector<int64_t> front_;              // booked in front in this session, in order
  std::map<int64_t, std::string> digests_;  // of the open set's pictures
};

}  // namespace

// The manager keeps a reference to the database, which must outlive it.
std::unique_ptr<ArticlePictureManager> NewSqlitePictureManager(Database& db) {
  return std::make_unique<SqlitePictureManager>(db);
}

}  // namespace vela::host::sqlite
