// The parcel-number importers on the suite database: every registered importer books the
// non-empty lines of a text file, all of a file in one transaction.
#include <cstring>
#include <string>

#include "host/Files.h"
#include "host/sqlite/Reader.h"
#include "host/sqlite/Services.h"
#include "host/sqlite/SqliteBookings.h"
#include "platform/Text.h"

namespace vela::host::sqlite {

namespace {

// 16 << 20 = 16,777,216 bytes, the 16 MiB named in the messages; Read checks it against the
// reported size and again while reading.
constexpr int64_t kMaxParcelFile = 16LL << 20;

// Why the bytes are not a text file; nothing when they are (UTF-8 without NUL or control
// characters other than TAB, CR and LF).
std::optional<std::string> NotText(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // In ASCII, TAB, CR and LF are the only control characters allowed; DEL (0x7f) is refused as
    // well.
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7f) {
        return "a control character at byte " + std::to_string(i);
      }
      ++i;
      continue;
    }
    size_t n = 0;
    uint32_t cp = 0;
    // The lead byte gives the count of continuation bytes and its payload bits; 0xc0, 0xc1, bytes
    // above 0xf4 and stray continuation bytes (0x80 to 0xbf) fall to the else branch.
    if (c >= 0xc2 && c <= 0xdf) {
      n = 1, cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
      n = 2, cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
      n = 3, cp = c & 0x07;
    } else {
      return "no UTF-8 at byte " + std::to_string(i);
    }
    // The last continuation byte sits at i + n and must lie inside the bytes: for E2 82 AC at i =
    // 0, n = 2 and the size is 3, so 2 >= 3 is false and decoding goes on.
    if (i + n >= bytes.size()) return "no UTF-8 at byte " + std::to_string(i);
    for (size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xc0) != 0x80) return "no UTF-8 at byte " + std::to_string(i);
      cp = (cp << 6) | (d & 0x3f);
    }
    // The smallest code point for each length refuses overlong forms: E0 80 80 decodes to 0, below
    // 0x800. Values above 0x10ffff and UTF-16 surrogates are refused too.
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
      return "no UTF-8 at byte " + std::to_string(i);
    }
    // The C1 controls U+0080 to U+009F are refused like ASCII controls; C2 A0 decodes to (0x02 <<
    // 6) | 0x20 = 0xA0 and passes.
    if (cp < 0xa0) return "a control character at byte " + std::to_string(i);
    i += n + 1;
  }
  return std::nullopt;
}

class SqliteParcelImporter : public ParcelNumberImporter {
 public:
  SqliteParcelImporter(Database& db, std::string name, std::string kinds)
      : db_(db), name_(std::move(name)), kinds_(std::move(kinds)) {}

  const std::string& Name() const override { return name_; }

  std::optional<char> ImportKind(char c) const override {
    // The kind is compared upper-cased: with kinds_ "AB", 'b' yields 'B' and 'c' yields nothing.
    const char kind = platform::AsciiUpper(c);
    if (kind == '\0' || kinds_.find(kind) == std::string::npos) return std::nullopt;
    return kind;
  }

  void SetStandardKind(bool standard) override { standard_ = standard; }

