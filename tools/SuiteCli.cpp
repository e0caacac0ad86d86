/*
 * Runs the suite's administration commands from an argument list. RunSuiteCli looks the first
 * argument up in the table Commands builds and answers help itself. It then calls the command's
 * function with the remaining arguments and an Io bundle of the streams and the CliEnvironment.
 * Most commands open the suite in the folder Home gives and work through the host's stores.
 * Optional hooks of the environment (generators, settings bindings, the web-shop export) may be
 * absent; commands then report that or fall back to plain output. Bad arguments raise UsageError,
 * which RunSuiteCli turns into status 2 with the usage line; any other std::exception gives status
 * 1.
 */
#include "tools/SuiteCli.h"

#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <optional>

#include "framework/Registry.h"
#include "framework/SettingsBinding.h"
#include "framework/SettingsList.h"
#include "host/Host.h"
#include "host/Names.h"
#include "host/OpenDefaultSuite.h"
#include "host/SafeFile.h"
#include "platform/Text.h"
#include "tools/ConnectionCommands.h"
#include "tools/DemoSuite.h"
#include "tools/SuiteCopy.h"
#include "tools/SuiteImport.h"
#include "tools/WebExportSchema.h"

namespace vela::tools {

namespace {

namespace fs = std::filesystem;

// Raised for arguments a command cannot take. RunSuiteCli catches it apart from other errors, so
// it can print the command's usage and return 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Everything a command function receives, all by reference: the referenced streams and environment
// must outlive the command's run.
struct Io {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  const CliEnvironment& env;
};

using Args = std::vector<std::string>;

// One row of the command table. summary feeds the general help; usage feeds the command's own help
// and every usage error.
struct Command {
  const char* name;
  const char* summary;
  const char* usage;
  int (*run)(const Args& args, Io& io);
};

// Any argument in any position equal to --help or -h counts. RunSuiteCli then prints the usage
// instead of running the command.
bool WantsHelp(const Args& a) {
  return std::any_of(a.begin(), a.end(),
                     [](const std::string& s) { return s == "--help" || s == "-h"; });
}

// Reads "--name VALUE" options out of args; the rest stay positional.
std::optional<std::string> TakeOption(Args& args, const std::string& name) {
  // Only the first occurrence is taken, and the argument after it is its value even if it starts
  // with "--". A repeated option stays in args, where commands that check for leftovers refuse it.
  // Example: {"--seed","7","x"} gives "7" and leaves {"x"}.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      std::string v = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return v;
    }
  }
  return std::nullopt;
}

// Returns only a value that parses as an integer within [lo, hi]; the error quotes the text as
// given. Example: ParseCount(" 12", "--last", 0, 10) trims the text to "12", parses 12, and
// refuses it as above 10.
int64_t ParseCount(const std::string& text, const std::string& what, int64_t lo, int64_t hi) {
  // Blanks may lead, as they always could; nothing may follow the digits.
  const std::optional<int64_t> n = platform::TryParseInt(platform::TrimLeft(text));
  const int64_t v = n.value_or(0);
  if (!n || v < lo || v > hi) {
    throw UsageError(what + " must be a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", not \"" + text + "\"");
  }
  return v;
}

fs::path Home() {
  return host::SuiteHome();
}

// ---- commands ----

// The sibling programs the runner starts, copied from the installation into the suite's
// "PROGRAM" folder (an older copy is replaced).
void CopyPrograms(host::Host& suite, Io& io) {
  // With no installation folder known, nothing is copied and nothing is printed.
  if (io.env.program_folder.empty()) return;
  for (const char* name : {"webimp"}) {
    const fs::path from = io.env.program_folder / name;
    std::error_code ec;
    // A missing program is only a warning. Passing the error_code keeps is_regular_file from
    // throwing.
    if (!fs::is_regular_file(from, ec)) {
      io.err << "warning: " << from.string() << " is missing and was not copied\n";
      continue;
    }
    const fs::path to = suite.FileSys().Folder("PROGRAM") / name;
    host::CopyFile(suite.FileSys(), from, to);
    // This overload throws filesystem_error on failure. The bits set give the copy rwxr-xr-x.
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
    io.out << "program " << to.string() << '\n';
  }
}

