#include "host/sqlite/Suite.h"

#include <sys/stat.h>

#include <set>
#include <stdexcept>

#include "host/postgres/PgEngine.h"
#include "host/postgres/PgSchema.h"
#include "host/sqlite/LogWriter.h"
#include "host/sqlite/Schema.h"
#include "host/sqlite/Services.h"
#include "host/sqlite/SqliteConnections.h"
#include "host/sqlite/SqliteDocuments.h"
#include "host/sqlite/SqliteMail.h"
#include "host/sqlite/SqliteProgramSettings.h"
#include "host/sqlite/SqliteRunHistory.h"
#include "host/sqlite/SqliteSuiteAdmin.h"
#include "host/sqlite/SqliteTables.h"

namespace vela::host::sqlite {

namespace {

void CreateHome(const std::filesystem::path& home);

// The folder in the suite's home where log entries wait that could not be written.
constexpr const char* kSpoolFolder = "spool";

// One suite: the database connection and one object of each service family over it.
class SuiteHost : public Host {
 public:
  // read_only: the suite is only looked at; its logs' connection cannot write either.
  // open_logs: another connection for the logs' writer; open_admin: the administration's.
  SuiteHost(const std::filesystem::path& home, Database db, TransferClientFactory transfer,
            MailSender mail, bool read_only, std::function<Database()> open_logs,
            std::function<Database()> open_admin, std::string location)
      : home_(home),
        open_admin_(std::move(open_admin)),
        location_(std::move(location)),
        db_(std::move(db)),
        transfer_(std::move(transfer)),
        context_(LoadProgramContext(db_)),
        configs_(db_),
        kinds_(db_),
        log_writer_(db_, std::move(open_logs),
                    read_only ? std::filesystem::path() : home / kSpoolFolder),
        errors_(db_, log_writer_, &current_run_),
        menu_(db_, log_writer_, &current_run_),
        messages_(db_, log_writer_, context_, &current_run_),
        manifest_(db_, menu_),
        files_(home, LoadFolders()),
        params_(db_),
        tables_(db_),
        connections_(db_),
        secrets_(home / "secrets"),
        mail_(db_, secrets_, std::move(mail)),
        settings_(db_),
        history_(db_, log_writer_, current_run_) {
    // What an earlier program could not write into the logs before it ended; a reader that only
    // looks writes nothing.
    if (!read_only) LogWriter::ReplaySpool(db_, home / kSpoolFolder, LogWriter::kFirstWait);
  }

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
  MailService& Mail() override { return mail_; }
  ProgramSettings& Settings() override { return settings_; }
  std::unique_ptr<TransferClient> NewTransferClient(const Connection& c) override {
    if (!transfer_) throw std::logic_error("this suite was opened without transfer clients");
    auto client = transfer_(c, [this](std::string_view ref) { return secrets_.Resolve(ref); });
    client->SetLog(
        [this](std::string_view line) { errors_.Add(LogLevel::Info, "TransferClient", "", line); });
    return client;
  }
  bool FlushLogs(std::chrono::milliseconds wait) noexcept override {
    return log_writer_.Flush(wait);
  }
  SuiteAdmin& Admin() override {
    if (!admin_)
      admin_ = std::make_unique<SqliteSuiteAdmin>(open_admin_, location_, [this] { Reload(); });
    return *admin_;
  }
  RunHistory& History() override { return history_; }
  DocumentServices& Documents() override {
    if (!documents_) documents_ = std::make_unique<SqliteDocuments>(db_);
    return *documents_;
  }
  // On SQLite lock files in the suite's home: the processes sharing this suite's database all see
  // them. On a server an advisory lock of this session, which every workstation's session sees
  // and which ends with the session (a killed run's too).
  std::unique_ptr<RunClaim> ClaimRun(std::string_view generator, std::string_view config) override {
    if (!db_.IsPostgres()) return ClaimRunByFile(home_ / "locks", generator, config);
    const auto key = static_cast<int64_t>(RunClaimKey(generator, config));
    // The server grants a session's own lock again: a second claim of this process is refused here.
    if (!server_claims_.insert(key).second) return nullptr;
    try {
      Statement lock =
          db_.Prepare("SELECT CASE WHEN pg_try_advisory_lock(CAST(? AS BIGINT)) THEN 1 ELSE 0 END");
      lock.Bind(1, key);
      if (lock.Step() && lock.Int(0) == 1) return std::make_unique<ServerClaim>(*this, key);
    } catch (...) {
      server_claims_.erase(key);
      throw;
    }
    server_claims_.erase(key);
    return nullptr;
  }
  void Refresh() override { Reload(); }

 private:
  std::vector<LocalFiles::FolderEntry> LoadFolders() {
    std::vector<LocalFiles::FolderEntry> out;
    auto st = db_.Prepare("SELECT name, COALESCE(kind,0), path FROM folders ORDER BY name");
    while (st.Step()) out.push_back({st.Text(0), static_cast<int>(st.Int(1)), st.Text(2)});
    return out;
  }

  // What the services keep from the suite's data, read again after the administration wrote.
  void Reload() {
    ProgramContextData data = LoadProgramContext(db_);
    std::vector<LocalFiles::FolderEntry> folders = LoadFolders();
    context_.SetData(std::move(data));
    files_ = LocalFiles(home_, std::move(folders));
  }

