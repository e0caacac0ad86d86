// Test support: a fresh suite in a temporary folder, installed as the current host and named by
// VELA_HOME for child processes; removed again at the end of the test.
//
// With VELA_TEST_ENGINE=postgres in the environment (the test programs' second run), the suite's
// database is a fresh one on a PostgreSQL server that the test program starts once: named by
// VELA_DATABASE_URL for the suite and its child processes, its password a secret of the suite.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/Host.h"
#include "host/OpenDefaultSuite.h"
#include "host/Secrets.h"
#include "host/testing/PostgresServer.h"
#include "host/testing/TempDir.h"

namespace vela::testing {

// Whether this test program runs its suites on PostgreSQL (VELA_TEST_ENGINE=postgres).
inline bool OnPostgres() {
  const char* e = std::getenv("VELA_TEST_ENGINE");
  return e && std::string(e) == "postgres";
}

// The server the suites of this test program share (started on first use, stopped at its end).
inline PostgresServer& SharedPostgres() {
  static PostgresServer server;
  return server;
}

// Names a fresh database on the shared server as the suite database of home (VELA_DATABASE_URL),
// with its password as the suite's secret "database/suite".
inline void UseFreshServerDatabase(const std::filesystem::path& home) {
  static int counter = 0;
  const std::string url = SharedPostgres().CreateDatabase("suite" + std::to_string(++counter));
  std::filesystem::create_directories(home);
  ::chmod(home.c_str(), 0700);
  host::SecretStore(home / "secrets").Put("database/suite", SharedPostgres().Password());
  ::setenv("VELA_DATABASE_URL", (url + "?vela_secret=database/suite").c_str(), 1);
}

class TempSuite {
 public:
  TempSuite() : home_(dir_.path() / "home") {
    ::setenv("VELA_HOME", home_.c_str(), 1);
    if (OnPostgres()) UseFreshServerDatabase(home_);
    Reopen();
  }
  ~TempSuite() {
    scope_.reset();
    host_.reset();
    ::unsetenv("VELA_HOME");
    if (OnPostgres()) ::unsetenv("VELA_DATABASE_URL");
  }
  // Closes and opens the suite again, as the next program run would.
  void Reopen() {
    scope_.reset();
    host_.reset();
    host_ = host::OpenDefaultSuite(home_);
    scope_ = std::make_unique<host::HostScope>(*host_);
  }
  host::Host& host() { return *host_; }
  const std::filesystem::path& home() const { return home_; }
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::filesystem::path home_;
  std::unique_ptr<host::Host> host_;
  std::unique_ptr<host::HostScope> scope_;
};

}  // namespace vela::testing
