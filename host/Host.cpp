#include "host/Host.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

#include "host/curl/CurlTransfer.h"
#include "host/sqlite/Database.h"
#include "host/sqlite/Schema.h"
#include "host/sqlite/Services.h"
#include "host/sqlite/SqliteConnections.h"
#include "host/sqlite/SqliteProgramSettings.h"
#include "host/sqlite/SqliteTables.h"
#include "host/sqlite/Suite.h"

namespace vela::host {

namespace {

Host* g_current = nullptr;

// One suite: the database connection and one object of each service family over it.
class SuiteHost : public Host {
 public:
  SuiteHost(const std::filesystem::path& home, sqlite::Database db)
      : home_(home),
        db_(std::move(db)),
        context_(sqlite::LoadProgramContext(db_)),
        configs_(db_),
        kinds_(db_),
        errors_(db_),
        menu_(db_),
        messages_(db_, context_),
        manifest_(db_, menu_),
        files_(home, LoadFolders()),
        params_(db_),
        tables_(db_),
        connections_(db_),
        secrets_(home / "secrets"),
        settings_(db_) {}

  ProgramContext& Context() override { return context_; }
  ConfigStore& Configs() override { return configs_; }
  KindTables& Kinds() override { return kinds_; }
  ExporterManifestServices& Manifest() override { return manifest_; }
  ErrorLog& Errors() override { return errors_; }
  MenuLog& Menu() override { return menu_; }
  Messages& Msgs() override { return messages_; }
  Files& FileSys() override { return files_; }
  SystemParams& Params() override { return params_; }
  Tables& Data() override { return tables_; }
  const std::filesystem::path& Home() const override { return home_; }
  ConnectionStore& Connections() override { return connections_; }
  SecretStore& Secrets() override { return secrets_; }
  ProgramSettings& Settings() override { return settings_; }
  std::unique_ptr<TransferClient> NewTransferClient(const Connection& c) override {
    auto client = curl::NewCurlTransferClient(
        c, [this](std::string_view ref) { return secrets_.Resolve(ref); });
    client->SetLog(
        [this](std::string_view line) { errors_.Add(LogLevel::Info, "TransferClient", "", line); });
    return client;
  }

 private:
  std::vector<LocalFiles::FolderEntry> LoadFolders() {
    std::vector<LocalFiles::FolderEntry> out;
    auto st = db_.Prepare("SELECT name, COALESCE(kind,0), path FROM folders ORDER BY name");
    while (st.Step()) out.push_back({st.Text(0), static_cast<int>(st.Int(1)), st.Text(2)});
    return out;
  }

  std::filesystem::path home_;
  sqlite::Database db_;
  ProgramContext context_;
  sqlite::SqliteConfigStore configs_;
  sqlite::SqliteKindTables kinds_;
  sqlite::SqliteErrorLog errors_;
  sqlite::SqliteMenuLog menu_;
  sqlite::SqliteMessages messages_;
  sqlite::SqliteManifest manifest_;
  LocalFiles files_;
  sqlite::SqliteSystemParams params_;
  sqlite::SqliteTables tables_;
  sqlite::SqliteConnectionStore connections_;
  SecretStore secrets_;
  sqlite::SqliteProgramSettings settings_;
};

}  // namespace

Host& Current() {
  if (!g_current) throw std::logic_error("no suite services installed");
  return *g_current;
}

bool HasCurrent() {
  return g_current != nullptr;
}

HostScope::HostScope(Host& host) : previous_(g_current) {
  g_current = &host;
}
HostScope::~HostScope() {
  g_current = previous_;
}

std::filesystem::path SuiteHome() {
  if (const char* v = std::getenv("VELA_HOME"); v && *v) return v;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return std::filesystem::path(x) / "vela";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::filesystem::path(h) / ".local" / "share" / "vela";
  throw std::runtime_error("neither VELA_HOME nor HOME is set");
}

std::unique_ptr<Host> OpenSuite(const std::filesystem::path& home) {
  return std::make_unique<SuiteHost>(home, sqlite::OpenSuiteDatabase(home));
}

namespace sqlite {

Database OpenSuiteDatabase(const std::filesystem::path& home) {
  std::error_code ec;
  if (!std::filesystem::exists(home, ec)) {
    std::filesystem::create_directories(home);
    ::chmod(home.c_str(), 0700);
  }
  Database db(home / "suite.db");
  Migrate(db);
  return db;
}

}  // namespace sqlite

}  // namespace vela::host
