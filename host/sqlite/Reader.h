// A table reader on the suite database: streams the rows of one query in key order, one prepared
// statement step at a time, so that memory stays flat however large the table is.
//
// A table is described by its FROM clause, its key columns and its select list (the key columns
// first); ranges and positioning compare the leading key columns as SQL row values.
//
// SqliteRows streams the rows of one prepared and bound statement (a grouped read) the same way.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/Reader.h"
#include "host/sqlite/Database.h"

namespace vela::host::sqlite {

struct TableShape {
  std::string from;                      // "stock" or "branches b LEFT JOIN addresses a ON ..."
  std::vector<std::string> key_columns;  // qualified as needed
  std::string select;                    // select list; the row function reads it
  // A condition every row meets ("kind IN (?, ?)"), with its parameters; none when empty.
  std::string where{};
  std::vector<Value> where_params{};
};

template <class Rec>
class SqliteReader : public Reader<Rec> {
 public:
  using RowFn = std::function<void(const Statement&, Rec&)>;
  SqliteReader(Database& db, TableShape shape, RowFn row)
      : db_(db), shape_(std::move(shape)), row_(std::move(row)) {}

  void Open() override {
    // Touching the table proves it is there; a missing table raises here, not mid-run.
    db_.Prepare("SELECT 1 FROM " + shape_.from + " LIMIT 0");
    open_ = true;
  }
  void Close() override {
    open_ = false;
    eof_ = true;
    current_.reset();
    if (active_) active_->Reset();  // ends the statement's read snapshot
    active_ = nullptr;
    cache_.clear();
  }
  bool IsOpen() const override { return open_; }

  void SetRange(Key from, Key to) override {
    from_ = std::move(from);
    to_ = std::move(to);
  }
  void ClearRange() override {
    from_.clear();
    to_.clear();
  }

  bool First() override {
    Start({});
    return Fetch();
  }

  bool Find(const Key& key) override {
    Start(key);
    if (!Fetch()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
      if (active_->Get(static_cast<int>(i)) != ToValue(key[i])) return false;
    }
    return true;
  }

  bool Next() override {
    if (eof_ || !active_) return false;
    return Fetch();
  }

  bool Eof() const override { return eof_; }

  const Rec& Current() const override {
    if (eof_ || !current_) throw ReadError("no current record in " + shape_.from);
    return *current_;
  }

 private:
  static Value ToValue(const KeyPart& k) {
    if (std::holds_alternative<int64_t>(k)) return std::get<int64_t>(k);
    return std::get<std::string>(k);
  }

  // "(k1,k2) op (?,?)" over the first n key columns.
  std::string Condition(size_t n, const char* op) const {
    std::string cols, params;
    for (size_t i = 0; i < n; ++i) {
      cols += (i ? "," : "") + shape_.key_columns[i];
      params += i ? ",?" : "?";
    }
    return "(" + cols + ") " + op + " (" + params + ")";
  }

  // Builds (or reuses) the statement for the current range and a lower bound, and binds it.
  void Start(const Key& lower) {
    if (!open_) throw ReadError("table not open: " + shape_.from);
    if (from_.size() > shape_.key_columns.size() || to_.size() > shape_.key_columns.size() ||
        lower.size() > shape_.key_columns.size()) {
      throw ReadError("key has more parts than " + shape_.from + " has key columns");
    }
    std::string where = shape_.where.empty() ? "" : "(" + shape_.where + ")";
    auto cond = [&](size_t n, const char* op) {
      where += (where.empty() ? "" : " AND ") + Condition(n, op);
    };
    if (!from_.empty()) cond(from_.size(), ">=");
    if (!to_.empty()) cond(to_.size(), "<=");
    if (!lower.empty()) cond(lower.size(), ">=");
    std::string order;
    for (const auto& c : shape_.key_columns) order += (order.empty() ? "" : ", ") + c;
    std::string sql = "SELECT " + shape_.select + " FROM " + shape_.from +
                      (where.empty() ? "" : " WHERE " + where) + " ORDER BY " + order;
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
      Statement prepared = db_.Prepare(sql);
      prepared.Stream();
      it = cache_.emplace(sql, std::move(prepared)).first;
    }
    Statement& st = it->second;
    st.Reset();
    int idx = 1;
    for (const Value& v : shape_.where_params) st.BindValue(idx++, v);
    for (const auto& k : from_) st.BindValue(idx++, ToValue(k));
    for (const auto& k : to_) st.BindValue(idx++, ToValue(k));
    for (const auto& k : lower) st.BindValue(idx++, ToValue(k));
    active_ = &st;
  }

  bool Fetch() {
    if (!active_->Step()) {
      eof_ = true;
      current_.reset();
      return false;
    }
    eof_ = false;
    if (!current_) current_.emplace();
    *current_ = Rec{};
    row_(*active_, *current_);
    return true;
  }

  Database& db_;
  TableShape shape_;
  RowFn row_;
  bool open_ = false;
  bool eof_ = true;
  Key from_, to_;
  std::map<std::string, Statement> cache_;
  Statement* active_ = nullptr;
  std::optional<Rec> current_;
};

template <class Rec>
class SqliteRows : public RowStream<Rec> {
 public:
  using RowFn = std::function<void(const Statement&, Rec&)>;
  SqliteRows(Statement st, RowFn row) : st_(std::move(st)), row_(std::move(row)) { st_.Stream(); }

  bool Next() override {
    if (done_) return false;
    if (!st_.Step()) {
      done_ = true;
      current_.reset();
      st_.Reset();  // ends the statement's read snapshot
      return false;
    }
    if (!current_) current_.emplace();
    *current_ = Rec{};
    row_(st_, *current_);
    return true;
  }

  const Rec& Current() const override {
    if (!current_) throw ReadError("no current row");
    return *current_;
  }

 private:
  Statement st_;
  RowFn row_;
  bool done_ = false;
  std::optional<Rec> current_;
};

}  // namespace vela::host::sqlite
