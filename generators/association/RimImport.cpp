#include "generators/association/RimImport.h"

#include <algorithm>
#include <cerrno>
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

const std::vector<std::string>& ArtNamen() {
  static const std::vector<std::string> n = {"Kategorien", "Marken"};
  return n;
}
const std::vector<std::string>& ArtKuerzel() {
  static const std::vector<std::string> n = {"K", "M"};
  return n;
}
const std::vector<std::string>& VerbandNamen() {
  static const std::vector<std::string> n = {"ANWRSchuh", "ANWRGarantAustria", "ANWRGarantSwiss",
                                             "Garant",    "GarantSchweiz",     "Goldkrone",
                                             "REXOR",     "SPORT2000"};
  return n;
}

bool NurZiffern(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The settings rules of the two enumerations: the exact code, else the first value.
framework::SettingRule<TVELA_RIM_ImportArt> ImportArtRegel() {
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

bool IstNameZeichen(char c) {
  return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/' && c != '>' && c != '=' &&
         c != '"' && c != '\'';
}

}  // namespace

// ---- enumerations ----

const std::string& ImportArtName(TVELA_RIM_ImportArt art) {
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
  std::string_view n = name_;
  if (n.starts_with("soap:")) n.remove_prefix(5);
  if (n.starts_with("diffgr:")) n.remove_prefix(7);
  out += n;
  name_.clear();
}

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
        if (c == '/' && opening_.empty()) {
          out += c;
        } else if (c == '!' || c == '?' || !opening_.empty()) {
          // "<!--", "<![CDATA[", "<?": kept as they are up to their end.
          out += c;
          opening_ += c;
          if (opening_ == "?") {
            special_end_ = "?>";
          } else if (opening_ == "!-") {
            special_end_ = "-->";
          } else if (opening_ == "![") {
            special_end_ = "]]>";
          } else {
            if (opening_.size() < 2) break;
            special_end_ = ">";  // anything else after "<!" (refused by the parser anyway)
          }
          tail_.clear();
          state_ = State::kSpecial;
        } else {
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
          --i;  // the character ends the name and belongs to the tag
        }
        break;
      case State::kTag:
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
        if (tail_.size() > 3) tail_.erase(0, tail_.size() - 3);
        if (tail_.ends_with(special_end_)) state_ = State::kText;
        break;
    }
  }
}

void TPraefixFilter::Finish(std::string& out) {
  if (state_ == State::kName) EndName(out);
  state_ = State::kText;
}

// ---- the tree ----

void TWGHierarchie::Clear() {
  zeilen_.assign(1, Zeile{});
  ids_.clear();
}

