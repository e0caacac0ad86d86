// The rules both terminal exports (the Daude master files and the tagged terminal file) apply in
// the same way: which articles go to the terminal (stock and goods-group tests), which price an
// article has today in cents, and the "0"/"1" settings. Numbers, dates, trimming and ASCII case
// come from platform/Text.h.
//
//   if (terminal::WGNPasst(wgn, art.goods_group_no) && terminal::HatBestand(*stock, art.id)) ...
//   terminal::LadePreise(*prices, art.id, kvk, heute, preise);
//   int64_t cent = terminal::PreisFuerPosition(preise, position);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "framework/Guarded.h"
#include "framework/SettingsList.h"
#include "host/Tables.h"

namespace vela::generators::terminal {

// Opens / closes a table reader of a generator's resources; a failure is logged under the
// operation's name and the other readers are still opened or closed.
template <class Rec>
void Oeffne(const std::unique_ptr<host::Reader<Rec>>& r, std::string_view operation) {
  framework::Guarded(operation, [&] {
    if (r && !r->IsOpen()) r->Open();
  });
}

template <class Rec>
void Schliesse(const std::unique_ptr<host::Reader<Rec>>& r, std::string_view operation) {
  framework::Guarded(operation, [&] {
    if (r && r->IsOpen()) r->Close();
  });
}

// Whether the goods group passes the exclusion list: no entry may equal the group's first
// characters (as many as the entry has), compared without regard to ASCII case.
bool WGNPasst(const std::vector<std::string>& wgn, std::string_view goods_group);

// The quantity a stock row adds to the physical stock: kinds 1 and 8; advised stock (10) and
// the other kinds add nothing.
int64_t PhysischerBestand(const host::StockRow& row);
// Whether the article has physical stock, summed over branches and sizes.
bool HatBestand(host::Reader<host::StockRow>& stock, int64_t article_id);

// One company-wide price row of an article that is in effect.
struct Preis {
  int first = 0, last = 0;
  std::string valid_from;
  double amount = 0;
};

// Whether a price row is a company-wide (branch 0) price of the kind in use ("calc" with kvk,
// else "retail") that is valid on heute ("YYYY-MM-DD").
bool PreisGilt(const host::PriceRow& row, bool kvk, const std::string& heute);
// The article's company-wide (branch 0) prices of the kind in use ("calc" with kvk, else
// "retail") that are valid on heute ("YYYY-MM-DD"), in the order of their first position.
void LadePreise(host::Reader<host::PriceRow>& prices, int64_t article_id, bool kvk,
                const std::string& heute, std::vector<Preis>& out);
// The price of the newest row whose range holds the position, in cents; 0 without one.
int64_t PreisFuerPosition(const std::vector<Preis>& preise, int position);
// Per range (first position) only the newest valid row, in the order of the first position.
std::vector<Preis> PreisBereiche(const std::vector<Preis>& preise);

// Today's local date as "YYYY-MM-DD" (the program's clock, platform::Now()).
std::string HeuteText();

// The information line for characters the suite's 8-bit code page cannot hold.
std::string ErsetzteZeichenText(size_t replaced, std::string_view file_name);

}  // namespace vela::generators::terminal
