// The bookkeeping of a difference export, driven through the shop-export interface as a run
// drives it: read the booked range of a configuration, look each article up and book it with a
// new hash, delete every hundredth booking, apply all of it in one transaction. Prints the seconds
// this took, then writes the same bookings as an SQL script of upserts and deletes in one
// transaction, for the sqlite3 shell to apply as the baseline (run.sh).
//
//   webshop_bookkeeping_bench VELA_HOME CONFIG SCRIPT
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/Host.h"
#include "host/OpenDefaultSuite.h"
#include "host/Tables.h"

namespace {

std::string Hash(int64_t id) {
  static const char* kHex = "0123456789abcdef";
  std::string h(32, '0');
  uint64_t x = static_cast<uint64_t>(id) * 0x9e3779b97f4a7c15ull + 1;
  for (size_t i = 0; i < h.size(); ++i) {
    h[i] = kHex[x & 15];
    x = (x >> 4) | (x << 60);
    if (i % 16 == 15) x = x * 0xbf58476d1ce4e5b9ull + 7;
  }
  return h;
}

std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vela;
  if (argc != 4) {
    std::cerr << "usage: webshop_bookkeeping_bench VELA_HOME CONFIG SCRIPT\n";
    return 2;
  }
  auto suite = host::OpenDefaultSuite(argv[1]);
  host::HostScope scope(*suite);
  const host::ShopExportScope bereich{5, "Onlineshop-Export", argv[2]};
  struct Gebucht {
    int64_t id;
    std::string number, hash;
  };
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<Gebucht> gebucht;
  std::unordered_map<int64_t, size_t> index;
  {
    auto rd = suite->Data().ShopExport();
    rd->Open();
    const host::Key key{int64_t{5}, bereich.generator_name, bereich.config_name, std::string("A")};
    rd->SetRange(key, key);
    for (bool ok = rd->First(); ok; ok = rd->Next()) {
      index.emplace(rd->Current().object_id, gebucht.size());
      gebucht.push_back({rd->Current().object_id, rd->Current().object_number, rd->Current().hash});
    }
    rd->Close();
  }
  host::ShopExportStaging staging(bereich);
  int64_t gelesen = 0, geloescht = 0;
  for (size_t i = 0; i < gebucht.size(); ++i) {
    const auto it = index.find(gebucht[i].id);  // the run's look-up of each written article
    if (it == index.end()) continue;
    ++gelesen;
    if (i % 100 == 99) {
      staging.Delete('A', gebucht[i].id);
      ++geloescht;
    } else {
      staging.Book('A', gebucht[i].id, gebucht[i].number, Hash(gebucht[i].id));
    }
  }
  suite->Data().ApplyShopExport(staging, "BENCH");
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%lld booked, %lld deleted, %.3f s\n", static_cast<long long>(gelesen - geloescht),
              static_cast<long long>(geloescht), s);

  std::ofstream out(argv[3]);
  out << "BEGIN;\n";
  for (const host::ShopExportStaging::Change& c : staging.Changes()) {
    const std::string key = "5, 'Onlineshop-Export', " + Quoted(bereich.config_name) + ", 'A', " +
                            std::to_string(c.object_id);
    if (c.remove) {
      out << "DELETE FROM shop_export WHERE (generator_kind, generator_name, config_name, "
             "object_type, object_id) = ("
          << key << ");\n";
    } else {
      out << "INSERT INTO shop_export (generator_kind, generator_name, config_name, object_type, "
             "object_id, object_number, hash, stamp, updated_at) VALUES ("
          << key << ", " << Quoted(c.object_number) << ", " << Quoted(std::string(c.Hash()))
          << ", 'BENCH', '2025-03-14T12:00:00') ON CONFLICT DO UPDATE SET hash = excluded.hash, "
             "object_number = excluded.object_number, stamp = excluded.stamp, updated_at = "
             "excluded.updated_at;\n";
    }
  }
  out << "COMMIT;\n";
  return 0;
}