  // A run's advisory lock on the server, given back when the run ends.
  class ServerClaim : public RunClaim {
   public:
    ServerClaim(SuiteHost& host, int64_t key) : host_(host), key_(key) {}
    ~ServerClaim() override {
      host_.server_claims_.erase(key_);
      try {
        Statement unlock = host_.db_.Prepare("SELECT pg_advisory_unlock(CAST(? AS BIGINT))");
        unlock.Bind(1, key_);
        unlock.Run();
      } catch (...) {
        // A lost session has given its locks back already.
      }
    }

   private:
    SuiteHost& host_;
    int64_t key_;
  };

  std::set<int64_t> server_claims_;
  std::filesystem::path home_;
  std::function<Database()> open_admin_;
  std::string location_;
  Database db_;
  TransferClientFactory transfer_;
  CurrentRunNumber current_run_{0};
  ProgramContext context_;
  SqliteConfigStore configs_;
  SqliteKindTables kinds_;
  LogWriter log_writer_;
  SqliteErrorLog errors_;
  SqliteMenuLog menu_;
  SqliteMessages messages_;
  SqliteManifest manifest_;
  LocalFiles files_;
  SqliteSystemParams params_;
  SqliteTables tables_;
  SqliteConnectionStore connections_;
  SecretStore secrets_;
  SqliteMailService mail_;
  SqliteProgramSettings settings_;
  SqliteRunHistory history_;
  std::unique_ptr<SqliteSuiteAdmin> admin_;
  std::unique_ptr<SqliteDocuments> documents_;
};

}  // namespace

Database OpenSuiteDatabase(const std::filesystem::path& home) {
  CreateHome(home);
  Database db(home / "suite.db");
  Migrate(db);
  return db;
}

namespace {

// The logs' own connection to the suite's file.
std::function<Database()> LogConnection(const std::filesystem::path& home, bool read_only) {
  return [path = home / "suite.db", read_only] {
    return Database(path, read_only ? Database::Mode::kReadOnly : Database::Mode::kExisting);
  };
}

std::function<Database()> AdminConnection(const std::filesystem::path& home) {
  return [home] { return OpenSuiteDatabase(home); };
}

void CreateHome(const std::filesystem::path& home) {
  std::error_code ec;
  if (!std::filesystem::exists(home, ec)) {
    std::filesystem::create_directories(home);
    ::chmod(home.c_str(), 0700);
  }
}

}  // namespace

std::unique_ptr<Host> OpenSuite(const std::filesystem::path& home, TransferClientFactory transfer,
                                MailSender mail) {
  return std::make_unique<SuiteHost>(home, OpenSuiteDatabase(home), std::move(transfer),
                                     std::move(mail), false, LogConnection(home, false),
                                     AdminConnection(home), (home / "suite.db").string());
}

Database ConnectSuiteDatabase(const std::filesystem::path& home, const std::string& description,
                              bool read_only) {
  const postgres::ConnectionDescription d = postgres::ParseConnectionDescription(description);
  // The password lives in the suite's secret store on this machine (or in libpq's password
  // file, when no secret is named).
  const std::string password =
      d.secret_key.empty()
          ? std::string()
          : SecretStore(home / "secrets").Resolve(SecretStore::ReferenceFor(d.secret_key));
  Database db = Database::Connect(d.conninfo, password);
  if (read_only) db.Exec("SET default_transaction_read_only = on");
  return db;
}

std::unique_ptr<Host> OpenServerSuite(const std::filesystem::path& home,
                                      const std::string& description, ServerSuiteUse use,
                                      TransferClientFactory transfer, MailSender mail) {
  const bool read_only = use == ServerSuiteUse::kReadOnly;
  if (use == ServerSuiteUse::kCreate) {
    CreateHome(home);
  } else if (!std::filesystem::is_directory(home)) {
    throw SuiteMissing(home, "there is no suite folder " + home.string());
  }
  Database db = ConnectSuiteDatabase(home, description, read_only);
  if (use == ServerSuiteUse::kCreate) {
    postgres::MigratePostgres(db);
  } else if (postgres::RefuseNewerPostgresSchema(db) == 0) {
    throw SuiteMissing(home, "the suite database " + description + " holds no suite yet");
  } else if (!read_only) {
    postgres::MigratePostgres(db);
  }
  auto connect = [home, description, read_only] {
    return ConnectSuiteDatabase(home, description, read_only);
  };
  auto admin = [home, description] {
    Database d = ConnectSuiteDatabase(home, description, false);
    postgres::MigratePostgres(d);
    return d;
  };
  return std::make_unique<SuiteHost>(home, std::move(db), std::move(transfer), std::move(mail),
                                     read_only, connect, admin, description);
}

std::unique_ptr<Host> OpenExistingSuite(const std::filesystem::path& home, bool read_only,
                                        TransferClientFactory transfer, MailSender mail) {
  const std::filesystem::path file = home / "suite.db";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    throw SuiteMissing(home, "there is no suite database " + file.string());
  }
  Database db(file, read_only ? Database::Mode::kReadOnly : Database::Mode::kExisting);
  if (read_only) {
    RefuseNewerSchema(db);
  } else {
    Migrate(db);
  }
  return std::make_unique<SuiteHost>(home, std::move(db), std::move(transfer), std::move(mail),
                                     read_only, LogConnection(home, read_only),
                                     AdminConnection(home), file.string());
}

}  // namespace vela::host::sqlite
