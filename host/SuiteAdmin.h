// The suite's administration as vela-suite and the tests use it: which families the suite keeps
// (each field with its interchange type, docs/suite-data.md), how many records each holds, and a
// record writer that fills them in batches of one transaction each. The interchange import
// (tools/SuiteImport.h) and the demo suite (tools/DemoSuite.h) write through it, so that no SQL
// lives outside the database's implementation.
//
//   auto w = suite.Admin().BeginWrite();
//   w->Clear("branches");
//   host::FamilyWriter& branches = w->Family("branches", {"branch_no", "name", "client_no"});
//   branches.Write({1, "Filiale Nord", 1});
//   w->Commit();
//
// Failures: a family or field the suite does not keep raises InvalidInput; a record the suite
// refuses (a key that exists, a value a check refuses) raises WriteError (DuplicateRecord for a key
// written twice in a kReplaceStored batch); a suite that stays
// locked by another process raises BusyError; a failing read raises ReadError (host/Error.h).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "host/Error.h"

namespace vela::host {

// A field of a family: its name, its interchange type (INTEGER, INT16, TEXT, CHAR1, BOOL,
// DECIMAL, DATETEXT, TIMETEXT, DATETIMETEXT, TEXTLIST, IMAGEFILETEXT; BLOB for data the suite
// stores itself) and whether every record must have it.
struct FieldShape {
  std::string name;
  std::string type;
  bool required = false;
};

struct FamilyShape {
  std::string name;
  std::vector<FieldShape> fields;  // in stored order
};

// A value of a field: none, an integer (Booleans are 0 and 1), a decimal or a text.
class FieldValue {
 public:
  using Variant = std::variant<std::monostate, int64_t, double, std::string>;

  FieldValue() = default;
  FieldValue(std::nullopt_t) {}
  FieldValue(int v) : v_(int64_t{v}) {}
  FieldValue(long v) : v_(int64_t{v}) {}
  FieldValue(long long v) : v_(int64_t{v}) {}
  FieldValue(bool v) : v_(int64_t{v ? 1 : 0}) {}
  FieldValue(double v) : v_(v) {}
  FieldValue(const char* v) : v_(std::string(v)) {}
  FieldValue(std::string v) : v_(std::move(v)) {}
  FieldValue(std::string_view v) : v_(std::string(v)) {}
  explicit FieldValue(Variant v) : v_(std::move(v)) {}

  const Variant& Get() const { return v_; }
  bool IsNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool operator==(const FieldValue&) const = default;

 private:
  Variant v_;
};

// What a write does with a record whose key (primary key or other unique fields) exists already.
enum class OnExisting {
  kFail,     // refuses it (WriteError)
  kReplace,  // replaces the stored record
  kKeep,     // keeps the stored record and drops the new one
  // Replaces a record stored before this batch, but refuses (DuplicateRecord) one that meets a
  // record written earlier in the same batch: a file loaded as one batch cannot name a record
  // twice. Takes no memory per record in the process.
  kReplaceStored,
};

// A record of a kReplaceStored writer with the key of one written before it in the same batch.
class DuplicateRecord : public WriteError {
 public:
  DuplicateRecord(const std::string& what, std::vector<std::string> key_fields)
      : WriteError(what), key_fields_(std::move(key_fields)) {}
  // The fields of the key the two records share, in the key's order.
  const std::vector<std::string>& key_fields() const { return key_fields_; }

 private:
  std::vector<std::string> key_fields_;
};

// Writes records of one family with a fixed list of fields.
class FamilyWriter {
 public:
  virtual ~FamilyWriter() = default;
  // One value per field, in the order of the fields the writer was made with; a wrong number of
  // values raises InvalidInput.
  virtual void Write(std::span<const FieldValue> values) = 0;
  void Write(std::initializer_list<FieldValue> values) {
    Write(std::span<const FieldValue>(values.begin(), values.size()));
  }
};

// One writing session. Writes gather in a batch until Commit(); destroying the writer drops the
// batch that is not committed. Only one writer of a suite is open at a time.
class SuiteWriter {
 public:
  virtual ~SuiteWriter() = default;
  // A writer for records of the family with these fields; it lives as long as this writer and is
  // the same one for the same arguments.
  virtual FamilyWriter& Family(std::string_view family, const std::vector<std::string>& fields,
                               OnExisting on_existing = OnExisting::kFail) = 0;
  // Removes every record of the family.
  virtual void Clear(std::string_view family) = 0;
  // Makes the batch durable at once (all of it or nothing); what follows is the next batch. The
  // host's services see the new data from now on; a reader left positioned within a table keeps
  // reading what was there when it started, until it is closed or reaches its end.
  virtual void Commit() = 0;
};

class SuiteAdmin {
 public:
  virtual ~SuiteAdmin() = default;
  // Where the suite's data lives, for the user (the database file). Never holds a secret.
  virtual std::string Location() = 0;
  // The version of the suite's data layout.
  virtual int SchemaVersion() = 0;
  // Every family the suite keeps, ordered by name.
  virtual std::vector<FamilyShape> Families() = 0;
  // The number of records of the family.
  virtual int64_t Count(std::string_view family) = 0;
  // Every record of the family, each as one value per field of Families() in stored order,
  // ordered by those values: equal families give equal sequences.
  virtual void ReadFamily(std::string_view family,
                          const std::function<void(std::span<const FieldValue>)>& record) = 0;
  // Starts writing (see SuiteWriter).
  virtual std::unique_ptr<SuiteWriter> BeginWrite() = 0;
};

}  // namespace vela::host