  bool Import(char import_kind, std::string_view parameter,
              const std::filesystem::path& file) override {
    // Cleared first so LastError tells only about this call.
    error_.clear();
    try {
      if (!ImportKind(import_kind)) {
        return Failed("the importer " + name_ + " knows no import kind \"" +
                      std::string(1, import_kind) + "\"");
      }
      std::string bytes;
      // Read has already set the error through Failed when it returns false.
      if (!Read(file, bytes)) return false;
      if (auto why = NotText(bytes)) {
        return Failed(file.filename().string() + " is no text file: " + *why);
      }
      // Every line of the file is booked in this one transaction; Commit is reached only after the
      // last line, and any exception goes to Failed.
      Transaction tx(db_);
      Statement ins = db_.Prepare(
          "INSERT INTO parcel_number_bookings (importer, import_kind, parameter, standard_kind, "
          "file_name, line, booked_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
      // One timestamp and one file name serve all lines of the file.
      const std::string now = NowText();
      const std::string name = file.filename().string();
      size_t at = 0;
      // The <= also reads a last line without a newline: "A\nB" (size 3) books "A", then "B" with
      // end set to 3, and stops at 4. "A\n" gives a final empty piece at 2 that is skipped, as are
      // blank or whitespace-only lines.
      while (at <= bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        const std::string_view line = platform::Trim(std::string_view(bytes).substr(at, end - at));
        if (!line.empty()) {
          ins.Bind(1, name_).Bind(2, std::string(1, import_kind)).Bind(3, parameter);
          // standard_ is the value last given to SetStandardKind, true until then.
          ins.Bind(4, standard_).Bind(5, name).Bind(6, line).Bind(7, now);
          ins.Run();
        }
        at = end + 1;
      }
      tx.Commit();
      return true;
    } catch (const std::exception& e) {
      return Failed(e.what());
    }
  }

  std::string LastError() const override { return error_; }

 private:
  bool Failed(std::string text) {
    error_ = std::move(text);
    return false;
  }

  bool Read(const std::filesystem::path& file, std::string& bytes) {
    Files& files = CurrentFiles();
    // The size is checked before anything is read, so an oversized file is refused without loading
    // it.
    const int64_t size = files.Size(file);
    if (size < 0) return Failed("cannot read " + file.string());
    if (size > kMaxParcelFile) return Failed(file.filename().string() + " is larger than 16 MiB");
    std::unique_ptr<ReadableFile> in;
    if (int e = files.OpenForReading(file, in); e != 0) {
      return Failed("cannot read " + file.string() + ": " + std::strerror(e));
    }
    char buffer[64 * 1024];
    for (;;) {
      // A negative count is a negated error number for strerror; the size is checked again while
      // reading in case the file grew after Size.
      const int64_t n = in->Read(buffer, sizeof buffer);
      if (n < 0) {
        return Failed("cannot read " + file.string() + ": " + std::strerror(static_cast<int>(-n)));
      }
      if (n == 0) return true;
      bytes.append(buffer, static_cast<size_t>(n));
      if (static_cast<int64_t>(bytes.size()) > kMaxParcelFile) {
        return Failed(file.filename().string() + " is larger than 16 MiB");
      }
    }
  }

  Database& db_;
  std::string name_, kinds_;
  bool standard_ = true;
  std::string error_;
};

}  // namespace

// Reads the registered importers, keyed by name.
std::unique_ptr<Reader<ParcelImporter>> ParcelImporterReader(Database& db) {
  return std::make_unique<SqliteReader<ParcelImporter>>(
      db, TableShape{"parcel_importers", {"name"}, "name, import_kinds, description"},
      [](const Statement& s, ParcelImporter& p) {
        p.name = s.Text(0);
        p.import_kinds = s.Text(1);
        p.description = s.Text(2);
      });
}

std::unique_ptr<Reader<ParcelNumberBooking>> ParcelNumberBookingReader(Database& db) {
  return std::make_unique<SqliteReader<ParcelNumberBooking>>(
      db,
      TableShape{"parcel_number_bookings",
                 {"seq"},
                 "seq, importer, import_kind, parameter, standard_kind, file_name, line, "
                 "booked_at"},
      [](const Statement& s, ParcelNumberBooking& b) {
        b.seq = s.Int(0);
        b.importer = s.Text(1);
        b.import_kind = s.Text(2);
        b.parameter = s.Text(3);
        b.standard_kind = s.Int(4) != 0;
        b.file_name = s.Text(5);
        b.line = s.Text(6);
        b.booked_at = s.Text(7);
      });
}

// Nothing when no importer has this name; the importer keeps the import kinds read here.
std::unique_ptr<ParcelNumberImporter> NewSqliteParcelImporter(Database& db, std::string_view name) {
  Statement st = db.Prepare("SELECT name, import_kinds FROM parcel_importers WHERE name = ?");
  st.Bind(1, name);
  if (!st.Step()) return nullptr;
  return std::make_unique<SqliteParcelImporter>(db, st.Text(0), st.Text(1));
}

}  // namespace vela::host::sqlite