int CmdInit(const Args& a, Io& io) {
  if (!a.empty()) throw UsageError("init takes no arguments");
  auto suite = host::OpenDefaultSuite(Home());
  io.out << "suite database " << suite->Admin().Location() << " (schema version "
         << suite->Admin().SchemaVersion() << ")\n";
  CopyPrograms(*suite, io);
  std::filesystem::path schema;
  // The call fills schema with the file's path. kUnchanged prints nothing.
  switch (InstallWebExportSchema(*suite, &schema)) {
    case SchemaInstall::kWritten:
      io.out << "schema " << schema.string() << '\n';
      break;
    case SchemaInstall::kReplaced:
      io.out << "schema " << schema.string() << " (the one before kept as webexport.xsd.bak)\n";
      break;
    case SchemaInstall::kUnchanged:
      break;
  }
  return 0;
}

// Copies the embedded suite in VELA_HOME into an empty suite database on a server (--to), or a
// server's suite into a new embedded one (--from). The folders, secrets and files stay in
// VELA_HOME; only the database's records move.
int CmdCopy(const Args& a, Io& io) {
  // Exactly two arguments are needed: the direction, and a URL that is neither empty nor the bare
  // "sqlite:" used below for the local suite.
  if (a.size() != 2 || (a[0] != "--to" && a[0] != "--from") || a[1].empty() || a[1] == "sqlite:")
    throw UsageError("usage: copy --to URL | copy --from URL");
  const bool to_server = a[0] == "--to";
  // Copying to a server needs an existing suite.db. This is checked before any suite is opened, so
  // the command returns 1 without touching either side.
  if (to_server && !fs::exists(Home() / "suite.db")) {
    io.err << "vela-suite copy: there is no suite database in " << Home().string() << '\n';
    return 1;
  }
  std::unique_ptr<host::Host> local = host::OpenSuiteOn(Home(), "sqlite:");
  std::unique_ptr<host::Host> server = host::OpenSuiteOn(Home(), a[1]);
  // A new suite of this program tells the start data every suite has from data of its own.
  std::string blank_dir = (fs::temp_directory_path() / "vela-copy-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the string's own buffer, so blank_dir then names the
  // folder it created.
  if (!::mkdtemp(blank_dir.data())) throw std::runtime_error("no temporary folder");
  // Declared before blank, so it is destroyed after blank. The blank suite is closed before its
  // folder is removed, on return and on any exception alike.
  struct Remove {
    fs::path dir;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } remove{blank_dir};
  std::unique_ptr<host::Host> blank = host::OpenSuiteOn(fs::path(blank_dir) / "suite", "sqlite:");
  // The direction only swaps roles: CopySuite always reads from `from`, writes to `to`, and is
  // given blank's admin.
  host::Host& from = to_server ? *local : *server;
  host::Host& to = to_server ? *server : *local;
  int64_t total = 0;
  const CopyCounts counts =
      CopySuite(from.Admin(), to.Admin(), blank->Admin(), [&](const std::string& f, int64_t n) {
        if (n > 0) io.out << f << ": " << n << '\n';
        total += n;
      });
  io.out << "copied " << counts.size() << " families, " << total << " records from "
         << from.Admin().Location() << " to " << to.Admin().Location() << '\n';
  return 0;
}

int CmdWebShop(const Args& a, Io& io) {
  // The export is an optional hook of the environment. Without it the command returns 1 before
  // opening the suite.
  if (!io.env.webshop) {
    io.err << "vela-suite webshop: the web-shop export is not part of this build\n";
    return 1;
  }
  auto suite = host::OpenDefaultSuite(Home());
  // The scope makes this suite the current host for as long as the hook runs.
  host::HostScope scope(*suite);
  return io.env.webshop(a, io.out, io.err);
}

int CmdImport(const Args& a, Io& io) {
  if (a.size() != 1) throw UsageError("import needs exactly one file");
  auto suite = host::OpenDefaultSuite(Home());
  // Refusals and host errors both return 1, with a message saying nothing changed. Any other
  // exception reaches RunSuiteCli.
  try {
    ImportResult r = ImportSuiteFile(*suite, a[0]);
    io.out << "imported " << r.records << " records of " << r.families.size() << " families\n";
    // Families in the file that this version does not keep only produce warnings; the import still
    // returns 0.
    for (const auto& f : r.skipped_families) {
      io.err << "warning: family " << host::Quoted(f)
             << " is not kept by this version and was skipped\n";
    }
    return 0;
  } catch (const ImportError& e) {
    io.err << "import refused, nothing changed: " << e.what() << '\n';
    return 1;
  } catch (const host::Error& e) {
    // A suite that stays locked or cannot be written: the file's one transaction is rolled back.
    io.err << "import failed, nothing changed: " << e.what() << '\n';
    return 1;
  }
}

int CmdDemo(const Args& args, Io& io) {
  // Options are taken out of a copy, in any order; whatever is left afterwards is refused.
  Args a = args;
  int64_t scale = ParseCount(TakeOption(a, "--scale").value_or("2000"), "--scale", 1, 9999999);
  uint64_t seed = static_cast<uint64_t>(
      ParseCount(TakeOption(a, "--seed").value_or("1"), "--seed", 0, INT64_MAX));
  std::string today = TakeOption(a, "--today").value_or("");
  int sales_days = static_cast<int>(
      ParseCount(TakeOption(a, "--sales-days").value_or("0"), "--sales-days", 0, 3660));
  const int64_t pictures =
      ParseCount(TakeOption(a, "--pictures").value_or("1000"), "--pictures", 0, 9999999);
  // When --documents is absent, opt.documents keeps whatever DemoOptions sets.
  const std::optional<std::string> documents = TakeOption(a, "--documents");
  if (!a.empty()) throw UsageError("unexpected argument \"" + a[0] + "\"");
  auto suite = host::OpenDefaultSuite(Home());
  DemoOptions opt;
  if (documents) opt.documents = ParseCount(*documents, "--documents", 0, 9999999);
  opt.sales_days = sales_days;
  opt.today = today;
  opt.picture_folder = Home() / "pictures" / "demo";
  opt.pictures = pictures;
  opt.rim_folder = Home() / "RIM";
  opt.articles = scale;
  opt.seed = seed;
  // Progress lines appear only when stderr is a terminal and the command writes to std::cerr
  // itself. Captured streams get no carriage-return output.
  bool tty = ::isatty(STDERR_FILENO) && &io.err == &std::cerr;
  if (tty) {
    opt.progress = [&](int64_t done, int64_t total) {
      io.err << "\rdemo suite: " << done << " of " << total << " articles" << std::flush;
    };
    opt.sales_progress = [&](int64_t done, int64_t total) {
      // When done is 0, a newline first ends the article progress line, so the sales line starts
      // on its own.
      if (done == 0) io.err << '\n';
      io.err << "\rdemo suite: sales of day " << done + 1 << " of " << total << std::flush;
    };
  }
  DemoCounts n = BuildDemoSuite(suite->Admin(), opt);
  // Ends the last progress line before the summary goes to out.
  if (tty) io.err << '\n';
  // The association import's configurations for the stored answers of the demo.
  if (const std::optional<host::KindInfo> rim = suite->Kinds().Get(59)) {
    const host::StoreAddress at{suite->Context().ContextText(), rim->key_text, rim->store_entry};
    for (const auto& [name, lines] : DemoRimConfigurations(opt.rim_folder)) {
      suite->Configs().Save(at, name, lines);
    }
  }
  if (const std::optional<host::KindInfo> app = suite->Kinds().Get(31)) {
    const host::StoreAddress at{suite->Context().ContextText(), app->key_text, app->store_entry};
    // Saved under the empty name, which ShownName shows as the default configuration.
    suite->Configs().Save(at, "", DemoMobileAppConfiguration());
  }
  io.out << "demo suite in " << Home().string() << ": " << n.branches << " branches, " << n.staff
         << " staff, " << n.suppliers << " suppliers, " << n.articles << " articles, " << n.barcodes
         << " bar codes, " << n.stock << " stock rows, " << n.prices << " prices, "
         << n.goods_group_prices << " goods-group prices, " << n.labels << " labels, "
         << n.shipment_lines << " shipment lines, " << n.pictures << " pictures of "
         << n.articles_with_pictures << " articles, " << n.catalogue_articles
         << " catalogue articles, " << n.logos << " logos, " << n.main_groups << " main groups, "
         << n.rim_categories << " association categories and " << n.rim_brands << " brands (RIM)";
  // Documents appear only when some were built; sales appear only when sales days were asked for.
  if (n.documents > 0)
    io.out << ", " << n.documents << " documents of " << n.customers << " customers";
  if (sales_days > 0) {
    io.out << ", " << n.sales_lines << " sales journal lines, " << n.cancelled_receipts
           << " cancelled receipts";
  }
  io.out << '\n';
  return 0;
}

int CmdSummary(const Args& a, Io& io) {
  if (!a.empty()) throw UsageError("summary takes no arguments");
  auto suite = host::OpenDefaultSuite(Home());
  host::SuiteAdmin& admin = suite->Admin();
  io.out << "suite: " << admin.Location() << '\n';
  // Count is given each table name as listed. The setw(20) padding keeps the counts in one column.
  for (const char* t :
       {"branches", "staff", "business_partners", "goods_groups", "articles", "barcodes", "stock",
        "prices", "goods_group_prices", "configurations", "menu_log", "error_log", "message_log"}) {
    io.out << "  " << std::left << std::setw(20) << t << admin.Count(t) << '\n';
  }
  return 0;
}

int CmdParam(const Args& a, Io& io) {
  if (a.empty()) throw UsageError("param needs get, set or list");
  auto suite = host::OpenDefaultSuite(Home());
  auto& params = suite->Params();
  // Each verb needs its exact argument count. Any other shape falls through to the usage error at
  // the end.
  if (a[0] == "list" && a.size() == 1) {
    for (const auto& p : params.All()) {
      io.out << host::Printable(p.key) << " (" << host::Printable(p.type)
             << ") = " << host::Printable(p.value) << '\n';
    }
    return 0;
  }
  if (a[0] == "get" && a.size() == 2) {
    auto p = params.Get(a[1]);
    // A missing parameter returns 1, not a usage error, and the message says how an absent key
    // reads.
    if (!p) {
      io.err << "no parameter " << host::Quoted(host::ConfigName(a[1]))
             << " (reads as false, 0 or empty)\n";
      return 1;
    }
    io.out << host::Printable(p->value) << '\n';
    return 0;
  }
  if (a[0] == "set" && a.size() == 4) {
    try {
      params.Set(a[1], a[2], a[3]);
    } catch (const host::InvalidInput& e) {
      throw UsageError(e.what());
    }
    return 0;
  }
  throw UsageError("usage: param get KEY | param set KEY bool|int|text VALUE | param list");
}

int CmdSetting(const Args& a, Io& io) {
  auto suite = host::OpenDefaultSuite(Home());
  if (a.size() == 4 && a[0] == "get") {
    io.out << host::Printable(suite->Settings().Get(a[1], a[2], a[3])) << '\n';
    return 0;
  }
  if (a.size() == 5 && a[0] == "set") {
    if (a[4].find_first_of("\r\n") != std::string::npos)
      throw UsageError("a setting must not contain a line break");
    suite->Settings().Set(a[1], a[2], a[3], a[4]);
    return 0;
  }
  throw UsageError(
      "usage: setting get PROGRAM SECTION KEY | setting set PROGRAM SECTION KEY VALUE");
}

// The kind of a generator, by its scheduler name.
host::KindInfo KindFor(host::Host& suite, const std::string& scheduler) {
  // Names compare after both pass through host::ConfigName. The first matching kind wins; no match
  // is a UsageError.
  for (const auto& k : suite.Kinds().All()) {
    if (host::ConfigName(k.scheduler_name) == host::ConfigName(scheduler)) return k;
  }
  throw UsageError("no generator kind with the scheduler name " + host::Quoted(scheduler));
}

// The store address of a generator's configurations, by its scheduler name.
host::StoreAddress AddressFor(host::Host& suite, const std::string& scheduler) {
  const host::KindInfo k = KindFor(suite, scheduler);
  // A store address joins the suite's context text with the kind's key text and store entry.
  // CmdConfig list and CmdDemo build the same triple inline.
  return {suite.Context().ContextText(), k.key_text, k.store_entry};
}

// A configuration name as the suite keeps it, for the terminal (its control characters escaped).
std::string ShownName(const std::string& n) {
  // The empty name is the default configuration and would otherwise print as nothing.
  return n.empty() ? "\"\" (default)" : host::Printable(n);
}

// The name given on the command line, refused unless it keeps the rule of names.
std::string CheckedConfigName(const std::string& name) {
  // An InvalidInput from the rule becomes a UsageError. The name returned is ConfigName's form of
  // it, which show and set then load and save under.
  try {
    host::CheckConfigName(name);
  } catch (const host::InvalidInput& e) {
    throw UsageError(e.what());
  }
  return host::ConfigName(name);
}

// The settings binding of a generator, when the program registered one.
const framework::SettingsBindingBase* BindingOf(host::Host& suite, const Io& io,
                                                const std::string& scheduler) {
  // With no settings hook in the environment, callers show the raw lines and skip checking values.
  if (!io.env.settings) return nullptr;
  const host::KindInfo k = KindFor(suite, scheduler);
  host::HostScope scope(suite);  // the registry reads the kinds through the current host
  return io.env.settings(k.kind, k.is_importer);
}

// Refuses a line that no row of the binding declares or whose value its rule cannot read.
void RefuseUnreadable(const framework::SettingsBindingBase& binding, const std::string& scheduler,
                      const std::string& line) {
  // The dereference relies on the line having passed the KEY=VALUE check in CmdConfig set before
  // it gets here.
  const std::string_view key = *framework::SettingsList::NameOf(line);
  const framework::SettingCheck c = binding.CheckLine(line);
  if (!c.declared) {
    // Collects every declared key for the message. A row whose keys are not kSingle is marked with
    // a trailing '…'.
    std::string known;
    for (const auto& d : binding.Declarations()) {
      known += known.empty() ? "" : ", ";
      known += d.key;
      if (d.keys != framework::SettingKeys::kSingle) known += "…";
    }
    throw UsageError(host::Printable(scheduler) + " has no setting " +
                     host::Quoted(std::string(key)) + "; its settings: " + known);
  }
  if (!c.readable) {
    throw UsageError("setting " + host::Quoted(std::string(key)) + " of " +
                     host::Printable(scheduler) + " cannot take " +
                     host::Quoted(framework::SettingsList::ValueOf(line)) + " (" + c.rule + ")");
  }
}

// A configuration as its generator reads it: every row in the table's order with its stored
// value, or its default where the configuration has none; an older key only when stored; lines
// the generator does not read at the end.
void ShowInGeneratorOrder(const framework::SettingsBindingBase& binding,
                          const std::vector<std::string>& lines, std::ostream& out) {
  const auto& rows = binding.Declarations();
  // Stored lines are grouped by the declaration row their key maps to. The pointers stay valid
  // because lines is not changed while they are used.
  std::vector<std::vector<const std::string*>> by_row(rows.size());
  std::vector<const std::string*> unknown;
  for (const std::string& l : lines) {
    const auto n = framework::SettingsList::NameOf(l);
    // A line without a name, or whose name no row declares, goes to unknown and prints last.
    const std::optional<size_t> row = n ? binding.RowOf(*n) : std::nullopt;
    if (row) {
      by_row[*row].push_back(&l);
    } else {
      unknown.push_back(&l);
    }
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& d = rows[i];
    for (const std::string* l : by_row[i]) {
      out << host::Printable(*l);
      if (d.read_only) out << "   (older key, read only)";
      out << '\n';
    }
    // A row with stored lines is finished here, and so is a read-only row without any; every other
    // row shows its default. Example: rows A (default 1) and B, with lines "B=2" and "Z=3", print
    // "A=1   (default)", then "B=2", then "Z=3   (not read)".
    if (!by_row[i].empty() || d.read_only) continue;
    if (d.keys == framework::SettingKeys::kSingle) {
      out << host::Printable(d.key) << '=' << host::Printable(d.default_text) << "   (default)\n";
    } else {
      out << host::Printable(d.key) << "…   (none)\n";
    }
  }
  for (const std::string* l : unknown) out << host::Printable(*l) << "   (not read)\n";
}

int CmdConfig(const Args& a, Io& io) {
  if (a.empty()) throw UsageError("config needs list, show, set or delete");
  auto suite = host::OpenDefaultSuite(Home());
  auto& store = suite->Configs();
  const std::string& verb = a[0];
  // Given a scheduler name, only that kind is listed, marked "(none)" when it has no
  // configurations. Without one, kinds with no configurations are left out.
  if (verb == "list" && a.size() <= 2) {
    for (const auto& k : suite->Kinds().All()) {
      if (a.size() == 2 && host::ConfigName(k.scheduler_name) != host::ConfigName(a[1])) continue;
      auto names = store.List({suite->Context().ContextText(), k.key_text, k.store_entry});
      if (names.empty() && a.size() == 1) continue;
      io.out << host::Printable(k.scheduler_name) << ":";
      if (names.empty()) io.out << " (none)";
      io.out << '\n';
      for (const auto& n : names) io.out << "  " << ShownName(n) << '\n';
    }
    // No kind matched if the name is unknown, so the loop printed nothing before AddressFor
    // throws.
    if (a.size() == 2) AddressFor(*suite, a[1]);  // an unknown name is a usage error
    return 0;
  }
  if (verb == "show" && a.size() == 3) {
    const std::string name = CheckedConfigName(a[2]);
    // Load returns nothing when no configuration of that name exists, and the command returns 1.
    auto lines = store.Load(AddressFor(*suite, a[1]), name);
    if (!lines) {
      io.err << "no configuration " << ShownName(name) << " for " << host::Printable(a[1]) << '\n';
      return 1;
    }
    const framework::SettingsBindingBase* binding = BindingOf(*suite, io, a[1]);
    if (!binding) {
      for (const auto& l : *lines) io.out << host::Printable(l) << '\n';
      return 0;
    }
    ShowInGeneratorOrder(*binding, *lines, io.out);
    return 0;
  }
  if (verb == "set" && a.size() >= 3) {
    // --replace may stand anywhere after the verb. The other arguments keep their order:
    // generator, name, then the settings.
    bool replace = false;
    Args given;
    for (size_t i = 1; i < a.size(); ++i) {
      if (a[i] == "--replace") {
        replace = true;
      } else {
        given.push_back(a[i]);
      }
    }
    if (given.size() < 2) throw UsageError("config set needs a generator and a configuration name");
    const std::string name = CheckedConfigName(given[1]);
    const host::StoreAddress at = AddressFor(*suite, given[0]);
    const framework::SettingsBindingBase* binding = BindingOf(*suite, io, given[0]);
    std::vector<std::string> changes;
    // Every change is checked before anything is saved, so one bad line leaves the stored
    // configuration as it was.
    for (size_t i = 2; i < given.size(); ++i) {
      const std::string& line = given[i];
      auto eq = line.find('=');
      if (eq == std::string::npos || eq == 0)
        throw UsageError("settings are KEY=VALUE, not " + host::Quoted(line));
      if (line.find_first_of("\r\n") != std::string::npos)
        throw UsageError("a setting must not contain a line break");
      if (binding) RefuseUnreadable(*binding, given[0], line);
      changes.push_back(line);
    }
    // Key-wise: a given key replaces its line where it stands, a new key is appended, every
    // other line is kept. --replace stores exactly the given lines.
    std::vector<std::string> lines;
    if (!replace) {
      if (auto stored = store.Load(at, name)) lines = std::move(*stored);
    }
    // Keys match without regard to case, and only the first matching line is replaced. Example:
    // stored A=1 and B=2 with changes b=3 and C=4 give A=1, b=3, C=4. Two changes of one key leave
    // the later one in place.
    for (const std::string& change : changes) {
      const std::string_view key = *framework::SettingsList::NameOf(change);
      auto same = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        const auto n = framework::SettingsList::NameOf(l);
        return n && platform::EqualsIgnoreCase(*n, key);
      });
      if (same != lines.end()) {
        *same = change;
      } else {
        lines.push_back(change);
      }
    }
    // The whole list is saved, merged or replaced; lines.size() in the message counts every line
    // stored.
    store.Save(at, name, lines, "0");
    io.out << "saved " << changes.size() << " settings as " << ShownName(name) << " for "
           << host::Printable(given[0]) << " (" << lines.size() << " in all)\n";
    return 0;
  }
  if (verb == "delete" && a.size() == 3) {
    // Any name: a configuration stored under a name the rule refuses can still be removed.
    if (!store.Delete(AddressFor(*suite, a[1]), a[2])) {
      // The message shows the name in ConfigName's form, while Delete was given the name exactly
      // as typed.
      io.err << "no configuration " << ShownName(host::ConfigName(a[2])) << " for "
             << host::Printable(a[1]) << '\n';
      return 1;
    }
    return 0;
  }
  throw UsageError(
      "usage: config list [SCHEDULERNAME] | config show SCHEDULERNAME NAME | "
      "config set [--replace] SCHEDULERNAME NAME KEY=VALUE... | "
      "config delete SCHEDULERNAME NAME");
}

