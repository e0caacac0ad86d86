/*
 * Claims a generator and configuration pair for one run by taking an exclusive flock on a lock
 * file named after the pair's 64-bit key in hex. ClaimRunByFile makes the folder, opens or creates
 * the file and tries the lock without waiting. On success the open descriptor moves into a
 * FileClaim, and destroying that object closes it, which ends the lock.
 */
#include "host/RunClaims.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/Error.h"

namespace vela::host {

namespace {

class FileClaim : public RunClaim {
 public:
  explicit FileClaim(int fd) : fd_(fd) {}
  ~FileClaim() override { ::close(fd_); }  // closing the last descriptor releases the lock

 private:
  int fd_;
};

}  // namespace

uint64_t RunClaimKey(std::string_view generator, std::string_view config) {
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (char c : generator)
    add(static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c))));
  // The zero byte between the names keeps joined pairs apart: ("AB", "C") hashes A, B, 0, C while
  // ("A", "BC") hashes A, 0, B, C.
  add(0);
  for (char c : config)
    add(static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c))));
  return h;
}

std::unique_ptr<RunClaim> ClaimRunByFile(const std::filesystem::path& folder,
                                         std::string_view generator, std::string_view config) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw Error("cannot make the folder of run claims " + folder.string() + ": " +
                std::strerror(errno));
  }
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.lock",
                static_cast<unsigned long long>(RunClaimKey(generator, config)));
  const std::filesystem::path file = folder / name;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw Error("cannot open the run claim " + file.string() + ": " + std::strerror(errno));
  }
  // LOCK_NB returns at once instead of waiting. A lock taken through another open of the file
  // conflicts even within this process, so a second claim of a held pair fails here.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is saved because close can change it.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return nullptr;
    throw Error("cannot lock the run claim " + file.string() + ": " + std::strerror(err));
  }
  return std::make_unique<FileClaim>(fd);
}

}  // namespace vela::host
