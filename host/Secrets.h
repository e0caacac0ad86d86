// The suite's secret store: passwords and key passphrases of connections, kept as one file per
// secret under $VELA_HOME/secrets (folders 0700, files 0600, owned by the suite's user). Other
// records name a secret by reference ("secret:connections/MDEFTP"), never by value. A secret is
// never logged or printed; error texts name the reference only.
//
//   SecretStore secrets(home / "secrets");
//   std::string ref = secrets.Put("connections/MDEFTP", password);  // "secret:connections/MDEFTP"
//   std::string pw = secrets.Resolve(ref);
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/Error.h"
#include "host/Files.h"

namespace vela::host {

class SecretError : public Error {
 public:
  using Error::Error;
};

class SecretStore {
 public:
  // Secret files are written and removed through files, or through CurrentFiles() at the time of
  // the call when none is given.
  explicit SecretStore(std::filesystem::path folder, Files* files = nullptr)
      : folder_(std::move(folder)), files_(files) {}

  // Stores the secret under key (one to four '/'-separated parts, none empty, "." or "..") and
  // returns its reference. An existing secret of that key is replaced atomically through a
  // SafeFile of mode 0600 (host/SafeFile.h). Raises SecretError.
  std::string Put(std::string_view key, std::string_view secret);
  // The secret that ref names. Raises SecretError when ref is not a secret reference, the secret
  // does not exist, or its file is not a regular file owned by this user and readable by it alone.
  std::string Resolve(std::string_view ref) const;
  // Deletes the secret; false when there was none. Raises SecretError for a malformed ref.
  bool Remove(std::string_view ref);

  static bool IsReference(std::string_view ref);
  // Whether ref is a reference whose key Put, Resolve and Remove accept: "secret:" and one to four
  // '/'-separated parts, none empty, "." or "..", so that it names a file inside the folder.
  static bool IsWellFormedReference(std::string_view ref);
  // "secret:" + key.
  static std::string ReferenceFor(std::string_view key);
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  Files& FileService() const { return files_ ? *files_ : CurrentFiles(); }

  std::filesystem::path folder_;
  Files* files_;
};

// Raises SecretError unless path is a regular file (not a symbolic link) owned by this user with
// no permission bits for group or others. For files that hold secrets, such as private keys.
void CheckOwnerOnly(const std::filesystem::path& path);

}  // namespace vela::host