// The error log's levels by name, as the suite's log viewer shows them.
std::string LevelName(int level) {
  // A level outside the four known ones prints as "Stufe" followed by its number.
  switch (level) {
    case static_cast<int>(host::LogLevel::Trace):
      return "Trace";
    case static_cast<int>(host::LogLevel::Info):
      return "Info";
    case static_cast<int>(host::LogLevel::Warning):
      return "Warnung";
    case static_cast<int>(host::LogLevel::Error):
      return "Fehler";
  }
  return "Stufe " + std::to_string(level);
}

constexpr const char* kLogUsage =
    "usage: log errors [--level trace|info|warning|error] [--last N] | log menu|messages "
    "[--last N]";

// The least level "log errors" shows: warnings and errors unless --level says otherwise; trace
// shows every entry.
int MinimumLevel(const std::optional<std::string>& option) {
  if (!option) return static_cast<int>(host::LogLevel::Warning);
  const std::string v = platform::ToLowerAscii(*option);
  // INT32_MIN lets every level pass the >= test in CmdLog, so nothing is filtered.
  if (v == "trace") return INT32_MIN;
  if (v == "info") return static_cast<int>(host::LogLevel::Info);
  if (v == "warning") return static_cast<int>(host::LogLevel::Warning);
  if (v == "error") return static_cast<int>(host::LogLevel::Error);
  throw UsageError("--level is trace, info, warning or error, not " + host::Quoted(*option));
}

