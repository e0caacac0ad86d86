// Test support: one test body, run on both suite database engines. The SQLite case uses a file in
// a temporary folder; the PostgreSQL case a fresh database on a server that the test program
// starts once (PostgresServer) and stops at its end. Where PostgreSQL is not installed the
// PostgreSQL cases are skipped with the reason.
//
//   class MyTest : public vela::testing::EngineTest {};
//   TEST_P(MyTest, Works) { Database db = OpenDatabase(); ... }
//   INSTANTIATE_TEST_SUITE_P(Engines, MyTest, vela::testing::kBothEngines,
//                            vela::testing::EngineName);
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "host/sqlite/Database.h"
#include "host/testing/PostgresServer.h"
#include "host/testing/TempSuite.h"

namespace vela::testing {

enum class Engine { kSqlite, kPostgres };

inline const auto kBothEngines = ::testing::Values(Engine::kSqlite, Engine::kPostgres);

inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::kSqlite ? "Sqlite" : "Postgres";
}

class EngineTest : public ::testing::TestWithParam<Engine> {
 protected:
  using Database = host::sqlite::Database;

  void SetUp() override {
    if (Postgres()) {
      if (auto why = PostgresServer::Unavailable()) GTEST_SKIP() << *why;
      static std::atomic<int> counter{0};
      url_ = SharedPostgres().CreateDatabase("t" + std::to_string(++counter));
    }
  }

  bool Postgres() const { return GetParam() == Engine::kPostgres; }

  // A connection to this test's database (empty at the start of the test); each call opens
  // another connection to the same database.
  Database OpenDatabase() {
    if (Postgres()) return Database::Connect(url_, SharedPostgres().Password());
    return Database(dir_.path() / "suite.db");
  }
  // The description another process would be given for this test's database (PostgreSQL).
  const std::string& Url() const { return url_; }

  // The engine's spelling of a statement whose dialects differ (table definitions mostly).
  std::string Sql(const std::string& sqlite, const std::string& postgres) const {
    return Postgres() ? postgres : sqlite;
  }

  TempDir dir_;
  std::string url_;
};

}  // namespace vela::testing
