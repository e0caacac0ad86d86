/*
 * Copies every record family from one suite administration into another. Before writing, it checks
 * that both have the same schema version and the same families in the same order, with the same
 * field names. Any family the target already holds must match, record by record, what the blank
 * suite starts with. Each family is then cleared, written from the source and committed, and its
 * record count goes into the result and to the optional progress callback.
 */
#include "tools/SuiteCopy.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "host/Error.h"

namespace vela::tools {

namespace {

// Field names in the shape's order, so comparing two lists checks both the names and their order.
std::vector<std::string> FieldNames(const host::FamilyShape& shape) {
  std::vector<std::string> names;
  for (const auto& f : shape.fields) names.push_back(f.name);
  return names;
}

// Whether the family holds exactly the records a new suite starts with (compared record by
// record, in the administration's order).
bool HoldsOnly(host::SuiteAdmin& suite, const std::string& family,
               const std::vector<std::vector<host::FieldValue>>& start) {
  // same turns false at the first differing record, or at a record beyond the starting set.
  size_t i = 0;
  bool same = true;
  suite.ReadFamily(family, [&](std::span<const host::FieldValue> record) {
    same = same && i < start.size() &&
           std::equal(record.begin(), record.end(), start[i].begin(), start[i].end());
    ++i;
  });
  // i == start.size() also refuses a target that holds fewer records than a new suite starts with.
  return same && i == start.size();
}

}  // namespace

CopyCounts CopySuite(host::SuiteAdmin& from, host::SuiteAdmin& to, host::SuiteAdmin& blank,
                     const std::function<void(const std::string&, int64_t)>& progress) {
  if (from.SchemaVersion() != to.SchemaVersion()) {
    throw host::InvalidInput("the suites have different schema versions (" +
                             std::to_string(from.SchemaVersion()) + " and " +
                             std::to_string(to.SchemaVersion()) + ")");
  }
  const std::vector<host::FamilyShape> families = from.Families();
  const std::vector<host::FamilyShape> target = to.Families();
  // Families are compared by position, so the same families in a different order are refused.
  if (families.size() != target.size()) throw host::InvalidInput("the suites keep other families");
  for (size_t i = 0; i < families.size(); ++i) {
    if (FieldNames(families[i]) != FieldNames(target[i]) || families[i].name != target[i].name)
      throw host::InvalidInput("the suites keep the family " + families[i].name + " differently");
  }

  // The target may hold what a new suite starts with, and nothing else.
  for (const auto& f : families) {
    // An empty target family needs no comparison, and the blank suite is not read for it.
    if (to.Count(f.name) == 0) continue;
    std::vector<std::vector<host::FieldValue>> start;
    blank.ReadFamily(f.name, [&](std::span<const host::FieldValue> record) {
      start.emplace_back(record.begin(), record.end());
    });
    if (!HoldsOnly(to, f.name, start)) {
      throw host::InvalidInput("the target suite is not empty: " + f.name + " holds " +
                               std::to_string(to.Count(f.name)) + " records of its own");
    }
  }

  CopyCounts counts;
  std::unique_ptr<host::SuiteWriter> w = to.BeginWrite();
  for (const auto& shape : families) {
    const std::vector<std::string> names = FieldNames(shape);
    // Clearing first removes the starting records the check allowed, so that kFail does not meet
    // them when the copied records are written.
    w->Clear(shape.name);
    host::FamilyWriter& out = w->Family(shape.name, names, host::OnExisting::kFail);
    int64_t n = 0;
    from.ReadFamily(shape.name, [&](std::span<const host::FieldValue> record) {
      out.Write(record);
      ++n;
    });
    w->Commit();
    counts[shape.name] = n;
    // progress may be empty; when set, it gets each family's name and count after that family's
    // commit.
    if (progress) progress(shape.name, n);
  }
  return counts;
}

}  // namespace vela::tools
