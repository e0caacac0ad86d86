// TWebShop: the delivery of the article document (archive, directory, FTP/SFTP with pictures and
// logos) and of the document export by FTP, and the bookings that wait for the delivery.
#include <filesystem>

#include "framework/Guarded.h"
#include "generators/webshop/WebShop.h"
#include "host/Host.h"
#include "host/Names.h"
#include "host/SafeFile.h"
#include "platform/Zip.h"

namespace vela::generators {

using framework::Guarded;
namespace fs = std::filesystem;

namespace {

// The program key of the web-shop export in the connection and mail-account stores.
constexpr std::string_view kProgramm = "WEBSHPEX";

// Whether a file lies directly in a folder (both compared as full, normal paths).
bool LiegtIn(const fs::path& datei, const fs::path& ordner) {
  if (ordner.empty() || datei.empty()) return false;
  return datei.parent_path().lexically_normal() == (ordner / "").parent_path().lexically_normal();
}

}  // namespace

// ---- the archive ----

void TWebShop::Datei_Zippen() {
  FZipFileName.clear();
  FZipOk = false;
  if (!FZIPArchivErstellen || Abort() || !FExportArtikelData || !FArtikelDateiGespeichert) return;
  Guarded("TWebShop.Datei_Zippen", [&] {
    fs::path rumpf;
    std::string erweiterung;
    Dateirumpf_Ermitteln(FTmpFilename, rumpf, erweiterung);
    FZipFileName = fs::path(rumpf.string() + ".zip");
    // The entry is named directly (no copy of the working file): the directory medium packs the
    // file under its own name, FTP and mail under the name with ".xml".
    std::string eintrag = FTmpFilename.filename().string();
    if (FExpMedium != kMediumVerzeichnis) {
      fs::path name = fs::path(rumpf.filename().string() + ".xml");
      if (FExpMedium == kMediumFTP) name = Zeitstempel2Filename_WennNoetig(name);
      eintrag = name.string();
    }
    SetFileName(FZipFileName);
    DoProgress();
    try {
      platform::ZipFiles(
          host::Current().FileSys(), FZipFileName, {{FTmpFilename, eintrag}},
          {.progress = [this](double) { DoProgress(); }, .cancelled = [this] { return Abort(); }});
    } catch (const platform::ZipCancelled&) {
      return;
    }
    FZipOk = true;
    Log().Line("ZIP-Archiv unter " + FZipFileName.string() + " gespeichert.");
  });
}

// ---- the bookings after the delivery ----

void TWebShop::Artikelbuchungen_Abschliessen(bool zugestellt) {
  if (!FArtikelBuchungenOffen) return;
  FArtikelBuchungenOffen = false;
  if (zugestellt && FArtikelDateiGueltig && !Abort()) {
    Buchungen_Uebernehmen();
    return;
  }
  FSHEXFile.Clear();
  Log().Line("Buchungen dieses Laufs verworfen.");
}

// ---- FTP ----

bool TWebShop::RenameDo(const fs::path& arbeitsname, const std::string& remotename,
                        fs::path& ziel) {
  ziel.clear();
  return Guarded(
      "RenameDo",
      [&] {
        if (const auto warum = host::CheckRemoteName(remotename)) {
          host::Current().Errors().Add(host::LogLevel::Error, Anzeigename(), "",
                                       "Der Dateiname " + host::Quoted(remotename) +
                                           " ist auf dem Server nicht möglich: " + *warum);
          return false;
        }
        ziel = Zeitstempel2Filename_WennNoetig(arbeitsname.parent_path() / remotename);
        if (ziel.lexically_normal() == arbeitsname.lexically_normal()) return true;
        const int e = host::Current().FileSys().RenameNoReplace(arbeitsname, ziel);
        if (e == 0) return true;
        host::Current().Errors().Add(
            host::LogLevel::Error, Anzeigename(), "",
            "Fehler beim Umbenennen: " + arbeitsname.string() + " -> " + ziel.string());
        return false;
      },
      false);
}

bool TWebShop::FTPDataUpload(const std::string& verbindung, const fs::path& datei,
                             const std::string& remotename) {
  return Guarded(
      "FTPDataUpload",
      [&] {
        const std::optional<host::Connection> c =
            host::Current().Connections().Find(verbindung, kProgramm);
        if (!c) {
          host::Current().Errors().Add(host::LogLevel::Error, Anzeigename(), "",
                                       "Upload-Fehler: Die Verbindung " + host::Quoted(verbindung) +
                                           " ist nicht eingerichtet.");
          return false;
        }
        FFTP_SFTP = host::Current().NewTransferClient(*c);
        FFTP_SFTP->SetSecure(FSecureUpload);
        FFTP_SFTP->SetLog([this](std::string_view line) { Log().Line(line); });
        FFTP_SFTP->SetProgress([this](int64_t, int64_t) {
          DoProgress();
          return !Abort();
        });
        FSetCount = 0;
        SetFileName("FTP-Upload Artikeldaten");
        DoProgress();
        const bool ok = FFTP_SFTP->Connect() && FFTP_SFTP->Upload(datei, remotename);
        if (!ok) {
          host::Current().Errors().Add(host::LogLevel::Error, Anzeigename(), "",
                                       "Upload-Fehler: " + FFTP_SFTP->LastError());
        }
        FFTP_SFTP->Disconnect();
        FFTP_SFTP.reset();
        // The suite's operation for uploaded files is called with option 0: the file stays as
        // it is (the clean-up after the upload removes it).
        return ok;
      },
      false);
}

bool TWebShop::FTPSitzung(const std::string& verbindung, const std::vector<TUploadBild>& dateien,
                          std::string_view aktuelle_datei) {
  if (dateien.empty()) return true;
  return Guarded(
      "TWebShop.FTPSitzung",
      [&] {
        const std::optional<host::Connection> c =
            host::Current().Connections().Find(verbindung, kProgramm);
        if (!c) {
          host::Current().Errors().Add(host::LogLevel::Error, Anzeigename(), "",
                                       "Upload-Fehler: Die Verbindung " + host::Quoted(verbindung) +
                                           " ist nicht eingerichtet.");
          return false;
        }
        FFTP_SFTP = host::Current().NewTransferClient(*c);
        FFTP_SFTP->SetSecure(FSecureUpload);
        FFTP_SFTP->SetLog([this](std::string_view line) { Log().Line(line); });
        FFTP_SFTP->SetProgress([this](int64_t, int64_t) {
          DoProgress();
          return !Abort();
        });
        SetFileName(fs::path(aktuelle_datei));
        bool ok = FFTP_SFTP->Connect();
        host::Files& files = host::Current().FileSys();
        for (size_t i = 0; ok && i < dateien.size(); ++i) {
          if (Abort()) {
            ok = false;
            break;
          }
          const TUploadBild& b = dateien[i];
          fs::path quelle = b.datei;
          std::optional<fs::path> zwischen;
          if (b.picture_id > 0) {
            // A suite picture without a file of its own: its stored bytes, written aside.
            std::error_code ec;
            if (quelle.empty() || !fs::is_regular_file(quelle, ec)) {
              const std::string bytes = host::Current().Data().PictureData(b.picture_id);
              zwischen = ArbeitsOrdner() / ("bild." + std::to_string(b.picture_id) + ".tmp");
              host::SafeFile f(files, *zwischen, host::SafeFile::Access::kOwnerOnly);
              f.Write(bytes);
              f.Commit();
              quelle = *zwischen;
            }
          }
          ok = FFTP_SFTP->Upload(quelle, b.name);
          if (zwischen) files.Delete(*zwischen);
          if (ok) {
            ++FSetCount;
            DoProgress();
          }
        }
        if (!ok && !FFTP_SFTP->LastError().empty()) {
          host::Current().Errors().Add(host::LogLevel::Error, Anzeigename(), "",
                                       "Upload-Fehler: " + FFTP_SFTP->LastError());
        }
        FFTP_SFTP->Disconnect();
        FFTP_SFTP.reset();
        return ok;
      },
      false);
}

bool TWebShop::FTPUploadPicsLogos() {
  SetFileName("Upload Logos");
  DoProgress();
  std::vector<TUploadBild> logos;
  const std::string maske = "*" + host::Current().Context().Data().picture_extension;
  for (const fs::path& p : host::Current().FileSys().Search(FTmpLogoDir, {maske})) {
    if (Abort()) return false;
    logos.push_back({0, p, p.filename().string()});
  }
  return FTPSitzung(FFTPLogoCnct, logos, "Upload Logos");
}

bool TWebShop::FTPUploadPics() {
  bool ok = true;
  if (FExportPics && !Abort()) {
    Log().Line("Beginn Upload Bilder");
    // Logos listed with the pictures go with the logos, over their own connection.
    std::vector<TUploadBild> bilder;
    for (const TUploadBild& b : FUploadBilder) {
      if (b.picture_id > 0 || !LiegtIn(b.datei, FTmpLogoDir)) bilder.push_back(b);
    }
    ok = FTPSitzung(FFTPPicCnct, bilder, "Upload Bilder") && ok;
    Log().Line("Ende Upload Bilder");
  }
  if ((FExportHerstLogos || FExportHerstMarken) && !Abort()) {
    Log().Line("Beginn Upload Logos");
    ok = FTPUploadPicsLogos() && ok;
    Log().Line("Ende Upload Logos");
  }
  return ok && !Abort();
}

void TWebShop::FTPUpload() {
  Guarded("TWebShop.FTPUpload", [&] {
    // The article document only with its medium FTP (a directory target or the mail's file is
    // no upload's).
    bool artikel = FExportArtikelData && FExpMedium == kMediumFTP && FArtikelDateiGespeichert;
    // An Amazon difference export with nothing new, changed or deleted sends no article
    // document; its working files are still cleared below, and the document export's file
    // still goes.
    if (artikel && FWebShopfuerAmazon && FWebExportArt == kArtDifferenzexport &&
        !FEsGibtDifferenzen && FExportierteArtikel.AnzahlUebrig() == 0) {
      Log().Line("Keine neuen Artikel im Differenzenexport gefunden. Breche FTP Upload ab");
      Artikelbuchungen_Abschliessen(false);
      artikel = false;
    }
    if (artikel) {
      bool bilder_ok = true;
      bool datei_ok = false;
      if (FBilderULogosZuerst) bilder_ok = FTPUploadPics();
      if (!Abort()) {
        Log().Header("Beginn FTP-Upload Artikel-XML-Daten");
        fs::path datei;
        bool bereit = false;
        if (FZIPArchivErstellen) {
          datei = FZipFileName;
          bereit = FZipOk;
        } else {
          bereit = RenameDo(FTmpFilename, FFTPFileName, datei);
          if (!bereit) SetAbort(true);
        }
        if (bereit && !Abort()) {
          FFTPRemoteName = datei.filename().string();
          datei_ok = FTPDataUpload(FFTPFileCnct, datei, datei.filename().string());
          if (FMailNachFTPUpload) MailAfterFTPUpload(datei_ok);
        }
        Log().Header("Ende FTP-Upload Artikel-XML-Daten");
        ++FCurFileCount;
        if (!FBilderULogosZuerst) bilder_ok = FTPUploadPics();
      }
      Artikelbuchungen_Abschliessen(datei_ok && bilder_ok);
    }
    if (FExportBelegData && FExportBelegExpMedium == kMediumFTP) {
      bool ok = false;
      if (!FExportBelegTmpFilename.empty() &&
          host::Current().FileSys().Exists(FExportBelegTmpFilename)) {
        Log().Header("Beginn FTP-Upload Beleg-XML-Daten");
        fs::path datei;
        if (RenameDo(FExportBelegTmpFilename, FExportBelegFTPFileName, datei)) {
          ok = FTPDataUpload(FExportBelegFTPFileCnct, datei, datei.filename().string());
        } else {
          SetAbort(true);
        }
        Log().Header("Ende FTP-Upload Beleg-XML-Daten");
      }
      if (ok) {
        Belegbuchungen_Uebernehmen();
      } else {
        Belegbuchungen_Verwerfen();
      }
    }
    ++FCurFileCount;
    FTPDateienEntfernen();
  });
  FFTP_SFTP.reset();
}

// The picture service: the pictures of the FTP medium are listed by the picture writers
// (Bild_Vormerken) and sent after the document by FTPUploadPics over "FTPPICCNCT".
void TWebShop::Bilderdienst_Einrichten() {
  Guarded("TWebShop.Bilderdienst_Einrichten", [&] {
    if (FExpMedium != kMediumFTP) return;
    if (!host::Current().Connections().Find(FFTPPicCnct, kProgramm)) {
      Log().Line("Die Verbindung " + host::Quoted(FFTPPicCnct) +
                 " für den Bilder-Upload ist nicht eingerichtet.");
    }
  });
}

// ---- the pictures and logos the FTP medium sends ----

void TWebShop::Bild_Vormerken(TUploadBild bild) {
  // Logos (files in the logo folder) go over a connection of their own, so a logo and a picture
  // may carry the same name; each is listed once within its kind.
  const bool logo = bild.picture_id == 0 && LiegtIn(bild.datei, FTmpLogoDir);
  if (!FUploadBildNamen.insert((logo ? "L/" : "B/") + bild.name).second) return;
  FUploadBilder.push_back(std::move(bild));
}

}  // namespace vela::generators