std::optional<uint32_t> TWGHierarchie::Suche(int32_t id) const {
  const auto it = ids_.find(id);
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

uint32_t TWGHierarchie::Hinzu(uint32_t parent, Zeile zeile) {
  const auto i = static_cast<uint32_t>(zeilen_.size());
  zeile.tiefe = zeilen_[parent].tiefe + 1;
  ids_.emplace(zeile.id, i);
  zeilen_.push_back(std::move(zeile));
  zeilen_[parent].kinder.push_back(i);
  return i;
}

// ---- class ----

const framework::TVODOveeratorClass& TRIMImport::Class() {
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
  if (!FWGHierarchie) FWGHierarchie = std::make_unique<TWGHierarchie>();
  return *FWGHierarchie;
}

void TRIMImport::Melde(std::string_view operation, std::string_view text, LogLevel level) {
  host::Current().Errors().Add(level, operation, "", text);
}

// ---- check and start ----

int TRIMImport::Pruefe(std::string* text) const {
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
        std::stable_sort(FRIMFiles.begin(), FRIMFiles.end(), [](const auto& a, const auto& b) {
          return platform::ToLowerAscii(a) < platform::ToLowerAscii(b);
        });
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
        const std::optional<int64_t> nummer =
            FWGSMani().CodeOfName("rim_association", VerbandName(FRIMVerband));
        if (!nummer) {
          throw std::invalid_argument("Keine Verbandsnummer für " +
                                      host::Quoted(VerbandName(FRIMVerband)) +
                                      " (Codeliste rim_association)");
        }
        platform::SoapTransport rio;
        FSpeicherFehler.reset();
        rio.OnAfterExecute = [this](const std::string& method, platform::SoapAnswer& answer) {
          HTTPRioAfterExecute(method, answer);
        };
        rio.OnProgress = [this] {
          DoProgress();
          return !FAbort;
        };
        std::unique_ptr<WebServicesSoap> ws =
            CreateWebServicesProxy(false, dienst.ServiceAddress(), &rio, dienst);
        ++FCurFileCount;
        FCurrentFile = ImportArtName(FImportArt) + VerbandName(FRIMVerband) + ".rim";
        DoProgress();
        const std::string ass = std::to_string(*nummer);
        try {
          if (FImportArt == TVELA_RIM_ImportArt::riaMarken) {
            ws->GetBrands(ass, 200, 200);
          } else {
            ws->GetCategories(ass, 200, 200, 200, 200);
          }
        } catch (const platform::SoapError& e) {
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

void TRIMImport::HTTPRioAfterExecute(const std::string& method, platform::SoapAnswer& answer) {
  (void)method;
  const fs::path ziel = fs::path(FDownloadVerz) /
                        (ImportArtName(FImportArt) + "_" + VerbandName(FRIMVerband) + ".rim");
  host::SafeFile out(host::CurrentFiles(), ziel);
  TPraefixFilter filter;
  std::string buffer;
  char piece[64 * 1024];
  answer.Rewind();
  for (size_t n; (n = answer.Read(piece, sizeof piece)) > 0;) {
    buffer.clear();
    filter.Feed(std::string_view(piece, n), buffer);
    out.Write(buffer);
  }
  buffer.clear();
  filter.Finish(buffer);
  out.Write(buffer);
  out.Commit();
}

// ---- processing ----

void TRIMImport::Verarbeiten() {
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
      if (err == EEXIST) return;
      host::Current().Msgs().Show("STANDARD", 991, kUmbenennenFehler, "Datei_Auf_ERL_Setzen");
      Melde("TRIMImport.Datei_Auf_ERL_Setzen",
            host::Quoted(file.string(), 1024) + ": " + std::strerror(err), LogLevel::Warning);
      return;
    }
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

// ---- categories ----

void TRIMImport::Warengruppenschluessel_RIM_Buchen() {
  host::GoodsGroupSystem s;
  s.key = kSystem;
  s.name = kSystemName;
  s.pattern = "112233";
  // "A", "N", then "J", "J", "J", "N", "N": the system's record flags as the suite keeps them.
  FWGSMani().PostGoodsGroupSystem(s, "ANJJJNN");
}

bool TRIMImport::Warengruppen_VRList_Einlesen(const fs::path& file) {
  TWGHierarchie& baum = WGHierarchie_GoC();
  baum.Clear();
  FCurrentFile = ImportArtName(FImportArt) + "_" + VerbandName(FRIMVerband) + ".rim";
  ++FFileCount;
  DoProgress();
  TORB_RIMCategories categories;
  try {
    if (!ReadCategories(file, categories)) {
      Melde("TRIMImport.Warengruppen_VRList_Einlesen",
            host::Quoted(file.string(), 1024) +
                " ist keine Antwort auf GetCategories; die Datei bleibt unverarbeitet.",
            LogLevel::Error);
      return false;
    }
  } catch (const platform::xml::XmlStopped&) {
    return false;
  } catch (const platform::xml::XmlError& e) {
    Melde("TRIMImport.Warengruppen_VRList_Einlesen",
          std::string(e.what()) + "; die Datei bleibt unverarbeitet.", LogLevel::Error);
    return false;
  }
  for (const TORB_RIMCategory& c : categories) {
    Zeile_Warengruppe_Verarbeiten(c.level, c.catID, c.catNameDE, c.ParentID);
  }
  if (!FAbort) {
    DoProgress();
    FFileSetCount = static_cast<int32_t>(categories.size()) - 1;
    platform::ProcessMessages(0);
  }
  return true;
}

void TRIMImport::Zeile_Warengruppe_Verarbeiten(int32_t level, int32_t catID,
                                               const std::string& catNameDE, int32_t ParentID) {
  constexpr std::string_view op = "TRIMImport.Zeile_Warengruppe_Verarbeiten";
  TWGHierarchie::Zeile z;
  z.level = level;
  z.id = catID;
  z.parent_id = ParentID;
  z.bezeichnung = catNameDE;
  const std::string was = "Kategorie " + std::to_string(catID) + " (catParentID " +
                          std::to_string(ParentID) + ", " + host::Quoted(catNameDE) + ")";
  if (catID == -1) {
    Melde(op, was + " hat keine Nummer und wird nicht gebucht.", LogLevel::Warning);
    return;
  }
  if (WGHierarchie_GoC().Suche(catID)) {
    Melde(op, was + " kommt mehrfach vor; die erste Zeile gilt.", LogLevel::Warning);
    return;
  }
  if (ParentID == -1) {
    Zeile_Hinzu(z);
  } else if (!Zeile_Suchen_Einfuegen(z)) {
    Melde(op,
          was +
              ": die übergeordnete Kategorie ist unbekannt oder kommt erst später; "
              "die Kategorie wird nicht gebucht.",
          LogLevel::Warning);
  }
}

void TRIMImport::Zeile_Hinzu(const TWGHierarchie::Zeile& zeile) {
  WGHierarchie_GoC().Hinzu(TWGHierarchie::kRoot, zeile);
}

bool TRIMImport::Zeile_Suchen_Einfuegen(const TWGHierarchie::Zeile& zeile) {
  TWGHierarchie& baum = WGHierarchie_GoC();
  const std::optional<uint32_t> parent = baum.Suche(zeile.parent_id);
  if (!parent) return false;
  if (baum[*parent].tiefe >= 3) {
    Melde("TRIMImport.Zeile_Warengruppe_Verarbeiten",
          "Kategorie " + std::to_string(zeile.id) + " (catParentID " +
              std::to_string(zeile.parent_id) + ", " + host::Quoted(zeile.bezeichnung) +
              ") liegt unter der dritten Ebene und wird nicht gebucht.",
          LogLevel::Warning);
    // Kept in the tree (never booked), so that its own children are named the same way.
    TWGHierarchie::Zeile tief = zeile;
    tief.verworfen = true;
    baum.Hinzu(*parent, std::move(tief));
    return true;
  }
  baum.Hinzu(*parent, zeile);
  return true;
}

void TRIMImport::Warengruppen_VRList_AusDB_Anreichern() {
  TWGHierarchie& baum = WGHierarchie_GoC();
  for (uint32_t i = 1; i <= baum.Size(); ++i) Zeile_Anreichern(i);
  // The numbers booked in the system so far: none is ever given again.
  FGebuchtMax.clear();
  auto rd = FWGNMani().GoodsGroups();
  rd->Open();
  rd->SetRange({std::string(kSystem)}, {std::string(kSystem)});
  for (bool ok = rd->First(); ok; ok = rd->Next()) {
    const std::string& n = rd->Current().number;
    if (!NurZiffern(n) || (n.size() != 2 && n.size() != 4 && n.size() != 6)) continue;
    const std::string key = std::to_string(n.size() / 2) + ":" + n.substr(0, n.size() - 2);
    const int64_t value = std::stoll(n);
    auto [it, neu] = FGebuchtMax.emplace(key, value);
    if (!neu) it->second = std::max(it->second, value);
  }
  rd->Close();
}

void TRIMImport::Zeile_Anreichern(uint32_t zeile) {
  TWGHierarchie::Zeile& z = WGHierarchie_GoC()[zeile];
  if (z.verworfen) return;
  const std::optional<std::string> key =
      GPNummern_GoC().LookupExternalNumber(host::kExternalCategory, std::to_string(z.id));
  if (key && FWGNMani().GoodsGroupExists(kSystem, *key)) z.kennung = *key;
}

void TRIMImport::Hierarchie_Kennungen_Vergeben_Leere_Zeilen() {
  FVergeben.clear();
  Werte_Anreichern(TWGHierarchie::kRoot, 1);
}

void TRIMImport::Werte_Anreichern(uint32_t parent, int level) {
  TWGHierarchie& baum = WGHierarchie_GoC();
  const std::string p = parent == TWGHierarchie::kRoot ? std::string() : baum[parent].kennung;
  // A stored Kennung stays only where it still fits: the level's length, the parent's digits
  // first, and not taken by another row of this file.
  for (uint32_t k : baum[parent].kinder) {
    TWGHierarchie::Zeile& z = baum[k];
    if (z.kennung.empty()) continue;
    if (z.verworfen || z.kennung.size() != static_cast<size_t>(2 * level) ||
        !NurZiffern(z.kennung) || !z.kennung.starts_with(p) ||
        !FVergeben.insert(z.kennung).second) {
      z.kennung.clear();
    }
  }
  for (uint32_t k : baum[parent].kinder) {
    if (baum[k].verworfen) continue;
    if (baum[k].kennung.empty()) {
      const std::optional<std::string> neu = Get_NewKennung(parent, level, p);
      if (!neu) {
        baum[k].verworfen = true;
        Melde("TRIMImport.Werte_Anreichern",
              "Kategorie " + std::to_string(baum[k].id) + " " + host::Quoted(baum[k].bezeichnung) +
                  " bekommt keine Kennung und wird mit ihren Unterkategorien nicht gebucht.",
              LogLevel::Error);
        continue;
      }
      baum[k].kennung = *neu;
      FVergeben.insert(*neu);
    }
    if (level < 3) Werte_Anreichern(k, level + 1);
  }
}

std::optional<std::string> TRIMImport::Get_NewKennung(uint32_t parent, int level,
                                                      const std::string& p) {
  TWGHierarchie& baum = WGHierarchie_GoC();
  int64_t m = 0;
  if (level > 1) m = platform::TryParseInt(p).value_or(0) * 100;
  for (uint32_t k : baum[parent].kinder) {
    const std::string& kennung = baum[k].kennung;
    const int64_t v = NurZiffern(kennung) ? platform::TryParseInt(kennung).value_or(-1) : -1;
    m = std::max(m, v);
  }
  const auto booked = FGebuchtMax.find(std::to_string(level) + ":" + p);
  if (booked != FGebuchtMax.end()) m = std::max(m, booked->second);

  const int64_t grenze = level == 1 ? 99 : level == 2 ? 9999 : 999999;
  const char* const ids[] = {"Get_NewKennung.1", "Get_NewKennung.2", "Get_NewKennung.4"};
  const char* const praefix_ids[] = {"", "Get_NewKennung.3", "Get_NewKennung.5"};
  const size_t l = static_cast<size_t>(level - 1);
  if (m >= grenze) {
    host::Current().Msgs().Show("STANDARD", 991, kZuViele[l], ids[l]);
    return std::nullopt;
  }
  const std::string neu = platform::FormatInt(m + 1, 2 * level);
  if (level > 1 && !neu.starts_with(p)) {
    host::Current().Msgs().Show("STANDARD", 991, kZuViele[l], praefix_ids[l]);
    return std::nullopt;
  }
  return neu;
}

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
        Warengruppenschluessel_RIM_Buchen();
        Warengruppen_VRList_AusDB_Anreichern();
        Hierarchie_Kennungen_Vergeben_Leere_Zeilen();
        FFileSetCount = 0;
        TWGHierarchie& baum = WGHierarchie_GoC();
        FSeitGebucht = 0;
        // Parents before their children.
        std::vector<uint32_t> stapel(baum[TWGHierarchie::kRoot].kinder.rbegin(),
                                     baum[TWGHierarchie::kRoot].kinder.rend());
        while (!stapel.empty() && !FAbort) {
          const uint32_t i = stapel.back();
          stapel.pop_back();
          const TWGHierarchie::Zeile& z = baum[i];
          if (z.verworfen || z.kennung.empty()) continue;
          FWGNMani().PostGoodsGroup({kSystem, z.kennung, z.bezeichnung, hauptgruppe, ""});
          GPNummern_GoC().StoreExternalNumber(
              {host::kExternalCategory, std::to_string(z.id), z.kennung, 1});
          if (++FSeitGebucht == kGebuchtIntervall) {
            Warengruppe_Gebucht(FSeitGebucht);
            FSeitGebucht = 0;
          }
          stapel.insert(stapel.end(), z.kinder.rbegin(), z.kinder.rend());
        }
        if (FSeitGebucht > 0) Warengruppe_Gebucht(FSeitGebucht);
        if (FAbort) return false;  // the bracket gives everything up
        klammer->Commit();
        return true;
      },
      false);
}