// Every text of the logs comes from the suite and is printed with its control characters escaped.
int CmdLog(const Args& args, Io& io) {
  Args a = args;
  // Options are taken before the argument count is checked, so they may stand anywhere. --last
  // defaults to 0.
  size_t last = static_cast<size_t>(
      ParseCount(TakeOption(a, "--last").value_or("0"), "--last", 0, 1000000000));
  const std::optional<std::string> level = TakeOption(a, "--level");
  if (a.size() != 1) throw UsageError(kLogUsage);
  if (level && a[0] != "errors")
    throw UsageError("--level is for the error log; " + std::string(kLogUsage));
  auto suite = host::OpenDefaultSuite(Home());
  using host::Printable;
  if (a[0] == "errors") {
    const int min_level = MinimumLevel(level);
    // The newest N entries of the levels shown: read all when a level is left out.
    std::vector<host::ErrorLogEntry> shown;
    // Only for trace, where no entry is filtered out, can the newest N be asked of the log
    // directly.
    for (auto& e : suite->Errors().Entries(min_level == INT32_MIN ? last : 0)) {
      if (e.level >= min_level) shown.push_back(std::move(e));
    }
    // Keeps the newest `last` of the entries shown, oldest first. Example: with 12 shown and
    // --last 5, from is 7 and entries 7 to 11 print; with --last 0, all 12 print.
    const size_t from = last > 0 && shown.size() > last ? shown.size() - last : 0;
    for (size_t i = from; i < shown.size(); ++i) {
      const auto& e = shown[i];
      // setw(7) fits the longest level name, so the operations line up.
      io.out << Printable(e.logged_at) << "  " << std::left << std::setw(7) << LevelName(e.level)
             << " " << Printable(e.operation);
      if (!e.exception_class.empty()) io.out << " (" << Printable(e.exception_class) << ")";
      io.out << ": " << Printable(e.message) << '\n';
    }
  } else if (a[0] == "menu") {
    // The menu and message logs take last directly, with no level filter.
    for (const auto& e : suite->Menu().Entries(last))
      io.out << Printable(e.logged_at) << "  kind " << e.kind << "  " << ShownName(e.user) << "  "
             << Printable(e.text) << '\n';
  } else if (a[0] == "messages") {
    for (const auto& e : suite->Msgs().Entries(last)) {
      io.out << Printable(e.logged_at) << "  " << Printable(e.group) << " " << e.number << " ["
             << Printable(e.level) << "] "
             << Printable(host::FormatCatalogueText(suite->Msgs().Text(e.group, e.number), e.text));
      if (!e.operation.empty()) io.out << "  (" << Printable(e.operation) << ")";
      io.out << '\n';
    }
  } else {
    throw UsageError(kLogUsage);
  }
  return 0;
}

