// Delivery of the terminal files: packing, upload over a connection of the suite, copy into a
// folder. Failures are written to the run log as errors and never raise; the file then stays in
// "MDEData".
#include "framework/Guarded.h"
#include "generators/terminals/MotoMDE.h"
#include "host/Host.h"
#include "host/SafeFile.h"
#include "platform/Zip.h"

namespace vela::generators {

using framework::Guarded;
namespace fs = std::filesystem;

bool TMotoMDE::IstMDEData(const fs::path& folder) {
  const fs::path data = host::Current().FileSys().Folder("MDEData");
  std::error_code ec;
  if (fs::equivalent(folder, data, ec)) return true;
  return fs::weakly_canonical(folder, ec).lexically_normal() ==
         fs::weakly_canonical(data, ec).lexically_normal();
}

bool TMotoMDE::KopiereInVerzeichnis(const fs::path& file, const fs::path& folder,
                                    std::string* fehler) {
  host::Files& files = host::Current().FileSys();
  const std::string name = file.filename().string();
  // What an earlier failed copy of this file left in the folder goes first.
  host::RemoveTemporaries(files, folder, {name});
  try {
    host::CopyFile(files, file, folder / name);
    return true;
  } catch (const std::exception& e) {
    if (fehler) *fehler = e.what();
    return false;
  }
}

bool TMotoMDE::LoescheDatei(const fs::path& file, std::string_view operation) {
  if (host::Current().FileSys().Delete(file)) return true;
  if (FLogFile) FLogFile->ErrorLine("Löschen NICHT erfolgreich: " + file.filename().string());
  host::Current().Errors().Add(host::LogLevel::Error, operation, "",
                               "Datei konnte nicht gelöscht werden: " + file.string());
  return false;
}

bool TMotoMDE::FTP_SFTP_Init() {
  return Guarded(
      "TMotoMDE.FTP_SFTP_Init",
      [&] {
        FFTPClient.reset();
        auto c = host::Current().Connections().Find(FFTPVerbindung);
        if (!c) return false;
        FFTPClient = host::Current().NewTransferClient(*c);
        return true;
      },
      false);
}

bool TMotoMDE::Datei_Zippen() {
  return Guarded(
      "TMotoMDE.Datei_Zippen",
      [&] {
        platform::ZipFiles(host::Current().FileSys(), Pfad(FZipFilename),
                           {{Pfad(FExportfilename), FExportfilename}});
        return true;
      },
      false);
}

bool TMotoMDE::FTPUpload(const fs::path& file) {
  bool ok = false;
  Guarded("TMotoMDE.FTPUpload", [&] {
    LogFile_Init();
    const std::string name = file.filename().string();
    bool bereit = false;
    if (!Abort()) {
      bereit = FTP_SFTP_Init();
      LogZeile("Beginn FTP-Upload Datei " + file.string() + " auf FTP-Verbindung " +
               FFTPVerbindung);
    }
    std::string fehler = "FTP-Verbindung " + FFTPVerbindung + " unbekannt";
    if (!Abort() && bereit) {
      FFTPClient->SetSecure(FFTPSecureUpload);
      FFileSetCount = 0;
      SetCurrentFile("FTP-Upload Stammdaten für Notebook Inventuraufnahme");
      DoProgress();
      // The run's cancel reaches the transfer through the progress callback.
      FFTPClient->SetProgress([this](int64_t, int64_t) {
        DoProgress();
        return !Abort();
      });
      FFTPClient->SetLog([this](std::string_view line) { LogZeile(line); });
      ok = FFTPClient->Connect() && FFTPClient->Upload(file, name);
      fehler = FFTPClient->LastError();
      FFTPClient->Disconnect();
    }
    if (ok) {
      LogZeile("Lösche Datei " + file.string());
      LoescheDatei(file, "TMotoMDE.FTPUpload");
    } else if (!Abort() || bereit) {
      if (FLogFile) FLogFile->ErrorLine("FTP-Upload NICHT erfolgreich: " + fehler);
      host::Current().Errors().Add(host::LogLevel::Error, "TMotoMDE.FTPUpload", "",
                                   "FTP-Upload NICHT erfolgreich: " + fehler);
    }
    LogZeile("Ende FTP-Upload");
    FCurFileCount += 2;
    // Only a delivered export is removed; after a failure the files stay for the next attempt.
    if (ok) FilesClear();
  });
  FFTPClient.reset();
  return ok;
}

}  // namespace vela::generators