void TRIMImport::Warengruppe_Gebucht(int n) {
  if (FAbort) return;
  FFileSetCount = n;
  FSetCount += n;
  DoProgress();
  platform::ProcessMessages(300);
}

// ---- brands ----

bool TRIMImport::Marken_RIM_Importieren(const fs::path& file) {
  constexpr std::string_view op = "TRIMImport.Marken_RIM_Importieren";
  TORB_RIMBrands brands;
  try {
    if (!ReadBrands(file, brands)) {
      Melde(op,
            host::Quoted(file.string(), 1024) +
                " ist keine Antwort auf GetBrands; die Datei bleibt unverarbeitet.",
            LogLevel::Error);
      return false;
    }
  } catch (const platform::xml::XmlStopped&) {
    return false;
  } catch (const platform::xml::XmlError& e) {
    Melde(op, std::string(e.what()) + "; die Datei bleibt unverarbeitet.", LogLevel::Error);
    return false;
  }
  FCurrentFile = "Marken buchen";
  FFileCount = 1;
  FCurFileCount = 0;
  FFileSetCount = 0;
  FSetCount = static_cast<int32_t>(brands.size());
  DoProgress();
  auto klammer = HEMAMani_GoC().OpenBracket(host::kBrandTable);
  for (const TORB_RIMBrand& b : brands) {
    if (FAbort) break;
    Zeile_Marke_Verarbeiten(b.linID, b.linBrand, b.linInfoDE);
    ++FFileSetCount;
    DoProgress();
  }
  if (FAbort) return false;  // the bracket gives every brand of the file up
  klammer->Commit();
  return true;
}

