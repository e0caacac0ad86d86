// Test support: a fresh suite in a temporary folder, installed as the current host and named by
// VELA_HOME for child processes; removed again at the end of the test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/Host.h"
#include "host/OpenDefaultSuite.h"

namespace vela::testing {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vela-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TempSuite {
 public:
  TempSuite() : home_(dir_.path() / "home") {
    ::setenv("VELA_HOME", home_.c_str(), 1);
    Reopen();
  }
  ~TempSuite() {
    scope_.reset();
    host_.reset();
    ::unsetenv("VELA_HOME");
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