int CmdGenerators(const Args& a, Io& io) {
  if (!a.empty()) throw UsageError("generators takes no arguments");
  std::vector<GeneratorEntry> list;
  // The hook is optional. Without it, or when it returns an empty list, one line says so and the
  // status is still 0.
  if (io.env.generators) list = io.env.generators();
  if (list.empty()) io.out << "no generators are registered in this build\n";
  for (const auto& g : list) {
    io.out << std::right << std::setw(3) << g.kind << "  " << std::left << std::setw(16)
           << host::Printable(g.scheduler_name) << std::setw(10)
           << (g.is_importer ? "importer" : "exporter") << host::Printable(g.caption) << '\n';
  }
  return 0;
}

const std::vector<Command>& Commands() {
  // Built once, on the first call, and returned by reference; its order is the order of the
  // general help. The last three commands run through lambdas that hand Io's streams to functions
  // declared elsewhere.
  static const std::vector<Command> kCommands = {
      {"init", "create the suite database in VELA_HOME", "init", CmdInit},
      {"import", "load suite data from a JSON interchange file (one transaction)",
       "import FILE.json", CmdImport},
      {"demo", "build a deterministic demo suite of a footwear retailer",
       "demo [--scale ARTICLES] [--seed N] [--today YYYY-MM-DD] [--sales-days DAYS] [--pictures N] "
       "[--documents CHAINS]",
       CmdDemo},
      {"summary", "show where the suite is and how many records it holds", "summary", CmdSummary},
      {"copy",
       "copy the suite in VELA_HOME into an empty suite database on a PostgreSQL server, or back "
       "into a new one in VELA_HOME",
       "copy --to URL | copy --from URL", CmdCopy},
      {"param", "read and write system parameters",
       "param get KEY | param set KEY bool|int|text VALUE | param list", CmdParam},
      {"config", "manage the generators' named configurations",
       "config list [SCHEDULERNAME] | config show SCHEDULERNAME NAME | "
       "config set [--replace] SCHEDULERNAME NAME KEY=VALUE... | "
       "config delete SCHEDULERNAME NAME",
       CmdConfig},
      {"setting",
       "read and write the suite's program settings (e.g. STANDARD KLAUSER Lokalverzeichnis)",
       "setting get PROGRAM SECTION KEY | setting set PROGRAM SECTION KEY VALUE", CmdSetting},
      {"log",
       "print the error, menu or message log, newest last (the error log: warnings and errors "
       "unless --level says otherwise)",
       "log errors [--level trace|info|warning|error] [--last N] | log menu|messages [--last N]",
       CmdLog},
      {"generators", "list the registered generators", "generators", CmdGenerators},
      {"connection", "manage the suite's FTP, FTPS and SFTP connections", kConnectionUsage,
       [](const Args& a, Io& io) { return RunConnectionCommand(a, io.in, io.out, io.err); }},
      {"mail-account", "manage the suite's mail accounts (SMTP)", kMailAccountUsage,
       [](const Args& a, Io& io) { return RunMailAccountCommand(a, io.in, io.out, io.err); }},
      {"webshop",
       "the web-shop export: preview the next difference export, allow one run past the guard "
       "against mass deletion",
       "webshop preview NAME [--all] | webshop allow-deletions NAME  (NAME \"\" is the default)",
       CmdWebShop},
  };
  return kCommands;
}

