/*
 * Keeps named connection settings in the table "connections", one row per name and program key,
 * where an empty key stands for a shared row. Find and List run the same column list and turn each
 * row into a Connection through Read, which refuses a protocol text it cannot parse. Save inserts
 * a row or overwrites an existing one for the same name and program key, writing a non-positive
 * port or timeout as NULL. Remove deletes exactly one name and key pair and reports whether a row
 * went.
 */
#include "host/sqlite/SqliteConnections.h"

namespace vela::host::sqlite {

namespace {

// The column order here must match the indexes in Read. A NULL passive reads as 1, so a row
// without it is passive. A NULL port or timeout reads as 0, which Save turns back into NULL.
constexpr const char* kColumns =
    "name, program_key, COALESCE(protocol,''), host, COALESCE(port,0), \"user\", secret_ref, "
    "COALESCE(remote_dir,''), COALESCE(passive,1), COALESCE(timeout_s,0), COALESCE(host_key,''), "
    "COALESCE(ca_file,''), COALESCE(key_file,'')";

Connection Read(const Statement& st) {
  Connection c;
  c.name = st.Text(0);
  c.program_key = st.Text(1);
  auto protocol = ParseProtocol(st.Text(2));
  // A protocol text this program does not know is refused rather than guessed at.
  if (!protocol)
    throw ReadError("connection \"" + c.name + "\" has the unknown protocol \"" + st.Text(2) +
                    "\"");
  c.protocol = *protocol;
  c.host = st.Text(3);
  c.port = static_cast<int>(st.Int(4));
  c.user = st.Text(5);
  c.secret_ref = st.Text(6);
  c.remote_dir = st.Text(7);
  c.passive = st.Int(8) != 0;
  c.timeout_s = static_cast<int>(st.Int(9));
  c.host_key = st.Text(10);
  c.ca_file = st.Text(11);
  c.key_file = st.Text(12);
  return c;
}

}  // namespace

std::optional<Connection> SqliteConnectionStore::Find(std::string_view name,
                                                      std::string_view program_key) {
  // The IN clause accepts the program's own row or the shared row with an empty key. ORDER BY
  // program_key = '' puts the exact match (0) before the shared one (1). With rows ("ftp","shop")
  // and ("ftp",""), Find("ftp","shop") returns the first and Find("ftp","pos") returns the shared
  // one.
  Statement st = db_.Prepare(std::string("SELECT ") + kColumns +
                             " FROM connections WHERE name = ? AND program_key IN (?, '') "
                             "ORDER BY program_key = '' LIMIT 1");
  st.Bind(1, name).Bind(2, program_key);
  if (!st.Step()) return std::nullopt;
  return Read(st);
}

std::vector<Connection> SqliteConnectionStore::List() {
  Statement st = db_.Prepare(std::string("SELECT ") + kColumns +
                             " FROM connections ORDER BY name, program_key");
  std::vector<Connection> out;
  while (st.Step()) out.push_back(Read(st));
  return out;
}

void SqliteConnectionStore::Save(const Connection& c) {
  CheckConnectionNames(c);
  Statement st = db_.Prepare(
      "INSERT INTO connections (name, program_key, protocol, host, port, \"user\", "
      "secret_ref, remote_dir, passive, timeout_s, host_key, ca_file, key_file) "
      "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?) "
      "ON CONFLICT (name, program_key) DO UPDATE SET protocol = excluded.protocol, "
      "host = excluded.host, port = excluded.port, \"user\" = excluded.\"user\", "
      "secret_ref = excluded.secret_ref, remote_dir = excluded.remote_dir, "
      "passive = excluded.passive, timeout_s = excluded.timeout_s, host_key = excluded.host_key, "
      "ca_file = excluded.ca_file, key_file = excluded.key_file");
  st.Bind(1, c.name).Bind(2, c.program_key).Bind(3, ProtocolName(c.protocol)).Bind(4, c.host);
  // A port of 0 or below is stored as NULL rather than as a number.
  if (c.port > 0)
    st.Bind(5, c.port);
  else
    st.BindNull(5);
  st.Bind(6, c.user).Bind(7, c.secret_ref).Bind(8, c.remote_dir).Bind(9, c.passive);
  if (c.timeout_s > 0)
    st.Bind(10, c.timeout_s);
  else
    st.BindNull(10);
  st.Bind(11, c.host_key).Bind(12, c.ca_file).Bind(13, c.key_file);
  st.Run();
}

bool SqliteConnectionStore::Remove(std::string_view name, std::string_view program_key) {
  Statement st = db_.Prepare("DELETE FROM connections WHERE name = ? AND program_key = ?");
  st.Bind(1, name).Bind(2, program_key);
  st.Run();
  // This is true only when that exact pair existed. Removing with a program key never touches the
  // shared row with the empty key.
  return db_.Changes() > 0;
}

}  // namespace vela::host::sqlite
