// The program settings file in the suite database (table host_settings).
#pragma once

#include "host/ProgramSettings.h"
#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

class SqliteProgramSettings : public ProgramSettings {
 public:
  explicit SqliteProgramSettings(Database& db) : db_(db) {}
  std::string Get(std::string_view program, std::string_view section,
                  std::string_view key) override;
  void Set(std::string_view program, std::string_view section, std::string_view key,
           std::string_view value) override;

 private:
  Database& db_;
};

}  // namespace vela::host::sqlite
