#include "generators/terminals/TerminalRules.h"

#include "platform/Text.h"

namespace vela::generators::terminal {

bool WGNPasst(const std::vector<std::string>& wgn, std::string_view goods_group) {
  for (const std::string& e : wgn) {
    if (e.size() <= goods_group.size() &&
        platform::EqualsIgnoreCase(goods_group.substr(0, e.size()), e)) {
      return false;
    }
  }
  return true;
}

int64_t PhysischerBestand(const host::StockRow& row) {
  return row.stock_kind == 1 || row.stock_kind == 8 ? row.quantity : 0;
}

bool HatBestand(host::Reader<host::StockRow>& stock, int64_t article_id) {
  stock.SetRange({article_id}, {article_id});
  int64_t summe = 0;
  for (bool ok = stock.First(); ok; ok = stock.Next()) summe += PhysischerBestand(stock.Current());
  return summe > 0;
}

bool PreisGilt(const host::PriceRow& row, bool kvk, const std::string& heute) {
  if (row.branch_no != 0 || row.price_kind != (kvk ? "calc" : "retail")) return false;
  return row.valid_from.empty() || row.valid_from <= heute;  // not valid yet otherwise
}

void LadePreise(host::Reader<host::PriceRow>& prices, int64_t article_id, bool kvk,
                const std::string& heute, std::vector<Preis>& out) {
  const std::string kind = kvk ? "calc" : "retail";
  out.clear();
  prices.SetRange({article_id, int64_t{0}, kind}, {article_id, int64_t{0}, kind});
  for (bool ok = prices.First(); ok; ok = prices.Next()) {
    const host::PriceRow& r = prices.Current();
    if (PreisGilt(r, kvk, heute)) {
      out.push_back({r.first_position, r.last_position, r.valid_from, r.amount});
    }
  }
}

int64_t PreisFuerPosition(const std::vector<Preis>& preise, int position) {
  const Preis* best = nullptr;
  for (const Preis& p : preise) {
    if (p.first <= position && position <= p.last && (!best || p.valid_from > best->valid_from)) {
      best = &p;
    }
  }
  return best ? platform::Cents(best->amount) : 0;
}

std::vector<Preis> PreisBereiche(const std::vector<Preis>& preise) {
  // The rows come in key order: by first position, then by valid_from.
  std::vector<Preis> out;
  for (const Preis& p : preise) {
    if (!out.empty() && out.back().first == p.first) {
      if (p.valid_from >= out.back().valid_from) out.back() = p;
    } else {
      out.push_back(p);
    }
  }
  return out;
}

std::string HeuteText() {
  return platform::FormatLocal("yyyy-mm-dd");
}

std::string ErsetzteZeichenText(size_t replaced, std::string_view file_name) {
  return std::to_string(replaced) + " Zeichen in " + std::string(file_name) +
         " sind in Windows-1252 nicht darstellbar und wurden als '?' geschrieben";
}

}  // namespace vela::generators::terminal
