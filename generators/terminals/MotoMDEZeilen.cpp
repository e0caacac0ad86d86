/*
 * Builds fixed-width, Windows-1252 lines that start with a tag, and appends them to a temporary
 * file that later replaces the target. TMotoZeile calls are chained, and each field is padded or
 * cut to its width. TAnhaengeDatei sends every write through Schreibe, which sets fehler_ and
 * drops the file on any failure. The expected order is Anlegen, then Zeile for each line and
 * Schliessen after each section, then Uebernehmen; Verwerfen may be called at any point and also
 * runs in the destructor.
 */
#include "generators/terminals/MotoMDEZeilen.h"

#include "host/Error.h"
#include "platform/Text.h"

namespace vela::generators {

namespace {

// The value without carriage returns and line feeds.
std::string OhneZeilenumbruch(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

}  // namespace

TMotoZeile::TMotoZeile(std::string_view tag) : bytes_(tag) {
  bytes_.reserve(128);
}

TMotoZeile& TMotoZeile::Text(std::string_view utf8, size_t width) {
  const size_t start = bytes_.size();
  // Values without CR or LF are encoded directly, so no filtered copy is made.
  if (utf8.find_first_of("\r\n") == std::string_view::npos) {
    replaced_ += platform::AppendCp1252(bytes_, utf8);
  } else {
    replaced_ += platform::AppendCp1252(bytes_, OhneZeilenumbruch(utf8));
  }
  // The width counts encoded bytes, not UTF-8 input bytes: "Größe" is 7 bytes in UTF-8 and 5 in
  // Windows-1252, so width 6 adds one blank.
  const size_t written = bytes_.size() - start;
  if (written > width) {
    bytes_.resize(start + width);
  } else {
    bytes_.append(width - written, ' ');
  }
  return *this;
}

TMotoZeile& TMotoZeile::Zahl(int64_t value, int digits, size_t width) {
  std::string zahl;
  // For Zahl(5, 2, 4), zahl becomes "05" and Text then adds two blanks.
  platform::AppendInt(zahl, value, digits);
  return Text(zahl, width);
}

TMotoZeile& TMotoZeile::Rest(std::string_view ascii) {
  // Here nothing is encoded, padded or counted in replaced_.
  bytes_ += OhneZeilenumbruch(ascii);
  return *this;
}

TAnhaengeDatei::~TAnhaengeDatei() {
  Verwerfen();
}

// A failure of the file discards it (SafeFile does) and marks the run's file as lacking data.
template <class F>
void TAnhaengeDatei::Schreibe(F&& f) {
  // This covers a Zeile before Anlegen, and any write after a failure or after Uebernehmen.
  if (!datei_) {
    fehler_ = true;
    throw host::FileError("the temporary file " + temp_.string() + " is not open");
  }
  try {
    f(*datei_);
  } catch (...) {
    fehler_ = true;
    // Dropping the file makes every later write raise as well.
    datei_.reset();
    throw;
  }
}

void TAnhaengeDatei::Anlegen(const std::filesystem::path& target) {
  Verwerfen();
  // If SafeFile's constructor throws, temp_ stays empty.
  temp_.clear();
  try {
    datei_ = std::make_unique<host::SafeFile>(host::CurrentFiles(), target,
                                              host::SafeFile::Access::kDelivered, kPuffer);
  } catch (...) {
    fehler_ = true;
    throw;
  }
  temp_ = datei_->TemporaryPath();
}

void TAnhaengeDatei::Zeile(const TMotoZeile& zeile) {
  Schreibe([&](host::SafeFile& f) {
    f.Write(zeile.Bytes());
    f.Write("\r\n");
  });
}

void TAnhaengeDatei::Schliessen() {
  Schreibe([](host::SafeFile& f) { f.Flush(); });
}

void TAnhaengeDatei::Uebernehmen() {
  Schreibe([](host::SafeFile& f) { f.Commit(); });
  // After the commit, datei_ is empty, so the destructor's Verwerfen cannot discard the file that
  // was put in place.
  datei_.reset();
}

bool TAnhaengeDatei::Verwerfen() noexcept {
  // Having nothing open counts as success.
  if (!datei_) return true;
  const bool entfernt = datei_->Discard();
  datei_.reset();
  return entfernt;
}

}  // namespace vela::generators
