/*
 * Reads and writes one value per program, section and key in host_settings, where setting an empty
 * value deletes the row, so Get returns an empty string both for a key never set and for one set
 * to empty.
 */
#include "host/sqlite/SqliteProgramSettings.h"

namespace vela::host::sqlite {

std::string SqliteProgramSettings::Get(std::string_view program, std::string_view section,
                                       std::string_view key) {
  Statement st =
      db_.Prepare("SELECT value FROM host_settings WHERE program = ? AND section = ? AND key = ?");
  st.Bind(1, program).Bind(2, section).Bind(3, key);
  return st.Step() ? st.Text(0) : std::string();
}

void SqliteProgramSettings::Set(std::string_view program, std::string_view section,
                                std::string_view key, std::string_view value) {
  if (value.empty()) {
    Statement st =
        db_.Prepare("DELETE FROM host_settings WHERE program = ? AND section = ? AND key = ?");
    st.Bind(1, program).Bind(2, section).Bind(3, key);
    st.Step();
    return;
  }
  Statement st = db_.Prepare(
      "INSERT INTO host_settings (program, section, key, value) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (program, section, key) DO UPDATE SET value = excluded.value");
  st.Bind(1, program).Bind(2, section).Bind(3, key).Bind(4, value);
  st.Step();
}

}  // namespace vela::host::sqlite
