// Reads a table keyed by article id once, in key order, beside a loop over ascending article
// keys: each call hands over the rows of one article without a query of its own, so a run over
// all articles costs one pass over the table instead of one look-up per article. A key below the
// previous one (or the same one again) repositions the reader.
//
//   TArtikelFolge<host::StockRow> bestand(*stock_reader);
//   for (each article a, by ascending id)
//     bestand.Zeilen(a.id, [&](const host::StockRow& r) { summe += r.quantity; });
#pragma once

#include <cstdint>

#include "host/Tables.h"

namespace vela::generators {

template <class Rec>
class TArtikelFolge {
 public:
  explicit TArtikelFolge(host::Reader<Rec>& reader) : reader_(reader) {}

  // Calls fn for every row of the article, in the reader's key order.
  template <class Fn>
  void Zeilen(int64_t key, Fn&& fn) {
    if (!started_ || key <= last_) {
      reader_.ClearRange();
      reader_.Find({key});
      started_ = true;
    }
    last_ = key;
    while (!reader_.Eof() && reader_.Current().article_id < key) reader_.Next();
    while (!reader_.Eof() && reader_.Current().article_id == key) {
      fn(reader_.Current());
      reader_.Next();
    }
  }

 private:
  host::Reader<Rec>& reader_;
  bool started_ = false;
  int64_t last_ = 0;
};

}  // namespace vela::generators
