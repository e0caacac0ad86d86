// The suite's administration (host/SuiteAdmin.h) on the SQLite suite database. It works on a
// connection of its own, so that its batches never take the host's log entries with them.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "host/SuiteAdmin.h"
#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

class SqliteSuiteAdmin : public SuiteAdmin {
 public:
  // home: the suite's home folder; committed is called after every commit of a writer.
  SqliteSuiteAdmin(std::filesystem::path home, std::function<void()> committed);
  // The suite whose database open connects to (a server's), shown as location (no password).
  SqliteSuiteAdmin(std::function<Database()> open, std::string location,
                   std::function<void()> committed);
  ~SqliteSuiteAdmin() override;

  std::string Location() override;
  int SchemaVersion() override;
  std::vector<FamilyShape> Families() override;
  int64_t Count(std::string_view family) override;
  void ReadFamily(std::string_view family,
                  const std::function<void(std::span<const FieldValue>)>& record) override;
  std::unique_ptr<SuiteWriter> BeginWrite() override;

 private:
  class Writer;
  Database& Db();
  const FamilyShape& Shape(std::string_view family);

  std::function<Database()> open_;
  std::string location_;
  std::function<void()> committed_;
  std::optional<Database> db_;
  std::optional<std::map<std::string, FamilyShape, std::less<>>> shapes_;
  bool writing_ = false;
};

// The families of a suite database as the interchange file knows them, read from its schema.
std::map<std::string, FamilyShape, std::less<>> ReadFamilyShapes(Database& db);

}  // namespace vela::host::sqlite
