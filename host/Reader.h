// How the suite's tables are read: a Reader streams the records of one table in key order, a
// RowStream the rows of a computed read (a grouped read, say). Both keep memory flat however large
// the table is. The record types and the readers of each domain are in host/tables/.
//
// A reader is opened, optionally restricted to a key range, positioned (First, Find) and moved on
// (Next). Keys are given as their leading parts; a range or a Find on a prefix covers every record
// whose leading key parts match. A failing read raises ReadError (host/Error.h), also for a call
// on a reader that is not open or a key with more parts than the table has.
//
//   auto rd = tables.Stock();
//   rd->Open();
//   rd->SetRange({article_id}, {article_id});
//   for (bool ok = rd->First(); ok; ok = rd->Next()) total += rd->Current().quantity;
//
//   for (auto rows = tables.SalesGrouped(query); rows->Next();) use(rows->Current());
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "host/Error.h"

namespace vela::host {

using KeyPart = std::variant<int64_t, std::string>;
using Key = std::vector<KeyPart>;

template <class Rec>
class Reader {
 public:
  virtual ~Reader() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Restricts First/Find/Next to records whose leading key parts lie in [from, to]; an empty
  // bound is open.
  virtual void SetRange(Key from, Key to) = 0;
  virtual void ClearRange() = 0;
  // Positions at the first record of the range; false when there is none.
  virtual bool First() = 0;
  // Positions at the first record of the range whose key is not less than key and returns whether
  // its leading parts equal key (the found flag). Eof() tells whether a record is current at all.
  virtual bool Find(const Key& key) = 0;
  // Moves to the next record of the range; false at the end.
  virtual bool Next() = 0;
  virtual bool Eof() const = 0;
  // The current record; only valid while not Eof().
  virtual const Rec& Current() const = 0;
};

// The rows of one computed read, forward only. The read runs when the stream is made; Next()
// moves to the first row and then on, false at the end. Destroying the stream ends the read.
template <class Rec>
class RowStream {
 public:
  virtual ~RowStream() = default;
  virtual bool Next() = 0;
  // The current row; only valid after Next() returned true.
  virtual const Rec& Current() const = 0;
};

}  // namespace vela::host
