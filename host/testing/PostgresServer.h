// Test support: a PostgreSQL 15 server of the test's own, in a temporary folder, on a free
// loopback port and a socket folder of its own. As root (CI) the server programs run as the
// system user "postgres" through runuser (the server refuses to run as root); otherwise as the
// current user. Logins over TCP need a password (SCRAM) that the fixture chooses and hands to the
// test only; the database is UTF-8 with byte-order collation, as the suite's text keys need.
//
//   if (auto why = PostgresServer::Unavailable()) GTEST_SKIP() << *why;
//   PostgresServer pg;
//   Database db = Database::Connect(pg.Url(), pg.Password());
//   pg.Restart();   // every connection drops, as when the server is restarted mid-run
#pragma once

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/testing/Peers.h"
#include "host/testing/TempDir.h"

namespace vela::testing {

class PostgresServer {
 public:
  static constexpr const char* kBinDir = "/usr/lib/postgresql/15/bin";
  static constexpr const char* kRole = "vela";
  static constexpr const char* kDatabase = "suite";

  // Why no server can be started here, or nothing when one can.
  static std::optional<std::string> Unavailable() {
    for (const char* tool : {"initdb", "pg_ctl", "postgres", "psql"}) {
      const std::filesystem::path p = Tool(tool);
      if (::access(p.c_str(), X_OK) != 0)
        return "PostgreSQL 15 is not installed (" + p.string() + ")";
    }
    if (::geteuid() == 0) {
      if (::access("/usr/sbin/runuser", X_OK) != 0) return std::string("runuser is missing");
      if (!::getpwnam("postgres")) return std::string("there is no system user postgres");
    }
    return std::nullopt;
  }

  PostgresServer() {
    const std::filesystem::path dir = dir_.path();
    if (::geteuid() == 0) {
      const passwd* pw = ::getpwnam("postgres");
      if (!pw) throw std::runtime_error("there is no system user postgres");
      uid_ = pw->pw_uid;
      gid_ = pw->pw_gid;
      ::chmod(dir.c_str(), 0700);
      if (::chown(dir.c_str(), uid_, gid_) != 0) throw std::runtime_error("chown failed");
    }
    password_ = RandomPassword();
    if (Run({Tool("initdb").string(), "-D", (dir / "data").string(), "-U", "postgres",
             "--auth-local=trust", "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C",
             "--no-sync"}) != 0) {
      throw std::runtime_error("initdb failed");
    }
    for (int attempt = 0;; ++attempt) {
      port_ = FreePort();
      try {
        Start();
        break;
      } catch (const std::exception&) {
        if (attempt == 2) throw;
      }
    }
    // The role's password goes to psql on its standard input, never on a command line.
    Psql("postgres", std::string("CREATE ROLE ") + kRole + " LOGIN PASSWORD '" + password_ +
                         "';\nCREATE DATABASE " + kDatabase + " OWNER " + kRole +
                         " ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;\n");
  }
  ~PostgresServer() { Stop(); }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  int Port() const { return port_; }
  // The database's URL, without the password.
  std::string Url(const std::string& database = kDatabase) const {
    return "postgresql://" + std::string(kRole) + "@127.0.0.1:" + std::to_string(port_) + "/" +
           database;
  }
  const std::string& Password() const { return password_; }

  // Another empty database owned by the role, for a test that needs a fresh one.
  std::string CreateDatabase(const std::string& name) {
    Psql("postgres", "CREATE DATABASE " + name + " OWNER " + kRole +
                         " ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;\n");
    return Url(name);
  }

  // Runs SQL as the server's superuser on the local socket; returns its output (unaligned).
  std::string Psql(const std::string& database, const std::string& sql) {
    std::string out;
    const int rc =
        Run({Tool("psql").string(), "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h",
             dir_.path().string(), "-p", std::to_string(port_), "-U", "postgres", "-d", database},
            sql, &out);
    if (rc != 0) throw std::runtime_error("psql failed: " + out);
    return out;
  }

  // Stops the server (every connection drops) and starts it again on the same port.
  void Restart() {
    Stop();
    Start();
  }

  // Ends one server process (a session's backend): its client's connection breaks.
  void Terminate(int backend_pid) { ::kill(backend_pid, SIGTERM); }

  // Stops the server by its process number: a fast shutdown, then a kill when it lingers.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGINT);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (::kill(pid_, 0) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (::kill(pid_, 0) == 0) ::kill(pid_, SIGKILL);
    while (::kill(pid_, 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pid_ = -1;
  }

  void Start() {
    const std::filesystem::path dir = dir_.path();
    const std::string options = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port_) +
                                " -c unix_socket_directories=" + dir.string() +
                                " -c fsync=off -c max_connections=40 -c shared_buffers=16MB";
    if (Run({Tool("pg_ctl").string(), "-D", (dir / "data").string(), "-l",
             (dir / "server.log").string(), "-o", options, "-w", "-t", "30", "start"}) != 0) {
      throw std::runtime_error("the PostgreSQL server did not start: " + Log());
    }
    std::ifstream pidfile(dir / "data" / "postmaster.pid");
    pidfile >> pid_;
    if (pid_ <= 0) throw std::runtime_error("the PostgreSQL server wrote no process number");
  }

  std::string Log() const {
    std::ifstream in(dir_.path() / "server.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  static std::filesystem::path Tool(const char* name) {
    return std::filesystem::path(kBinDir) / name;
  }

  static std::string RandomPassword() {
    std::random_device rd;
    static constexpr char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string pw;
    for (int i = 0; i < 24; ++i) pw += kChars[rd() % (sizeof kChars - 1)];
    return pw;
  }

  // Runs a server program as the server's user.
  int Run(std::vector<std::string> argv, const std::string& input = {},
          std::string* output = nullptr) {
    if (::geteuid() == 0) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    return RunTool(argv, input, output);
  }

  TempDir dir_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string password_;
};

}  // namespace vela::testing
