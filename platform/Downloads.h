// Files the program hands the user through the display: a dialog offers a file, the table gives
// it an opaque random id, and the display serves exactly the files of the table by that id (never
// by a path from the request). A link control shows one offered file.
//
//   TDownloadLink lnkDatei{&pnlDateien, "lnkDatei"};
//   lnkDatei.SetFile("/srv/export/Quotaplan_HW2025_20251013_101500.xlsx");
//   // the page draws a link to "download/<id>"; the display looks the id up:
//   std::optional<TDownload> d = Downloads().Find(id);
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Forms.h"

namespace vela::platform {

struct TDownload {
  std::filesystem::path path;
  std::string file_name;  // the name the browser saves it under (the file's own name)
};

// Thread-safe: the user-interface thread offers, the display's threads find.
class TDownloadTable {
 public:
  // The id of the file (the same id when it is offered again); 32 lowercase hexadecimal digits.
  // Raises std::runtime_error when the system gives no random bytes.
  std::string Offer(const std::filesystem::path& file);
  // The file offered under id; nullopt for an id that was never given out.
  std::optional<TDownload> Find(std::string_view id) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, TDownload, std::less<>> by_id_;
};

// The process's table (one display per process).
TDownloadTable& Downloads();

// The file name a download is saved under, as an ASCII fallback for the Content-Disposition
// header: letters, digits, ".", "-" and "_" kept, every other byte "_", no leading dot, at most
// 120 characters; "download" when nothing is left.
std::string AsciiFileName(std::string_view name);

// A link that downloads one offered file; its caption is the file's name unless set otherwise.
class TDownloadLink : public TControl {
 public:
  using TControl::TControl;
  const char* Kind() const override { return "download"; }
  // Offers the file (Downloads().Offer) and shows it.
  void SetFile(const std::filesystem::path& file);
  const std::string& Id() const { return id_; }

 protected:
  void WriteState(Json& out) const override;

 private:
  std::string id_;
  std::string file_name_;
};

}  // namespace vela::platform
