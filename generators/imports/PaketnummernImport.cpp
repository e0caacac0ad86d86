/*
 * Implements the parcel-number import generator. Five settings rows bind config keys to members.
 * Verarbeiten_Start checks the settings, downloads into the intermediate folder for an FTP source,
 * then collects the regular files that lack the done extension into FPANUFiles. Verarbeiten
 * derives importer, kind and parameter from each file name, imports the file and moves it into the
 * done subfolder. Verarbeiten_Ende archives what is left in the intermediate folder only when
 * FGeprueft shows this run used FTP and passed the checks.
 */
#include "generators/imports/PaketnummernImport.h"

#include <cerrno>
#include <cstring>

#include "framework/Guarded.h"
#include "generators/imports/ImportFiles.h"
#include "host/Host.h"
#include "host/Names.h"
#include "platform/Application.h"
#include "platform/Text.h"

namespace vela::generators {

using framework::Guarded;
namespace fs = std::filesystem;

namespace {

// Catalogue messages (group "VODOVE"; "WEBSHPEX" 1008 for transfer failures, "STANDARD" 991).
constexpr int kVerbindungUnbekannt = 1009;
constexpr int kLokVerzeichnisFehlt = 1010;
constexpr int kKeineVerbindung = 1011;
constexpr int kZwischenVerzeichnisFehlt = 1012;
constexpr int kVerbindungFehlgeschlagen = 1013;
constexpr int kFTPFehler = 1008;
constexpr int kStandardMeldung = 991;

// Serves as both the Guarded name and the log operation of the download.
constexpr std::string_view kDownloadOp = "TPaketnummernImport.Verarbeiten_Download";
// The archive of downloads that were not booked.
constexpr int kArchivOrdner = 27;

bool IstVerzeichnis(const std::string& path) {
  std::error_code ec;
  // An empty path is refused before any file system call; an unreadable path counts as no folder.
  return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

const framework::TVODOveeratorClass& TPaketnummernImport::Class() {
  static const framework::TVODOveeratorClass cls{
      .name = "TPaketnummernImport",
      .create = [] { return std::make_unique<TPaketnummernImport>(Class()); },
      .kind = 58,
      .settings_binding = &Einstellungen(),
  };
  return cls;
}

TPaketnummernImport::TPaketnummernImport(const framework::TVODOveeratorClass& cls)
    : TVODOveerator(cls) {}

TPaketnummernImport::~TPaketnummernImport() = default;

// ---- settings ----

const framework::SettingsBinding<TPaketnummernImport>& TPaketnummernImport::Einstellungen() {
  using namespace framework::settings;
  using P = TPaketnummernImport;
  // Each row gives the key, the member, its conversion (IsJ for J/N flags) and the default.
  static const auto b = framework::SettingsBinding<P>()
                            .Row("LOKVERZEICHNIS", &P::FLokVerzeichnis, Text(), std::string())
                            .Row("PANULOKAL", &P::FPANULokal, IsJ(), false)
                            .Row("FTPVERBINDUNG", &P::FFTPVerbindung, Text(), std::string())
                            .Row("FTPZWISCHEN", &P::FFTPDownloadVerz, Text(), std::string())
                            .Row("IMPORTART", &P::FImportartStd, IsJ(), false);
  return b;
}

void TPaketnummernImport::Config2Properties() {
  Guarded("TPaketnummernImport.Config2Properties", [&] { Einstellungen().Read(*this, strConfig); });
}

void TPaketnummernImport::Properties2Config() {
  Guarded("TPaketnummernImport.Properties2Config",
          [&] { Einstellungen().Write(*this, strConfig); });
}

void TPaketnummernImport::Config_Load(std::string_view config_name) {
  TVODOveerator::Config_Load(config_name);
  // The base load fills strConfig first, so the properties are read from the fresh lines.
  Config2Properties();
}

void TPaketnummernImport::Config_Load_Dialog() {
  TVODOveerator::Config_Load_Dialog();
  Config2Properties();
}

void TPaketnummernImport::Config_Save(std::string_view config_name) {
  // Properties are written into strConfig before the base saves it; the reverse order would save
  // stale lines.
  Properties2Config();
  TVODOveerator::Config_Save(config_name);
}

void TPaketnummernImport::Config_Save_Dialog() {
  Properties2Config();
  TVODOveerator::Config_Save_Dialog();
}

// ---- resources ----

void TPaketnummernImport::Resources_Create() {
  TVODOveerator::Resources_Create();
  Guarded("TPaketnummernImport.Resources_Create", [&] { FPANUFiles.clear(); });
}

void TPaketnummernImport::Resources_Destroy() {
  // The transfer client is released before the base resources.
  Guarded("TPaketnummernImport.Resources_Destroy", [&] { FFTP.reset(); });
  Guarded("TPaketnummernImport.Resources_Destroy", [&] { FPANUFiles.clear(); });
  TVODOveerator::Resources_Destroy();
}

void TPaketnummernImport::FilesClear() {}

// ---- checks ----

bool TPaketnummernImport::TestData(int& message) const {
  message = 0;
  if (FPANULokal) {
    // Only the first failing check is reported: an FTP source with a blank connection and a
    // missing folder gives kKeineVerbindung alone.
    if (!IstVerzeichnis(FLokVerzeichnis)) message = kLokVerzeichnisFehlt;
  } else if (platform::Trim(FFTPVerbindung).empty()) {
    message = kKeineVerbindung;
  } else if (!IstVerzeichnis(FFTPDownloadVerz)) {
    message = kZwischenVerzeichnisFehlt;
  }
  return message == 0;
}

bool TPaketnummernImport::Get_Infos_aus_Dateiname(
    std::string_view name, std::unique_ptr<host::ParcelNumberImporter>& importer, char& import_kind,
    std::string& parameter) {
  // Every false result leaves importer empty, import_kind '\0' and parameter cleared.
  importer.reset();
  import_kind = '\0';
  parameter.clear();
  return Guarded(
      "TPaketnummernImport.Get_Infos_aus_Dateiname",
      [&] {
        const std::string stamm = fs::path(std::string(name)).stem().string();
        std::vector<std::string_view> teile;
        std::string_view rest = stamm;
        // The stem is split at its first two underscores only, so "ABC_S_x_y.txt" gives "ABC", "S"
        // and "x_y".
        for (size_t i = 0; i < 2; ++i) {
          const size_t at = rest.find('_');
          if (at == std::string_view::npos) break;
          teile.push_back(rest.substr(0, at));
          rest.remove_prefix(at + 1);
        }
        teile.push_back(rest);
        // "ABC_S" gives two parts and is refused; "ABC_S_" passes with an empty parameter, which
        // Verarbeiten then refuses.
        if (teile.size() < 3 || teile[0].empty() || teile[1].empty()) return false;
        importer = host::Current().Data().NewParcelImporter(teile[0]);
        if (!importer) return false;
        // Only the first character of the second part chooses the kind: "ABC_Sx_p" uses 'S'.
        const std::optional<char> kind = importer->ImportKind(teile[1][0]);
        if (!kind) {
          importer.reset();
          return false;
        }
        import_kind = *kind;
        parameter = teile[2];
        return true;
      },
      false);
}

// ---- collecting ----

void TPaketnummernImport::Verarbeiten_Start() {
  TVODOveerator::Verarbeiten_Start();
  Guarded("TPaketnummernImport.Verarbeiten_Start", [&] {
    FPANUFiles.clear();
    // FGeprueft is reset here so that Verarbeiten_Ende archives only after this run's checks
    // passed.
    FGeprueft = false;
    // The checks come before the download: a run without a usable intermediate folder or
    // connection does not talk to the server.
    int message = 0;
    if (!TestData(message)) {
      host::Current().Msgs().Show("VODOVE", message, {}, "TPaketnummernImport.TestData");
      // FPANUFiles stays empty, so Verarbeiten has nothing to import.
      return;
    }
    FGeprueft = true;
    if (FPANULokal) {
      FVerarbVerzeichnis = FLokVerzeichnis;
    } else {
      // Files left in the intermediate folder by earlier runs are collected along with the new
      // downloads.
      Verarbeiten_Download();
      FVerarbVerzeichnis = FFTPDownloadVerz;
    }
    FFileCount = 0;
    for (const fs::path& datei : imports::RegularFiles(FVerarbVerzeichnis)) {
      const std::string name = datei.filename().string();
      // The extension comparison ignores case; files inside the done subfolder are never seen,
      // since RegularFiles does not descend.
      if (platform::EqualsIgnoreCase(datei.extension().string(), kErledigtEndung)) continue;
      FPANUFiles.push_back(name);
      FCurrentFile = name;
      ++FFileCount;
      DoProgress();
    }
  });
}

// ---- importing ----

void TPaketnummernImport::Datei_Auf_ERL_Setzen(const fs::path& datei) {
  Guarded("TPaketnummernImport.Verarbeiten.Datei_Auf_ERL_Setzen", [&] {
    const fs::path ordner = FVerarbVerzeichnis / kErledigtOrdner;
    // The target takes the stem plus the done extension, so "a.csv" and "a.txt" map to the same
    // target and the later one replaces the earlier.
    const fs::path ziel = ordner / (datei.stem().string() + kErledigtEndung);
    std::error_code ec;
    fs::create_directories(ordner, ec);
    // A folder of that name that is a link or a file is no place for booked files.
    if (fs::symlink_status(ordner, ec).type() != fs::file_type::directory) {
      host::Current().Msgs().Show("STANDARD", kStandardMeldung,
                                  "Fehler beim Umbenennen der Datei " + ziel.string(),
                                  "Datei_Auf_ERL_Setzen.2");
      return;
    }
    // An older file of the target's name is replaced by the rename in one step; a target that is
    // a folder cannot be replaced.
    if (fs::is_directory(fs::symlink_status(ziel, ec))) {
      host::Current().Msgs().Show("STANDARD", kStandardMeldung,
                                  "Fehler beim Löschen der Datei " + ziel.string(),
                                  "Datei_Auf_ERL_Setzen.1");
      return;
    }
    try {
      // On failure the file stays in the processing folder: a local source offers it again next
      // run, an FTP run archives it at the end.
      imports::MoveReplacing(datei, ziel);
    } catch (const std::exception& e) {
      host::Current().Errors().Add(host::LogLevel::Error,
                                   "TPaketnummernImport.Verarbeiten.Datei_Auf_ERL_Setzen", "",
                                   e.what());
      host::Current().Msgs().Show("STANDARD", kStandardMeldung,
                                  "Fehler beim Umbenennen der Datei " + ziel.string(),
                                  "Datei_Auf_ERL_Setzen.2");
    }
  });
}

void TPaketnummernImport::Verarbeiten() {
  Guarded("TPaketnummernImport.Verarbeiten", [&] {
    for (const std::string& name : FPANUFiles) {
      // Abort is checked only between files; each file runs in its own Guarded call.
      if (FAbort) break;
      Guarded("TPaketnummernImport.Verarbeiten", [&] {
        std::unique_ptr<host::ParcelNumberImporter> importer;
        char art = '\0';
        std::string parameter;
        const fs::path pfad = FVerarbVerzeichnis / name;
        if (Get_Infos_aus_Dateiname(name, importer, art, parameter) && importer &&
            !parameter.empty()) {
          // The standard-kind setting is passed to each importer before its import.
          importer->SetStandardKind(FImportartStd);
          if (importer->Import(art, parameter, pfad)) {
            // Only a successful import moves the file; a failed one is logged as a warning and
            // stays.
            Datei_Auf_ERL_Setzen(pfad);
          } else {
            host::Current().Errors().Add(
                host::LogLevel::Warning, "TPaketnummernImport.Verarbeiten", "",
                host::Printable(name, 300) + ": " + host::Printable(importer->LastError(), 300));
          }
        } else {
          host::Current().Errors().Add(
              host::LogLevel::Warning, "TPaketnummernImport.Verarbeiten", "",
              host::Printable(name, 300) + ": kein Paketnummern-Importer für diesen Dateinamen");
        }
      });
      // The progress counters advance for every file, whether it was imported or not.
      ++FCurFileCount;
      FCurrentFile = name;
      FFileSetCount = 0;
      DoProgress();
    }
    DoProgress();
  });
}

// ---- the download ----

void TPaketnummernImport::SetFTPEvents(bool on) {
  if (!FFTP) return;
  if (on) {
    // No failure event is set; transfer failures arrive through the download's failure callback
    // instead.
    FFTP->SetEvents({.connected = [this] { FTPConnect(); },
                     .connection_failed = [this] { FTPConnectionFailed(); },
                     .failure = nullptr});
  } else {
    FFTP->SetEvents({});
  }
}

void TPaketnummernImport::FTPConnect() {
  FFTPConnect = true;
}

void TPaketnummernImport::FTPConnectionFailed() {
  FFTPConnect = false;
  // Connection failure marks the run aborted; the FTPConnect flag stays false, so the session
  // downloads nothing.
  SetAbort(true);
  host::Current().Msgs().Show("VODOVE", kVerbindungFehlgeschlagen, {},
                              "TPaketnummernImport.FTPConnectionFailed");
}

void TPaketnummernImport::FTPFailure(int kind, const std::string& text) {
  // An empty text is replaced by the generic text for its failure kind.
  host::Current().Msgs().Show("WEBSHPEX", kFTPFehler, text.empty() ? host::FailureText(kind) : text,
                              "TPaketnummernImport.FTPFailure");
}

void TPaketnummernImport::Verarbeiten_Download() {
  Guarded(kDownloadOp, [&] {
    FFileSetCount = 0;
    FCurrentFile = "FTP-Download Paketnummern";
    DoProgress();
    std::optional<host::Connection> c = host::Current().Connections().Find(FFTPVerbindung);
    // With an unknown connection nothing is downloaded, but Verarbeiten_Start still collects what
    // the intermediate folder already holds.
    if (!c) {
      host::Current().Msgs().Show("VODOVE", kVerbindungUnbekannt, FFTPVerbindung,
                                  "TPaketnummernImport.Verarbeiten_Download");
      return;
    }
    // A timeout of 0 becomes 300 seconds.
    if (c->timeout_s == 0) c->timeout_s = 300;
    FFTP = host::Current().NewTransferClient(*c);
    SetFTPEvents(true);
    // Each progress report updates the display and answers the client with !FAbort.
    FFTP->SetProgress([this](int64_t, int64_t) {
      DoProgress();
      return !FAbort;
    });
    // Cleared before the session, since the connected event sets it and Session reads it as its
    // connect event.
    FFTPConnect = false;
    // No filter, no subfolders and no protected mode: every listed file of the remote folder is
    // taken.
    imports::TFtpDownload download({
        .operation = std::string(kDownloadOp),
        .local_folder = FFTPDownloadVerz,
        .subfolders = false,
        .protected_mode = false,
        .aborted = [this] { return FAbort; },
        .arrived =
            [this](const fs::path& local) {
              FCurrentFile = local.filename();
              ++FFileSetCount;
              ++FSetCount;
              DoProgress();
            },
        .failure = [this](int kind, const std::string& text) { FTPFailure(kind, text); },
    });
    download.Session(*FFTP, *c, [this] { return FFTPConnect; });
    // Events are removed before the client is released.
    SetFTPEvents(false);
    FFTP.reset();
  });
  // Also reached when the body returned early, so no client outlives the call.
  FFTP.reset();
}

// ---- after the import ----

void TPaketnummernImport::Archivieren() {
  Guarded("TPaketnummernImport.Verarbeiten_Ende", [&] {
    const fs::path archiv = host::Current().FileSys().FolderByKind(kArchivOrdner);
    // Every regular file left in the intermediate folder is archived, imported or not; booked
    // files sit in the done subfolder and are not listed.
    for (const fs::path& datei : imports::RegularFiles(FFTPDownloadVerz)) {
      Guarded("TPaketnummernImport.Verarbeiten_Ende", [&] {
        const std::string gestempelt = imports::GetTempFTPFileName(datei.filename().string());
        const fs::path vor_ort = datei.parent_path() / gestempelt;
        // The stamp is given in place first, so if the second move fails the file stays in the
        // intermediate folder under its stamped name, e.g. "p_20240301120005.csv".
        imports::MoveReplacing(datei, vor_ort);
        imports::MoveReplacing(vor_ort, archiv / gestempelt);
      });
    }
  });
}

void TPaketnummernImport::Verarbeiten_Ende() {
  Guarded("TPaketnummernImport.Verarbeiten_Ende", [&] {
    // Local folders are never archived, nor is a run whose checks failed.
    if (!FPANULokal && FGeprueft) Archivieren();
  });
  // The base end step runs after archiving.
  TVODOveerator::Verarbeiten_Ende();
}

}  // namespace vela::generators
