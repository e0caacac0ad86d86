// The connection store on the suite database's table "connections".
#pragma once

#include "host/Connections.h"
#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

// The Database is held by reference, so it must outlive the store.
class SqliteConnectionStore : public ConnectionStore {
 public:
  explicit SqliteConnectionStore(Database& db) : db_(db) {}
  std::optional<Connection> Find(std::string_view name, std::string_view program_key) override;
  std::vector<Connection> List() override;
  void Save(const Connection& c) override;
  bool Remove(std::string_view name, std::string_view program_key) override;

 private:
  Database& db_;
};

}  // namespace vela::host::sqlite
