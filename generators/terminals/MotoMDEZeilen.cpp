#include "generators/terminals/MotoMDEZeilen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/Encoding.h"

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
  platform::Encoded e = platform::ToCp1252(OhneZeilenumbruch(utf8));
  replaced_ += e.replaced;
  if (e.bytes.size() > width) e.bytes.resize(width);
  bytes_ += e.bytes;
  bytes_.append(width - e.bytes.size(), ' ');
  return *this;
}

TMotoZeile& TMotoZeile::Zahl(int64_t value, int digits, size_t width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*lld", digits, static_cast<long long>(value));
  return Text(buf, width);
}

TMotoZeile& TMotoZeile::Rest(std::string_view ascii) {
  bytes_ += OhneZeilenumbruch(ascii);
  return *this;
}

TAnhaengeDatei::~TAnhaengeDatei() {
  Verwerfen();
}

void TAnhaengeDatei::Fehler(const std::string& what, int err) {
  fehler_ = true;
  throw std::system_error(err, std::generic_category(), what + " " + path_.string());
}

void TAnhaengeDatei::Anlegen(const std::filesystem::path& path) {
  Verwerfen();
  path_ = path;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) Fehler("cannot create", errno);
  if (::close(fd) != 0) Fehler("cannot close", errno);
}

void TAnhaengeDatei::Oeffnen(const std::filesystem::path& path) {
  Verwerfen();
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) Fehler("cannot open", errno);
  puffer_.clear();
  puffer_.reserve(kPuffer);
}

void TAnhaengeDatei::Zeile(const TMotoZeile& zeile) {
  if (fd_ < 0) Fehler("not open:", EBADF);
  const std::string& b = zeile.Bytes();
  if (puffer_.size() + b.size() + 2 > kPuffer) Leeren();
  puffer_ += b;
  puffer_ += "\r\n";
  if (puffer_.size() >= kPuffer) Leeren();
}

void TAnhaengeDatei::Leeren() {
  size_t done = 0;
  while (done < puffer_.size()) {
    const ssize_t n = ::write(fd_, puffer_.data() + done, puffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      puffer_.clear();
      Fehler("cannot write", err);
    }
    done += static_cast<size_t>(n);
  }
  puffer_.clear();
}

void TAnhaengeDatei::Schliessen() {
  if (fd_ < 0) return;
  try {
    Leeren();
  } catch (...) {
    Verwerfen();
    throw;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fehler("cannot close", errno);
}

void TAnhaengeDatei::Verwerfen() noexcept {
  puffer_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TAnhaengeDatei::Synchronisieren(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
  }
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0)
    throw std::system_error(err, std::generic_category(), "cannot sync " + path.string());
}

}  // namespace vela::generators
