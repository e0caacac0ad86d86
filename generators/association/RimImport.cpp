/*
 * Imports categories or brands from an association's SOAP service into the suite. Dateien_Suchen
 * uses a local folder or downloads one answer, which is stripped of "soap:"/"diffgr:" name
 * prefixes by TPraefixFilter and stored through a safe file. Each .rim found is read row by row:
 * categories go into a TWGHierarchie tree, get numbers of two digits per level that avoid earlier
 * bookings, and are booked parent first in one bracket. Brands are booked inside a bracket
 * committed only after the whole file was read. A processed file is renamed to .ERL. FAbort, set
 * by a cancel, is checked between the steps.
 */
#include "generators/association/RimImport.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "framework/Guarded.h"
#include "host/Host.h"
#include "host/Names.h"
#include "host/SafeFile.h"
#include "platform/Application.h"
#include "platform/Text.h"

namespace vela::generators {

namespace fs = std::filesystem;
using framework::Guarded;
using host::LogLevel;

namespace {

constexpr const char* kDownloadText = "Download RIM-Daten";
constexpr const char* kUnbekannteImportart = "Unbekannte Importart!";
constexpr const char* kUmbenennenFehler = "Fehler beim Umbenennen der Datei.";
// Indexed by level minus one in Get_NewKennung.
constexpr const char* kZuViele[] = {
    "Zu viele Warengruppen auf erster Ebene. Bitte ORB kontaktieren.",
    "Zu viele Warengruppen auf zweiter Ebene. Bitte ORB kontaktieren.",
    "Zu viele Warengruppen auf dritter Ebene. Bitte ORB kontaktieren.",
};
// The goods groups are booked every this many rows, with a progress report.
constexpr int kGebuchtIntervall = 100;
// The bracket around the goods-group bookings of one file (the suite's brackets are per table;
// the goods groups have no number of their own in the suite's list, so the system table's 0).
constexpr int kWarengruppenTabelle = 0;

// The order must match the enumerators. ImportArtName and Kuerzel_2_TVELA_RIM_Importart index and
// cast by position, so an entry out of place maps codes to the wrong kind.
const std::vector<std::string>& ArtNamen() {
  static const std::vector<std::string> n = {"Kategorien", "Marken"};
  return n;
}
const std::vector<std::string>& ArtKuerzel() {
  static const std::vector<std::string> n = {"K", "M"};
  return n;
}
// Same positional rule as the kinds. AlleVerbaende lists the enumerators in this order too.
const std::vector<std::string>& VerbandNamen() {
  static const std::vector<std::string> n = {"ANWRSchuh", "ANWRGarantAustria", "ANWRGarantSwiss",
                                             "Garant",    "GarantSchweiz",     "Goldkrone",
                                             "REXOR",     "SPORT2000"};
  return n;
}

// An empty string is not a number here.
bool NurZiffern(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The settings rules of the two enumerations: the exact code, else the first value.
framework::SettingRule<TVELA_RIM_ImportArt> ImportArtRegel() {
  // The label "K/M" and three lambdas go to the rule: one turns the stored text into the member,
  // one turns the member into its code, and one tells whether a text is one of the codes.
  return {"K/M",
          [](std::optional<std::string_view> v, const TVELA_RIM_ImportArt&,
             TVELA_RIM_ImportArt& m) { m = Kuerzel_2_TVELA_RIM_Importart(v.value_or("")); },
          [](const TVELA_RIM_ImportArt& m) { return ImportArtKuerzel(m); },
          [](std::string_view v) {
            return std::find(ArtKuerzel().begin(), ArtKuerzel().end(), v) != ArtKuerzel().end();
          }};
}

framework::SettingRule<TORB_RIMVerband> VerbandRegel() {
  return {"association",
          [](std::optional<std::string_view> v, const TORB_RIMVerband&, TORB_RIMVerband& m) {
            m = String_2_TORB_RIMVerband(v.value_or(""));
          },
          [](const TORB_RIMVerband& m) { return VerbandName(m); },
          [](std::string_view v) {
            return std::find(VerbandNamen().begin(), VerbandNamen().end(), v) !=
                   VerbandNamen().end();
          }};
}

// Any of these characters ends an element or attribute name in the filter: whitespace, '/', '>',
// '=' and both quotes.
bool IstNameZeichen(char c) {
  return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/' && c != '>' && c != '=' &&
         c != '"' && c != '\'';
}

}  // namespace

// ---- enumerations ----

const std::string& ImportArtName(TVELA_RIM_ImportArt art) {
  // The art must be a valid enumerator; the cast is used directly as an index.
  return ArtNamen()[static_cast<size_t>(art)];
}
const std::string& ImportArtKuerzel(TVELA_RIM_ImportArt art) {
  return ArtKuerzel()[static_cast<size_t>(art)];
}
const std::string& VerbandName(TORB_RIMVerband verband) {
  return VerbandNamen()[static_cast<size_t>(verband)];
}
const std::vector<TORB_RIMVerband>& AlleVerbaende() {
  static const std::vector<TORB_RIMVerband> v = {
      TORB_RIMVerband::rimANWR,   TORB_RIMVerband::rimANWRGarantA, TORB_RIMVerband::rimANWRGarantCH,
      TORB_RIMVerband::rimGarant, TORB_RIMVerband::rimGarantCH,    TORB_RIMVerband::rimGoldkrone,
      TORB_RIMVerband::rimREXOR,  TORB_RIMVerband::rimSPORT2000};
  return v;
}

TVELA_RIM_ImportArt Kuerzel_2_TVELA_RIM_Importart(std::string_view code) {
  for (size_t i = 0; i < ArtKuerzel().size(); ++i) {
    if (ArtKuerzel()[i] == code) return static_cast<TVELA_RIM_ImportArt>(i);
  }
  return TVELA_RIM_ImportArt::riaKategorien;
}

TORB_RIMVerband String_2_TORB_RIMVerband(std::string_view name) {
  for (size_t i = 0; i < VerbandNamen().size(); ++i) {
    if (VerbandNamen()[i] == name) return static_cast<TORB_RIMVerband>(i);
  }
  return TORB_RIMVerband::rimANWR;
}

// ---- the prefix filter ----

void TPraefixFilter::EndName(std::string& out) {
  // Removes at most one "soap:" and then one "diffgr:": "soap:Body" becomes "Body" and "diffgr:id"
  // becomes "id", while other prefixes such as "xs:" stay. Closing tags get the same treatment,
  // because '/' is written before the name starts.
  std::string_view n = name_;
  if (n.starts_with("soap:")) n.remove_prefix(5);
  if (n.starts_with("diffgr:")) n.remove_prefix(7);
  out += n;
  name_.clear();
}

// A state machine whose state survives between calls, so a name split across two 64 KiB pieces is
// still stripped as a whole. Every character is copied to out except those of a name, which are
// held in name_ until a non-name character ends it.
void TPraefixFilter::Feed(std::string_view piece, std::string& out) {
  for (size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    switch (state_) {
      case State::kText:
        out += c;
        if (c == '<') {
          state_ = State::kOpen;
          opening_.clear();
        }
        break;
      case State::kOpen:
        // A '/' directly after '<' starts a closing tag. It is written, and the state stays kOpen
        // for the name that follows.
        if (c == '/' && opening_.empty()) {
          out += c;
        } else if (c == '!' || c == '?' || !opening_.empty()) {
          // "<!--", "<![CDATA[", "<?": kept as they are up to their end.
          out += c;
          opening_ += c;
          // opening_ collects '!' or '?' and what follows. "<?" is decided at once; "<!" needs one
          // more character: '-' for a comment, '[' for CDATA, anything else ends at '>'.
          if (opening_ == "?") {
            special_end_ = "?>";
          } else if (opening_ == "!-") {
            special_end_ = "-->";
          } else if (opening_ == "![") {
            special_end_ = "]]>";
          } else {
            // Only "!" so far, so the next character decides.
            if (opening_.size() < 2) break;
            special_end_ = ">";  // anything else after "<!" (refused by the parser anyway)
          }
          tail_.clear();
          state_ = State::kSpecial;
        } else {
          // Any other character starts an element name, held back until it ends.
          state_ = State::kName;
          name_ = c;
        }
        break;
      case State::kName:
        if (IstNameZeichen(c)) {
          name_ += c;
        } else {
          EndName(out);
          state_ = State::kTag;
          // Stepping back lets kTag handle the ending character, so a '>' or a space is still
          // written.
          --i;  // the character ends the name and belongs to the tag
        }
        break;
      case State::kTag:
        // Quoted attribute values are copied untouched, so a value such as "soap:x" keeps its
        // prefix.
        if (c == '"' || c == '\'') {
          out += c;
          quote_ = c;
          state_ = State::kValue;
        } else if (c == '>') {
          out += c;
          state_ = State::kText;
        } else if (IstNameZeichen(c)) {
          name_ = c;
          state_ = State::kName;
        } else {
          out += c;
        }
        break;
      case State::kValue:
        out += c;
        if (c == quote_) state_ = State::kTag;
        break;
      case State::kSpecial:
        out += c;
        tail_ += c;
        // tail_ keeps the last three characters, enough for the longest end marker, "-->" or
        // "]]>".
        if (tail_.size() > 3) tail_.erase(0, tail_.size() - 3);
        if (tail_.ends_with(special_end_)) state_ = State::kText;
        break;
    }
  }
}

void TPraefixFilter::Finish(std::string& out) {
  // An answer that ends inside a name would otherwise lose that name.
  if (state_ == State::kName) EndName(out);
  state_ = State::kText;
}

// ---- the tree ----

void TWGHierarchie::Clear() {
  // Leaves one default row as the root at index 0. shrink_to_fit releases the memory of a large
  // previous file.
  zeilen_.assign(1, Zeile{});
  zeilen_.shrink_to_fit();
  namen_.clear();
  namen_.shrink_to_fit();
  ids_.clear();
}

// Maps a category id to its row index; unknown ids give nullopt.
std::optional<uint32_t> TWGHierarchie::Suche(int32_t id) const {
  const auto it = ids_.find(id);
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

// Appends the row and links it as the parent's last child through letztes_kind without a search,
// so children keep file order. Its depth is the parent's plus one. All names share namen_ and are
// addressed by offset and length.
uint32_t TWGHierarchie::Hinzu(uint32_t parent, const Zeile& zeile, std::string_view bezeichnung) {
  const auto i = static_cast<uint32_t>(zeilen_.size());
  Zeile z = zeile;
  z.tiefe = zeilen_[parent].tiefe + 1;
  z.name_at = static_cast<uint32_t>(namen_.size());
  z.name_len = static_cast<uint32_t>(bezeichnung.size());
  z.erstes_kind = z.letztes_kind = z.naechste = kKeine;
  namen_ += bezeichnung;
  // emplace keeps the first index for an id; Zeile_Warengruppe_Verarbeiten refuses duplicates
  // before calling this.
  ids_.emplace(z.id, i);
  zeilen_.push_back(z);
  // The parent reference is taken only after push_back, because push_back may reallocate zeilen_
  // and invalidate an earlier reference.
  Zeile& p = zeilen_[parent];
  if (p.letztes_kind == kKeine) {
    p.erstes_kind = i;
  } else {
    zeilen_[p.letztes_kind].naechste = i;
  }
  p.letztes_kind = i;
  return i;
}

std::string TWGHierarchie::Kennung(uint32_t i) const {
  const Zeile& z = zeilen_[i];
  // A negative kennung means none and gives an empty string. Otherwise the width argument is 2 ×
  // tiefe, for example 4 for 506 at depth 2.
  return z.kennung < 0 ? std::string() : platform::FormatInt(z.kennung, 2 * z.tiefe);
}

// ---- class ----

const framework::TVODOveeratorClass& TRIMImport::Class() {
  // Kind 59. The settings binding connects the configuration rows declared in Einstellungen to the
  // members.
  static const framework::TVODOveeratorClass cls{
      .name = "TRIMImport",
      .create = [] { return std::make_unique<TRIMImport>(Class()); },
      .kind = 59,
      // 1010 to 1012 are export errors: without them enabled the check's failures went nowhere.
      .export_errors_enabled = true,
      .settings_binding = &Einstellungen(),
  };
  return cls;
}

TRIMImport::TRIMImport(const framework::TVODOveeratorClass& cls) : TVODOveerator(cls) {}

TRIMImport::~TRIMImport() = default;

const framework::SettingsBinding<TRIMImport>& TRIMImport::Einstellungen() {
  using namespace framework::settings;
  using G = TRIMImport;
  // Built once. Each Row pairs a configuration key with a member, a rule and a default value.
  static const auto b =
      framework::SettingsBinding<G>()
          .Row("LOKVERZEICHNIS", &G::FLokVerzeichnis, Text(), std::string())
          .Row("FTPZWISCHEN", &G::FDownloadVerz, Text(), std::string())
          .Row("RIMDATENLOKAL", &G::FRIMLokal, IsJ(), false)
          .Row("IMPORTART", &G::FImportArt, ImportArtRegel(), TVELA_RIM_ImportArt::riaKategorien)
          .Row("VERBAND", &G::FRIMVerband, VerbandRegel(), TORB_RIMVerband::rimANWR)
          .Row("HAUPTGRUPPE", &G::FHauptgruppe, Text(), std::string());
  return b;
}

void TRIMImport::Config2Properties() {
  Guarded("TRIMImport.Config2Properties", [&] { Einstellungen().Read(*this, strConfig); });
}

void TRIMImport::Properties2Config() {
  Guarded("TRIMImport.Properties2Config", [&] { Einstellungen().Write(*this, strConfig); });
}

// The base load fills strConfig first, then the members are read from it. Saving runs the other
// way round, so the base stores the current members.
void TRIMImport::Config_Load(std::string_view config_name) {
  TVODOveerator::Config_Load(config_name);
  Config2Properties();
}

void TRIMImport::Config_Save(std::string_view config_name) {
  Properties2Config();
  TVODOveerator::Config_Save(config_name);
}

void TRIMImport::Config_Load_Dialog() {
  TVODOveerator::Config_Load_Dialog();
  Config2Properties();
}

void TRIMImport::Config_Save_Dialog() {
  Properties2Config();
  TVODOveerator::Config_Save_Dialog();
}

void TRIMImport::Resources_Create() {
  TVODOveerator::Resources_Create();
  Guarded("TRIMImport.Resources_Create", [&] {
    // Each set-up starts with an empty file list and a new XML reader, and resets the kind to
    // Kategorien.
    FRIMFiles.clear();
    FXMLReader = std::make_unique<TORB_XML_Reader>();
    FImportArt = TVELA_RIM_ImportArt::riaKategorien;
  });
}

void TRIMImport::Resources_Destroy() {
  Guarded("TRIMImport.Resources_Destroy", [&] {
    FXMLReader.reset();
    FWGHierarchie.reset();
    FRIMFiles.clear();
  });
  TVODOveerator::Resources_Destroy();
}

host::Tables& TRIMImport::FWGSMani() {
  return host::Current().Data();
}

TWGHierarchie& TRIMImport::WGHierarchie_GoC() {
  // Created on first use and kept, so later calls work on the same tree.
  if (!FWGHierarchie) FWGHierarchie = std::make_unique<TWGHierarchie>();
  return *FWGHierarchie;
}

void TRIMImport::Melde(std::string_view operation, std::string_view text, LogLevel level) {
  host::Current().Errors().Add(level, operation, "", text);
}

// ---- check and start ----

int TRIMImport::Pruefe(std::string* text) const {
  // Returns 0 when the folder is usable. Otherwise it returns 1010 for a blank or missing local
  // folder (local mode only), 1011 for a blank download folder, or 1012 when the download folder
  // is no directory. ec keeps is_directory from throwing, so an unreadable path counts as no
  // directory.
  auto fehler = [&](int n, const char* t) {
    if (text) *text = t;
    return n;
  };
  std::error_code ec;
  if (FRIMLokal) {
    if (platform::Trim(FLokVerzeichnis).empty() || !fs::is_directory(FLokVerzeichnis, ec)) {
      return fehler(1010, "Lokales Verzeichnis ungültig");
    }
    return 0;
  }
  if (platform::Trim(FDownloadVerz).empty()) return fehler(1011, "Download-Verzeichnis leer");
  if (!fs::is_directory(FDownloadVerz, ec)) return fehler(1012, "Download-Verzeichnis ungültig");
  return 0;
}

bool TRIMImport::TestData() {
  return Guarded(
      "TRIMImport.TestData",
      [&] {
        std::string text;
        const int n = Pruefe(&text);
        if (n == 0) return true;
        // The error is booked as an export error and committed, then logged with the checked
        // folder quoted. The result false keeps the run from downloading.
        BookmarkExportError(VODOveerator(), "VODOVE", n, text, true);
        CommitExportErrors(false);
        Melde("TRIMImport.TestData",
              std::to_string(n) + " " + text + ": " +
                  host::Quoted(FRIMLokal ? FLokVerzeichnis : FDownloadVerz, 1024),
              LogLevel::Error);
        return false;
      },
      false);
}

void TRIMImport::Verarbeiten_Start() {
  TVODOveerator::Verarbeiten_Start();
  // The check's result is kept in FStartFehler; Verarbeiten returns at once when it is set.
  FRIMFiles.clear();
  // The check comes before the download: a blank or missing folder must not lead to a call
  // whose answer would be stored in the working folder.
  FStartFehler = !TestData();
}

// The download and the search for files run at the start of the processing, once the run's
// progress display is in place, so that a cancel (or the suite's stop request) reaches a call
// that waits for the service.
bool TRIMImport::Dateien_Suchen() {
  return Guarded(
      "TRIMImport.Dateien_Suchen",
      [&] {
        // In local mode nothing is downloaded and the .rim files are read from the local folder.
        if (FRIMLokal) {
          FVerarbVerzeichnis = FLokVerzeichnis;
        } else {
          if (!Verarbeiten_Download()) return false;
          FVerarbVerzeichnis = FDownloadVerz;
        }
        FFileCount = 0;
        std::vector<fs::path> found =
            host::Current().FileSys().Search(FVerarbVerzeichnis, {"*.rim"});
        for (const fs::path& f : found) FRIMFiles.push_back(f.filename().string());
        // Sorted case-insensitively on ASCII. stable_sort keeps "a.rim" and "A.rim" in the order
        // the search gave them.
        std::stable_sort(FRIMFiles.begin(), FRIMFiles.end(), [](const auto& a, const auto& b) {
          return platform::ToLowerAscii(a) < platform::ToLowerAscii(b);
        });
        // Reports each name once as progress; FFileCount ends as the number of files found.
        for (const std::string& name : FRIMFiles) {
          FCurrentFile = name;
          ++FFileCount;
          DoProgress();
        }
        return true;
      },
      false);
}

// ---- download ----

bool TRIMImport::Verarbeiten_Download() {
  // The counters are reset so the progress display shows only the download text.
  FFileSetCount = 0;
  FCurrentFile = kDownloadText;
  FFileCount = 0;
  FCurFileCount = 0;
  FSetCount = 0;
  DoProgress();
  return Guarded(
      "TRIMImport.Verarbeiten_Download",
      [&] {
        const RimDienst dienst = LeseRimDienst();
        // The association's number comes from the code list rim_association by name, for example
        // ANWRSchuh to 4711 in the tests. Without one, the throw comes before any call.
        const std::optional<int64_t> nummer =
            FWGSMani().CodeOfName("rim_association", VerbandName(FRIMVerband));
        if (!nummer) {
          throw std::invalid_argument("Keine Verbandsnummer für " +
                                      host::Quoted(VerbandName(FRIMVerband)) +
                                      " (Codeliste rim_association)");
        }
        platform::SoapTransport rio;
        FSpeicherFehler.reset();
        // The transport hands the answer to HTTPRioAfterExecute, which writes the download file.
        rio.OnAfterExecute = [this](const std::string& method, platform::SoapAnswer& answer) {
          HTTPRioAfterExecute(method, answer);
        };
        // Called while the call waits. Returning false asks the transport to stop, which arrives
        // below as a SoapError of kind kCancelled.
        rio.OnProgress = [this] {
          DoProgress();
          return !FAbort;
        };
        std::unique_ptr<WebServicesSoap> ws =
            CreateWebServicesProxy(false, dienst.ServiceAddress(), &rio, dienst);
        ++FCurFileCount;
        FCurrentFile = ImportArtName(FImportArt) + VerbandName(FRIMVerband) + ".rim";
        DoProgress();
        // The association number goes as decimal text, and every image size as 200.
        const std::string ass = std::to_string(*nummer);
        try {
          if (FImportArt == TVELA_RIM_ImportArt::riaMarken) {
            ws->GetBrands(ass, 200, 200);
          } else {
            ws->GetCategories(ass, 200, 200, 200, 200);
          }
        } catch (const platform::SoapError& e) {
          // A cancel sets FAbort so Verarbeiten stops, and is logged only as information. Any
          // other SoapError is rethrown out of the lambda to Guarded under this operation's name.
          if (e.kind() == platform::SoapError::Kind::kCancelled) {
            FAbort = true;
            Melde("TRIMImport.Verarbeiten_Download", "Der Abruf wurde abgebrochen.",
                  LogLevel::Info);
            return false;
          }
          throw;
        }
        return true;
      },
      false);
}

// Streams the answer in 64 KiB pieces through the prefix filter into a SafeFile named
// <Art>_<Verband>.rim in the download folder, for example Kategorien_ANWRSchuh.rim. An exception
// before Commit leaves an older file of that name as it was.
void TRIMImport::HTTPRioAfterExecute(const std::string& method, platform::SoapAnswer& answer) {
  (void)method;
  const fs::path ziel = fs::path(FDownloadVerz) /
                        (ImportArtName(FImportArt) + "_" + VerbandName(FRIMVerband) + ".rim");
  host::SafeFile out(host::CurrentFiles(), ziel);
  TPraefixFilter filter;
  std::string buffer;
  char piece[64 * 1024];
  // Rewound so the answer is read from its start.
  answer.Rewind();
  for (size_t n; (n = answer.Read(piece, sizeof piece)) > 0;) {
    buffer.clear();
    filter.Feed(std::string_view(piece, n), buffer);
    out.Write(buffer);
  }
  buffer.clear();
  // Finish writes a name cut off at the end of the answer.
  filter.Finish(buffer);
  out.Write(buffer);
  out.Commit();
}

// ---- processing ----

void TRIMImport::Verarbeiten() {
  // Each file is read and booked, then renamed to .ERL only if that succeeded and no cancel came.
  // The counters advance even for a file that failed.
  Guarded("TRIMImport.Verarbeiten", [&] {
    if (FStartFehler || !Dateien_Suchen()) return;
    for (const std::string& name : FRIMFiles) {
      if (FAbort) break;
      const fs::path file = FVerarbVerzeichnis / name;
      if (Datei_Einlesen(file) && !FAbort) Datei_Auf_ERL_Setzen(file);
      ++FCurFileCount;
      FCurrentFile = name;
      FFileSetCount = 0;
      DoProgress();
    }
    DoProgress();
    platform::ProcessMessages(0);
  });
}

void TRIMImport::Datei_Auf_ERL_Setzen(const fs::path& file) {
  Guarded("TRIMImport.Datei_Auf_ERL_Setzen", [&] {
    // The same stem in the processing folder with the extension .ERL.
    const fs::path neu = FVerarbVerzeichnis / (file.stem().string() + ".ERL");
    if (host::Current().FileSys().Exists(neu)) {
      Melde("TRIMImport.Datei_Auf_ERL_Setzen",
            host::Quoted(neu.string(), 1024) + " besteht schon; " +
                host::Quoted(file.string(), 1024) +
                " bleibt und wird beim nächsten Lauf wieder eingelesen.",
            LogLevel::Warning);
      return;
    }
    // An ".ERL" is never replaced, also not one that appeared since the look above.
    if (const int err = host::Current().FileSys().RenameNoReplace(file, neu); err != 0) {
      // EEXIST means an .ERL appeared between the check and the rename; the .rim is kept, and
      // nothing is logged.
      if (err == EEXIST) return;
      host::Current().Msgs().Show("STANDARD", 991, kUmbenennenFehler, "Datei_Auf_ERL_Setzen");
      Melde("TRIMImport.Datei_Auf_ERL_Setzen",
            host::Quoted(file.string(), 1024) + ": " + std::strerror(err), LogLevel::Warning);
      return;
    }
    // Only reached after a successful rename.
    host::Current().FileSys().SyncFolder(FVerarbVerzeichnis);
  });
}

bool TRIMImport::Datei_Einlesen(const fs::path& file) {
  return Guarded(
      "TRIMImport.Datei_Einlesen",
      [&] {
        switch (FImportArt) {
          case TVELA_RIM_ImportArt::riaKategorien: {
            if (!Warengruppen_VRList_Einlesen(file)) return false;
            if (FAbort) return false;
            // Reset so the booking's progress counts only its own rows.
            FFileSetCount = 0;
            return Warengruppen_Daten_Buchen();
          }
          case TVELA_RIM_ImportArt::riaMarken:
            return Marken_RIM_Importieren(file);
        }
        host::Current().Msgs().Show("STANDARD", 991, kUnbekannteImportart,
                                    "TRIMImport.Datei_Einlesen");
        return false;
      },
      false);
}

// Every reader overload points the reader's stop callback at FAbort, so a cancel stops the
// reading. The overloads that take a callback deliver rows one at a time.
bool TRIMImport::ReadCategories(const fs::path& file, TORB_RIMCategories& categories) {
  if (!FXMLReader) FXMLReader = std::make_unique<TORB_XML_Reader>();
  FXMLReader->OnStop = [this] { return FAbort; };
  return generators::ReadCategories(*FXMLReader, file, categories);
}

bool TRIMImport::ReadBrands(const fs::path& file, TORB_RIMBrands& brands) {
  if (!FXMLReader) FXMLReader = std::make_unique<TORB_XML_Reader>();
  FXMLReader->OnStop = [this] { return FAbort; };
  return generators::ReadBrands(*FXMLReader, file, brands);
}

bool TRIMImport::ReadCategories(const fs::path& file, const CategoryFn& row) {
  if (!FXMLReader) FXMLReader = std::make_unique<TORB_XML_Reader>();
  FXMLReader->OnStop = [this] { return FAbort; };
  return generators::ReadCategories(*FXMLReader, file, row);
}

bool TRIMImport::ReadBrands(const fs::path& file, const BrandFn& row) {
  if (!FXMLReader) FXMLReader = std::make_unique<TORB_XML_Reader>();
  FXMLReader->OnStop = [this] { return FAbort; };
  return generators::ReadBrands(*FXMLReader, file, row);
}

// ---- categories ----

void TRIMImport::Warengruppenschluessel_RIM_Buchen() {
  host::GoodsGroupSystem s;
  s.key = kSystem;
  s.name = kSystemName;
  // Two digits per level over three levels, matching the Kennung widths of 2, 4 and 6.
  s.pattern = "112233";
  // "A", "N", then "J", "J", "J", "N", "N": the system's record flags as the suite keeps them.
  FWGSMani().PostGoodsGroupSystem(s, "ANJJJNN");
}

bool TRIMImport::Warengruppen_VRList_Einlesen(const fs::path& file) {
  TWGHierarchie& baum = WGHierarchie_GoC();
  baum.Clear();
  // Shown as progress text, like the name of the download file.
  FCurrentFile = ImportArtName(FImportArt) + "_" + VerbandName(FRIMVerband) + ".rim";
  ++FFileCount;
  DoProgress();
  // Each row goes into the tree as soon as it is read: the tree keeps what the numbering needs,
  // nothing else of the answer is held.
  int32_t zeilen = 0;
  try {
    // Zeile_Warengruppe_Verarbeiten runs for each row as it arrives, so a row's parent must come
    // earlier in the file.
    if (!ReadCategories(file, [&](TORB_RIMCategory& c) {
          Zeile_Warengruppe_Verarbeiten(c.level, c.catID, c.catNameDE, c.ParentID);
          ++zeilen;
        })) {
      // A false result from the reader means the file is no GetCategories answer.
      Melde("TRIMImport.Warengruppen_VRList_Einlesen",
            host::Quoted(file.string(), 1024) +
                " ist keine Antwort auf GetCategories; die Datei bleibt unverarbeitet.",
            LogLevel::Error);
      return false;
    }
  } catch (const platform::xml::XmlStopped&) {
    // XmlStopped is the reader stopping on FAbort, so no error is logged.
    return false;
  } catch (const platform::xml::XmlError& e) {
    Melde("TRIMImport.Warengruppen_VRList_Einlesen",
          std::string(e.what()) + "; die Datei bleibt unverarbeitet.", LogLevel::Error);
    return false;
  }
  if (!FAbort) {
    DoProgress();
    FFileSetCount = zeilen - 1;
    platform::ProcessMessages(0);
  }
  return true;
}

void TRIMImport::Zeile_Warengruppe_Verarbeiten(int32_t level, int32_t catID,
                                               const std::string& catNameDE, int32_t ParentID) {
  constexpr std::string_view op = "TRIMImport.Zeile_Warengruppe_Verarbeiten";
  // The text of a warning, made only when one is given.
  auto was = [&] {
    return "Kategorie " + std::to_string(catID) + " (catParentID " + std::to_string(ParentID) +
           ", " + host::Quoted(catNameDE) + ")";
  };
  // A row without a number and a repeated id are skipped with a warning. A parent of -1 makes the
  // row top level; any other parent must already be in the tree.
  if (catID == -1) {
    Melde(op, was() + " hat keine Nummer und wird nicht gebucht.", LogLevel::Warning);
    return;
  }
  if (WGHierarchie_GoC().Suche(catID)) {
    Melde(op, was() + " kommt mehrfach vor; die erste Zeile gilt.", LogLevel::Warning);
    return;
  }
  TWGHierarchie::Zeile z;
  z.level = level;
  z.id = catID;
  z.parent_id = ParentID;
  if (ParentID == -1) {
    Zeile_Hinzu(z, catNameDE);
  } else if (!Zeile_Suchen_Einfuegen(z, catNameDE)) {
    Melde(op,
          was() +
              ": die übergeordnete Kategorie ist unbekannt oder kommt erst später; "
              "die Kategorie wird nicht gebucht.",
          LogLevel::Warning);
  }
}

void TRIMImport::Zeile_Hinzu(const TWGHierarchie::Zeile& zeile, std::string_view bezeichnung) {
  WGHierarchie_GoC().Hinzu(TWGHierarchie::kRoot, zeile, bezeichnung);
}

bool TRIMImport::Zeile_Suchen_Einfuegen(const TWGHierarchie::Zeile& zeile,
                                        std::string_view bezeichnung) {
  TWGHierarchie& baum = WGHierarchie_GoC();
  const std::optional<uint32_t> parent = baum.Suche(zeile.parent_id);
  if (!parent) return false;
  // A parent at depth 3 would make this row level 4, deeper than the three levels Get_NewKennung
  // numbers.
  if (baum[*parent].tiefe >= 3) {
    Melde("TRIMImport.Zeile_Warengruppe_Verarbeiten",
          "Kategorie " + std::to_string(zeile.id) + " (catParentID " +
              std::to_string(zeile.parent_id) + ", " + host::Quoted(bezeichnung) +
              ") liegt unter der dritten Ebene und wird nicht gebucht.",
          LogLevel::Warning);
    // Kept in the tree (never booked), so that its own children are named the same way.
    TWGHierarchie::Zeile tief = zeile;
    tief.verworfen = true;
    baum.Hinzu(*parent, tief, bezeichnung);
    return true;
  }
  baum.Hinzu(*parent, zeile, bezeichnung);
  return true;
}

namespace {

// The key of the booked numbers of a level under a parent Kennung (0 on level 1).
int64_t GebuchtSchluessel(int level, int64_t parent) {
  // Level 2 under parent 5 gives 2000005; level 1 always uses parent 0 and gives 1000000. Parents
  // up to 9999 keep the keys of different levels apart.
  return int64_t{level} * 1000000 + parent;
}

}  // namespace

void TRIMImport::Warengruppen_VRList_AusDB_Anreichern() {
  TWGHierarchie& baum = WGHierarchie_GoC();
  // Starts at 1, skipping the root row at index 0.
  for (uint32_t i = 1; i <= baum.Size(); ++i) Zeile_Anreichern(i);
  // The numbers booked in the system so far: none is ever given again.
  FGebuchtMax.clear();
  auto rd = FWGNMani().GoodsGroups();
  rd->Open();
  rd->SetRange({std::string(kSystem)}, {std::string(kSystem)});
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    const std::string& n = rd->Current().number;
    // Only all-digit numbers of 2, 4 or 6 characters count. Length/2 gives the level and value/100
    // the parent: "0506" gives level 2, value 506, parent 5, key 2000005.
    if (!NurZiffern(n) || (n.size() != 2 && n.size() != 4 && n.size() != 6)) continue;
    const int level = static_cast<int>(n.size() / 2);
    const auto value = static_cast<int32_t>(std::stol(n));
    auto [it, neu] = FGebuchtMax.emplace(GebuchtSchluessel(level, value / 100), value);
    // For a key already present, only the highest value is kept.
    if (!neu) it->second = std::max(it->second, value);
  }
  rd->Close();
}

void TRIMImport::Zeile_Anreichern(uint32_t zeile) {
  TWGHierarchie::Zeile& z = WGHierarchie_GoC()[zeile];
  // Rows kept only for naming get no number.
  if (z.verworfen) return;
  char nummer[16];
  // 16 characters hold any int32 in decimal.
  const auto ende = std::to_chars(nummer, nummer + sizeof nummer, z.id).ptr;
  const std::optional<std::string> key = GPNummern_GoC().LookupExternalNumber(
      host::kExternalCategory, std::string_view(nummer, static_cast<size_t>(ende - nummer)));
  // Only a Kennung of the row's length can still fit it (its digits kept as their number).
  if (!key || key->size() != static_cast<size_t>(2 * z.tiefe) || !NurZiffern(*key)) return;
  // The mapped number is taken only if it still exists as a goods group of this system.
  if (FWGNMani().GoodsGroupExists(kSystem, *key)) z.kennung = static_cast<int32_t>(std::stol(*key));
}

void TRIMImport::Hierarchie_Kennungen_Vergeben_Leere_Zeilen() {
  Werte_Anreichern(TWGHierarchie::kRoot, 1);
}

// The first pass drops stored Kennungen that no longer fit. The second pass gives new ones where
// needed and recurses down to level 3.
void TRIMImport::Werte_Anreichern(uint32_t parent, int level) {
  TWGHierarchie& baum = WGHierarchie_GoC();
  const int32_t p = parent == TWGHierarchie::kRoot ? 0 : baum[parent].kennung;
  // A stored Kennung stays only where it still fits: the level's length (Zeile_Anreichern), the
  // parent's digits first, and not taken by another row of this file. Rows that share a Kennung
  // share their parent's, so they are siblings and differ in the last two digits only.
  bool vergeben[100] = {};
  for (uint32_t k = baum[parent].erstes_kind; k != TWGHierarchie::kKeine; k = baum[k].naechste) {
    TWGHierarchie::Zeile& z = baum[k];
    if (z.kennung < 0) continue;
    // kennung % 100 is the last two digits, for example 6 for 0506. A second row with the same
    // ending loses its Kennung.
    if (z.verworfen || (level > 1 && z.kennung / 100 != p) || vergeben[z.kennung % 100]) {
      z.kennung = -1;
    } else {
      vergeben[z.kennung % 100] = true;
    }
  }
  for (uint32_t k = baum[parent].erstes_kind; k != TWGHierarchie::kKeine; k = baum[k].naechste) {
    if (baum[k].verworfen) continue;
    if (baum[k].kennung < 0) {
      const std::optional<int32_t> neu = Get_NewKennung(parent, level, p);
      if (!neu) {
        // A row marked here is skipped together with its subtree: no recursion follows, and the
        // booking walk pushes children only after the verworfen check.
        baum[k].verworfen = true;
        Melde("TRIMImport.Werte_Anreichern",
              "Kategorie " + std::to_string(baum[k].id) + " " + host::Quoted(baum.Bezeichnung(k)) +
                  " bekommt keine Kennung und wird mit ihren Unterkategorien nicht gebucht.",
              LogLevel::Error);
        continue;
      }
      // Above every Kennung of its siblings: never one taken.
      baum[k].kennung = *neu;
    }
    if (level < 3) Werte_Anreichern(k, level + 1);
  }
}

std::optional<int32_t> TRIMImport::Get_NewKennung(uint32_t parent, int level, int32_t p) {
  TWGHierarchie& baum = WGHierarchie_GoC();
  // m starts at p × 100, so the first child of 05 gets 501. It then rises to the highest Kennung
  // among the siblings and the highest booked under the same parent, and the result is m + 1. For
  // example, sibling 503 and booked 507 give 508.
  int64_t m = 0;
  if (level > 1) m = int64_t{p} * 100;
  for (uint32_t k = baum[parent].erstes_kind; k != TWGHierarchie::kKeine; k = baum[k].naechste) {
    // Siblings without a Kennung (-1) never lower m.
    m = std::max<int64_t>(m, baum[k].kennung);
  }
  const auto booked = FGebuchtMax.find(GebuchtSchluessel(level, level > 1 ? p : 0));
  if (booked != FGebuchtMax.end()) m = std::max<int64_t>(m, booked->second);

  // The highest number of each level: 99, 9999, 999999.
  const int64_t grenze = level == 1 ? 99 : level == 2 ? 9999 : 999999;
  const char* const ids[] = {"Get_NewKennung.1", "Get_NewKennung.2", "Get_NewKennung.4"};
  const char* const praefix_ids[] = {"", "Get_NewKennung.3", "Get_NewKennung.5"};
  const size_t l = static_cast<size_t>(level - 1);
  // At the limit, such as level 1 with 99 taken, the level is full and the row gets no Kennung.
  if (m >= grenze) {
    host::Current().Msgs().Show("STANDARD", 991, kZuViele[l], ids[l]);
    return std::nullopt;
  }
  const auto neu = static_cast<int32_t>(m + 1);
  // The next number would leave the parent's digits ("0600" under "05").
  if (level > 1 && neu / 100 != p) {
    host::Current().Msgs().Show("STANDARD", 991, kZuViele[l], praefix_ids[l]);
    return std::nullopt;
  }
  return neu;
}

// Accepts a main-group key or, failing that, the first main group with that name; a key match wins
// over an earlier name match. Empty means no main group. An unknown one throws before the bracket
// of the booking opens.
std::string TRIMImport::HauptgruppenSchluessel() {
  if (FHauptgruppe.empty()) return {};
  auto rd = host::Current().Data().MainGroups();
  rd->Open();
  std::optional<std::string> by_name;
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    if (rd->Current().key == FHauptgruppe) return FHauptgruppe;
    if (!by_name && rd->Current().name == FHauptgruppe) by_name = rd->Current().key;
  }
  if (by_name) return *by_name;
  throw std::invalid_argument("Die Hauptgruppe " + host::Quoted(FHauptgruppe) +
                              " gibt es in der Suite nicht.");
}

bool TRIMImport::Warengruppen_Daten_Buchen() {
  return Guarded(
      "TRIMImport.Warengruppen_Daten_Buchen",
      [&] {
        const std::string hauptgruppe = HauptgruppenSchluessel();
        // The whole file in one transaction: a cancel or a failure leaves the suite as it was.
        auto klammer = FWGNMani().OpenBracket(kWarengruppenTabelle);
        // The system is posted first. The stored and booked numbers are read next, and only then
        // are the missing Kennungen given, so new ones avoid both.
        Warengruppenschluessel_RIM_Buchen();
        Warengruppen_VRList_AusDB_Anreichern();
        Hierarchie_Kennungen_Vergeben_Leere_Zeilen();
        FFileSetCount = 0;
        TWGHierarchie& baum = WGHierarchie_GoC();
        FSeitGebucht = 0;
        // Parents before their children.
        // Parents before their children, in the order of the file: the stack holds the next row
        // to visit, its siblings below its children.
        std::vector<uint32_t> stapel;
        if (baum[TWGHierarchie::kRoot].erstes_kind != TWGHierarchie::kKeine) {
          stapel.push_back(baum[TWGHierarchie::kRoot].erstes_kind);
        }
        host::GoodsGroup& g = FGruppe;
        g.system_key = kSystem;
        g.main_group = hauptgruppe;
        g.hierarchy_text.clear();
        // Preorder walk. Each row pushes its next sibling, then its first child on top, so a
        // child's subtree is finished before the sibling comes.
        while (!stapel.empty() && !FAbort) {
          const uint32_t i = stapel.back();
          stapel.pop_back();
          const TWGHierarchie::Zeile& z = baum[i];
          if (z.naechste != TWGHierarchie::kKeine) stapel.push_back(z.naechste);
          // A skipped row never pushes its first child, so its whole subtree is left out.
          if (z.verworfen || z.kennung < 0) continue;
          g.number = baum.Kennung(i);
          g.text = baum.Bezeichnung(i);
          FWGNMani().PostGoodsGroup(g);
          GPNummern_GoC().StoreExternalNumber(
              {host::kExternalCategory, std::to_string(z.id), g.number, 1});
          // Progress is reported every 100 booked rows; the rest is reported after the loop.
          if (++FSeitGebucht == kGebuchtIntervall) {
            Warengruppe_Gebucht(FSeitGebucht);
            FSeitGebucht = 0;
          }
          if (z.erstes_kind != TWGHierarchie::kKeine) stapel.push_back(z.erstes_kind);
        }
        if (FSeitGebucht > 0) Warengruppe_Gebucht(FSeitGebucht);
        if (FAbort) return false;  // the bracket gives everything up
        // Only a complete walk without a cancel is committed.
        klammer->Commit();
        return true;
      },
      false);
}

void TRIMImport::Warengruppe_Gebucht(int n) {
  // Nothing is reported after a cancel. Otherwise n is added to the total before the progress
  // display is updated.
  if (FAbort) return;
  FFileSetCount = n;
  FSetCount += n;
  DoProgress();
  platform::ProcessMessages(300);
}

// ---- brands ----

bool TRIMImport::Marken_RIM_Importieren(const fs::path& file) {
  constexpr std::string_view op = "TRIMImport.Marken_RIM_Importieren";
  FCurrentFile = "Marken buchen";
  FFileCount = 1;
  FCurFileCount = 0;
  FFileSetCount = 0;
  FSetCount = 0;
  DoProgress();
  // Today's date, used as last_modified for every brand of the file.
  FHeute = platform::FormatLocal("yyyy-mm-dd");
  // Each brand is booked as soon as its row is read, all of them in one transaction that is
  // committed only once the whole file has been read: a file that breaks off, or a cancel, gives
  // every brand of it up. The transaction begins with the first row, so that a file that is no
  // brand answer is reported as such even when the suite is locked.
  std::unique_ptr<host::BookingBracket> klammer;
  auto oeffne = [&] {
    if (!klammer) klammer = HEMAMani_GoC().OpenBracket(host::kBrandTable);
  };
  try {
    const bool antwort = ReadBrands(file, [&](TORB_RIMBrand& b) {
      oeffne();
      Zeile_Marke_Verarbeiten(b.linID, b.linBrand, b.linInfoDE);
      ++FFileSetCount;
      ++FSetCount;
      DoProgress();
    });
    if (!antwort) {
      Melde(op,
            host::Quoted(file.string(), 1024) +
                " ist keine Antwort auf GetBrands; die Datei bleibt unverarbeitet.",
            LogLevel::Error);
      return false;
    }
  } catch (const platform::xml::XmlStopped&) {
    return false;  // the bracket gives every brand of the file up
  } catch (const platform::xml::XmlError& e) {
    Melde(op, std::string(e.what()) + "; die Datei bleibt unverarbeitet.", LogLevel::Error);
    return false;
  }
  // A cancel after reading returns without Commit, so the bracket gives up the brands.
  if (FAbort) return false;
  // A brand answer without rows never opened the bracket, so one is opened here to have something
  // to commit.
  oeffne();
  klammer->Commit();
  return true;
}

void TRIMImport::Zeile_Marke_Verarbeiten(int32_t linID, const std::string& linBrand,
                                         const std::string& linInfoDE) {
  constexpr std::string_view op = "TRIMImport.Zeile_Marke_Verarbeiten";
  // A brand without a number or with a blank name is skipped with a warning.
  if (linID == -1 || platform::Trim(linBrand).empty()) {
    Melde(op,
          "Marke " + std::to_string(linID) + " " + host::Quoted(linBrand) +
              " hat keine Nummer oder keinen Namen und wird nicht gebucht.",
          LogLevel::Warning);
    return;
  }
  try {
    auto klammer = HEMAMani_GoC().OpenBracket(host::kBrandTable);
    // One record for every brand of the file: its texts are copied into the room they had.
    host::Brand& b = FMarke;
    char nummer[16];
    const auto [ende, ec] = std::to_chars(nummer, nummer + sizeof nummer, linID);
    (void)ec;  // an int32 always fits
    const std::string_view extern_no(nummer, static_cast<size_t>(ende - nummer));
    const std::optional<std::string> key =
        GPNummern_GoC().LookupExternalNumber(host::kExternalBrand, extern_no);
    // A known mapping gives the stored id. No mapping, or a stored value that is no number, gives
    // id 0.
    b.id = key ? platform::TryParseInt(*key).value_or(0) : 0;
    b.flag = 1;
    b.name = linBrand;
    // The literal text "NULL" is stored as an empty description.
    if (linInfoDE == "NULL") {
      b.description.clear();
    } else {
      b.description = linInfoDE;
    }
    if (FHeute.empty()) FHeute = platform::FormatLocal("yyyy-mm-dd");
    b.last_modified = FHeute;
    const int64_t id = HEMAMani_GoC().PostBrand(b);
    // A new brand, or one made anew because the mapped one is gone, is mapped now.
    if (!key || id != b.id) {
      GPNummern_GoC().StoreExternalNumber(
          {host::kExternalBrand, std::string(extern_no), std::to_string(id), 1});
    }
    klammer->Commit();
  } catch (...) {
    framework::LogException(std::string(op) + " (linID " + std::to_string(linID) + ")",
                            std::current_exception());
  }
}

}  // namespace vela::generators