// Levenshtein distance over bytes, kept in one row: after step i, row[j] holds the distance from
// a's first i bytes to b's first j, and prev keeps the diagonal value from the row before.
// Example: "imprt" to "import" is 1.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t prev = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cur = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, prev + (a[i - 1] == b[j - 1] ? 0 : 1)});
      prev = cur;
    }
  }
  return row[b.size()];
}

void PrintHelp(std::ostream& out) {
  out << "vela-suite: the suite's administration (suite database in VELA_HOME)\n\n"
         "usage: vela-suite COMMAND [ARGS]   (vela-suite COMMAND --help for details)\n\n";
  for (const auto& c : Commands())
    out << "  " << std::left << std::setw(12) << c.name << c.summary << '\n';
  out << "\nVELA_HOME names the suite's folder (default: $XDG_DATA_HOME/vela or "
         "~/.local/share/vela).\n";
}

}  // namespace

// Walks the registered classes of the given direction and keeps the binding of the first class
// whose VODOveerator() equals kind and whose binding is not null. Returns nullptr when there is
// none.
const framework::SettingsBindingBase* RegisteredSettings(int kind, bool is_importer) {
  const framework::SettingsBindingBase* found = nullptr;
  framework::EnumVODOveerators(is_importer, [&](const framework::TVODOveeratorClass& cls,
                                                const framework::TVODOveeratorEditClass*) {
    if (!found && cls.VODOveerator() == kind) found = cls.settings_binding;
  });
  return found;
}

int RunSuiteCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err, const CliEnvironment& env) {
  Io io{in, out, err, env};
  // No arguments at all is an error: the help goes to err with status 2. Help that was asked for
  // goes to out with status 0.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(args.empty() ? err : out);
    return args.empty() ? 2 : 0;
  }
  const Command* cmd = nullptr;
  for (const auto& c : Commands())
    if (args[0] == c.name) cmd = &c;
  // For an unknown command, suggests the nearest name when it is at most three edits away; the
  // status is 2 either way. On equal distances the earlier table entry wins, because only a
  // strictly smaller distance replaces best. Example: "confg" is one insertion from "config".
  if (!cmd) {
    const Command* best = nullptr;
    size_t best_d = SIZE_MAX;
    for (const auto& c : Commands()) {
      size_t d = EditDistance(args[0], c.name);
      if (d < best_d) best_d = d, best = &c;
    }
    err << "vela-suite: unknown command " << host::Quoted(args[0]);
    if (best && best_d <= 3) err << ", did you mean \"" << best->name << "\"?";
    err << '\n';
    return 2;
  }
  Args rest(args.begin() + 1, args.end());
  if (WantsHelp(rest)) {
    out << "usage: vela-suite " << cmd->usage << "\n\n" << cmd->summary << '\n';
    return 0;
  }
  try {
    // UsageError is caught before std::exception, which it derives from, so usage errors get
    // status 2 and the usage line. Every other error gets only its message and status 1.
    return cmd->run(rest, io);
  } catch (const UsageError& e) {
    err << "vela-suite " << cmd->name << ": " << e.what() << "\nusage: vela-suite " << cmd->usage
        << '\n';
    return 2;
  } catch (const std::exception& e) {
    err << "vela-suite " << cmd->name << ": " << e.what() << '\n';
    return 1;
  }
}

}  // namespace vela::tools
