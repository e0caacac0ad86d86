// Reads a table keyed by article id once, in key order, beside a loop over article keys: each call
// hands over the rows of one article without a query of its own, so a pass over ascending
// articles costs one pass over the table. A key below the previous one (a selection in group
// order) repositions the reader.
//
//   TFolge<host::StockRow> bestand(*stock_reader);
//   bestand.Zeilen(article.id, [&](const host::StockRow& r) { ... });
#pragma once

#include <cstdint>

#include "host/Reader.h"

namespace vela::generators {

template <class Rec, auto Key = &Rec::article_id>
class TFolge {
 public:
  explicit TFolge(host::Reader<Rec>& reader) : reader_(reader) {}

  template <class Fn>
  void Zeilen(int64_t key, Fn&& fn) {
    if (!started_ || key <= last_) {
      reader_.ClearRange();
      reader_.Find({key});
      started_ = true;
    }
    last_ = key;
    while (!reader_.Eof() && reader_.Current().*Key < key) reader_.Next();
    while (!reader_.Eof() && reader_.Current().*Key == key) {
      fn(reader_.Current());
      reader_.Next();
    }
  }

  // Starts anew at the next call (after the reader was closed and opened).
  void Reset() { started_ = false; }

 private:
  host::Reader<Rec>& reader_;
  bool started_ = false;
  int64_t last_ = 0;
};

}  // namespace vela::generators
