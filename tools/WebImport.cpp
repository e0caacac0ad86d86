/*
 * Runs the webimp program in these steps. It checks the -L: profile argument, opens the default
 * suite, and collects the regular .json files in the profile's eingang folder in name order. Each
 * file is imported through ImportSuiteFile, then moved to erledigt or fehler under a free name,
 * and the outcome is logged in the suite's error log. A refused file does not stop the remaining
 * files. It only makes the final status 1, as does a log flush that does not finish in time.
 */
#include "tools/WebImport.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "host/Host.h"
#include "host/Names.h"
#include "host/OpenDefaultSuite.h"
#include "platform/Text.h"
#include "tools/SuiteImport.h"

namespace vela::tools {

namespace fs = std::filesystem;

namespace {

constexpr const char* kOperation = "webimp";

bool ProfileCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

// A free name in the folder for the file: its own, or with ".1", ".2", … before it is taken.
fs::path FreeName(const fs::path& folder, const fs::path& name) {
  fs::path target = folder / name;
  std::error_code ec;
  // symlink_status makes a dangling link count as taken. For example, if a.json and a.json.1 both
  // exist, this returns a.json.2.
  for (int i = 1; fs::exists(fs::symlink_status(target, ec)); ++i) {
    target = folder / (name.string() + "." + std::to_string(i));
  }
  return target;
}

}  // namespace

std::optional<std::string> WebImportProfile(std::string_view argument) {
  if (argument.size() < 3) return std::nullopt;
  // The prefix is matched case-insensitively, so "/l:shop.1" is accepted and gives "SHOP.1".
  const std::string prefix = platform::ToUpperAscii(argument.substr(0, 3));
  if (prefix != "-L:" && prefix != "/L:") return std::nullopt;
  const std::string_view profile = argument.substr(3);
  // A leading dot is refused, so "." and ".." cannot be used as the profile folder. The character
  // check below also keeps path separators out.
  if (profile.empty() || profile.size() > 64 || profile.front() == '.') return std::nullopt;
  if (!std::all_of(profile.begin(), profile.end(), ProfileCharacter)) return std::nullopt;
  return platform::ToUpperAscii(profile);
}

int RunWebImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: webimp -L:PROFILE\n";
    return 2;
  }
  const std::optional<std::string> profile = WebImportProfile(args[0]);
  if (!profile) {
    err << "webimp: unusable profile " << host::Quoted(args[0])
        << " (-L: and 1 to 64 letters, digits, _ - ., not starting with .)\n";
    return 2;
  }
  std::unique_ptr<host::Host> suite;
  try {
    suite = host::OpenDefaultSuite(host::SuiteHome());
  } catch (const std::exception& e) {
    err << "webimp: the suite cannot be opened: " << e.what() << '\n';
    return 1;
  }
  host::HostScope scope(*suite);
  const fs::path base = suite->Home() / "webimp" / *profile;
  const fs::path inbox = base / "eingang";
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing or unreadable inbox ends the loop with no files, and the run exits 0. Any iteration
  // error stops the listing early.
  for (fs::directory_iterator it(inbox, ec), end; !ec && it != end; it.increment(ec)) {
    // Regular files only: a link could name any file of the machine.
    if (!fs::is_regular_file(it->symlink_status(ec))) continue;
    if (platform::ToLowerAscii(it->path().extension().string()) == ".json") {
      files.push_back(it->path());
    }
  }
  // Directory order is unspecified, so the files are sorted to import them in name order.
  std::sort(files.begin(), files.end());
  int status = 0;
  for (const fs::path& file : files) {
    bool imported = false;
    std::string reason;
    try {
      const ImportResult r = ImportSuiteFile(*suite, file);
      imported = true;
      out << "webimp: " << file.filename().string() << ": " << r.records << " records\n";
    } catch (const std::exception& e) {
      reason = e.what();
    }
    const fs::path folder = base / (imported ? "erledigt" : "fehler");
    fs::create_directories(folder, ec);
    const fs::path target = FreeName(folder, file.filename());
    // If the rename fails, the file stays in eingang and is picked up again by the next run.
    fs::rename(file, target, ec);
    const std::string moved =
        ec ? " (could not be moved: " + ec.message() + ")" : " -> " + target.string();
    if (imported) {
      suite->Errors().Add(
          host::LogLevel::Info, kOperation, "",
          "Profil " + *profile + ": " + file.filename().string() + " importiert" + moved);
    } else {
      status = 1;
      suite->Errors().Add(host::LogLevel::Error, kOperation, "",
                          "Profil " + *profile + ": " + file.filename().string() +
                              " nicht importiert: " + reason + moved);
      err << "webimp: " << file.filename().string() << " refused: " << reason << '\n';
    }
  }
  // If the logs cannot be flushed within five seconds, the run fails even when every file was
  // imported.
  if (!suite->FlushLogs(std::chrono::seconds(5))) status = 1;
  return status;
}

}  // namespace vela::tools