void TRIMImport::Zeile_Marke_Verarbeiten(int32_t linID, const std::string& linBrand,
                                         const std::string& linInfoDE) {
  constexpr std::string_view op = "TRIMImport.Zeile_Marke_Verarbeiten";
  if (linID == -1 || platform::Trim(linBrand).empty()) {
    Melde(op,
          "Marke " + std::to_string(linID) + " " + host::Quoted(linBrand) +
              " hat keine Nummer oder keinen Namen und wird nicht gebucht.",
          LogLevel::Warning);
    return;
  }
  try {
    auto klammer = HEMAMani_GoC().OpenBracket(host::kBrandTable);
    host::Brand b;
    const std::string extern_no = std::to_string(linID);
    const std::optional<std::string> key =
        GPNummern_GoC().LookupExternalNumber(host::kExternalBrand, extern_no);
    if (key) b.id = platform::TryParseInt(*key).value_or(0);
    b.flag = 1;
    b.name = linBrand;
    b.description = linInfoDE == "NULL" ? std::string() : linInfoDE;
    b.last_modified = platform::FormatLocal("yyyy-mm-dd");
    const int64_t id = HEMAMani_GoC().PostBrand(b);
    // A new brand, or one made anew because the mapped one is gone, is mapped now.
    if (!key || id != b.id) {
      GPNummern_GoC().StoreExternalNumber({host::kExternalBrand, extern_no, std::to_string(id), 1});
    }
    klammer->Commit();
  } catch (...) {
    framework::LogException(std::string(op) + " (linID " + std::to_string(linID) + ")",
                            std::current_exception());
  }
}

}  // namespace vela::generators
