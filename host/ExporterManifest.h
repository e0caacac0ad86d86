// The suite's exporter-manifest services shared by every generator: the menu log, export-error
// bookmarks, the names of export kinds and types, and the existing features and goods groups.
// Appending to the menu log never raises; otherwise a failing read raises ReadError and a failing
// write WriteError (BusyError when the suite stays locked); see host/Error.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vela::host {

struct ExportErrorBookmark {
  int64_t seq = 0;
  int kind = 0;
  std::string section;
  int number = 0;
  std::string text;
  bool flag = false;
  bool committed = false;
};

class ExporterManifestServices {
 public:
  virtual ~ExporterManifestServices() = default;
  // Menu log: lines stay in the order appended.
  virtual void MenuLogAppend(int kind, std::string_view user, int value_1, int value_2,
                             std::string_view text) noexcept = 0;
  virtual void BookmarkExportError(int kind, std::string_view section, int number,
                                   std::string_view text, bool flag) = 0;
  virtual void CommitExportErrors(int kind) = 0;
  // Removes the committed bookmarks of a kind when enabled.
  virtual void DeleteOldExportErrors(int kind, bool enabled) = 0;
  virtual std::vector<ExportErrorBookmark> ExportErrors(int kind) = 0;
  // Name of the value-th entry of the suite's list of export kinds / types (value 1 = first).
  virtual std::string ExportKindName(int value) = 0;
  virtual std::string ExportTypeName(int value) = 0;
  // Distinct article features as "slot=feature id", and the default system's goods groups.
  virtual std::vector<std::string> ExistingFeatures() = 0;
  virtual std::vector<std::string> ExistingGoodsGroups() = 0;
};

}  // namespace vela::host
